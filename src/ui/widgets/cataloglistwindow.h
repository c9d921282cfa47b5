#pragma once

#include "core/prompter.h"

#include <QList>
#include <QStringList>
#include <QWidget>

class QAbstractItemView;
class QBoxLayout;
class QFrame;
class QPushButton;
class QTableView;
class QTableWidget;
class QVBoxLayout;

namespace marcora::ui {

class ListFilter;

// The shape every catalogue list window shares: the title band, the list, "Agregar", "Modificar",
// "Eliminar" and "Cerrar" shown by level, double click to modify, and reloading with a row chosen.
// A window only brings its columns, its service calls and its editors.
class CatalogListWindow : public QWidget
{
    Q_OBJECT
public:
    // Who may open a list's editors.
    enum class Editing { Catalogs, Events, Anyone };
    // The one place that decides whether a level may add, modify or delete in a list.
    static bool mayEdit(Editing editing, int level);
    // For the level of the user logged in now.
    bool mayEdit() const;

protected:
    CatalogListWindow(core::Prompter& prompter, Editing editing, QWidget* parent);

    // Hints shown as tool and status tips; an empty one shows none.
    void setButtonHints(const QString& add, const QString& modify, const QString& remove,
                        const QString& close = QString());
    // A read-only grid that selects one whole row at a time.
    QTableWidget* makeGrid(const QString& objectName, const QStringList& headers);
    // The search field over `grid`'s employee columns (card, payroll number, department, name and
    // surnames at `columns`), in a row with its caption, ready to go above the grid.
    QLayout* employeeFilterRow(ListFilter*& filter, QTableView* grid, const QList<int>& columns);
    // Double click on `view` modifies its row when the window may.
    void modifyOnDoubleClick(QAbstractItemView* view);
    // A separator line ("bvl_Line") shown only to the levels that may edit.
    QFrame* editingLine(const QString& objectName = QStringLiteral("bvl_Line"));
    // Hides `w` from the levels that may not edit.
    void showWhenEditing(QWidget* w);
    // Lays out the title band, `body` and the buttons (a column at its right, or a row below it).
    // Returns the buttons' box; a window's own buttons go before its stretch.
    QBoxLayout* arrange(const QString& title, QLayout* body, Qt::Orientation buttons);
    QVBoxLayout* mainLayout() const { return m_main; }
    // Puts a window's own button into the buttons' box at `index`, in the Tab order before "Cerrar".
    void insertButton(int index, QWidget* w);

    // "Modificar" and "Eliminar" need a row to act on.
    void setRowActionsEnabled(bool any);
    // The grid's current row when it is one of `count` rows, -1 otherwise.
    static int currentRow(const QAbstractItemView* grid, qsizetype count);
    // The row to select after a reload: the last row `wanted` accepts, else the first, -1 when empty.
    template <class Row, class Wanted> static int rowToSelect(const QList<Row>& rows, Wanted wanted)
    {
        int select = rows.isEmpty() ? -1 : 0;
        for (int i = 0; i < rows.size(); ++i)
            if (wanted(rows[i]))
                select = i;
        return select;
    }
    // Puts `rows` in `grid`, one line of `cells(row)` texts each.
    template <class Row, class Cells>
    static void fillRows(QTableWidget* grid, const QList<Row>& rows, Cells cells)
    {
        QList<QStringList> texts;
        texts.reserve(rows.size());
        for (const Row& r : rows)
            texts.append(cells(r));
        fillRowTexts(grid, texts);
    }
    static void fillRowTexts(QTableWidget* grid, const QList<QStringList>& texts);
    // fillRows, then selects the row `rowToSelect` picks with `wanted` and enables "Modificar" and
    // "Eliminar" when there is a row.
    template <class Row, class Cells, class Wanted>
    void showRows(QTableWidget* grid, const QList<Row>& rows, Cells cells, Wanted wanted)
    {
        fillRows(grid, rows, cells);
        selectAfterReload(grid, rowToSelect(rows, wanted));
    }
    void selectAfterReload(QTableView* grid, int select);

    // What the buttons do; the base has already checked the level.
    virtual void addRow() = 0;
    virtual void modifyRow() = 0;
    virtual void deleteRow() = 0;

    core::Prompter& m_prompter;
    QPushButton* m_add;
    QPushButton* m_modify;
    QPushButton* m_delete;
    QPushButton* m_close;

private:
    void moveToTabEnd(QWidget* w);

    const Editing m_editing;
    QVBoxLayout* m_main = nullptr;
    QBoxLayout* m_buttons = nullptr;
};

} // namespace marcora::ui
