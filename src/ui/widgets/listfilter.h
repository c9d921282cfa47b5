#pragma once

#include <QLineEdit>
#include <QList>
#include <QStringList>

class QTableView;

namespace marcora::ui {

// The search field over a list ("txt_Filter"): rows whose chosen columns do not hold every word
// typed are hidden, ignoring case and accents, so "lopez 42" finds card 00042 of López. The rows
// stay in the grid, so a window's row numbers keep matching its data; when the current row is
// hidden the first shown row becomes current.
class ListFilter : public QLineEdit
{
    Q_OBJECT
public:
    ListFilter(QTableView* grid, const QList<int>& columns, QWidget* parent = nullptr);

    // Applies the text again, after the grid was filled anew.
    void apply();
    // The rows shown now.
    int shownRows() const { return m_shown; }

    // The text as the filter compares it: lower case, without accents.
    static QString folded(const QString& text);

signals:
    // The rows shown changed: `shown` of the grid's rows are visible.
    void filtered(int shown);

private:
    void forgetTexts();

    QTableView* m_grid;
    QList<int> m_columns;
    int m_shown = 0;
    // Rows hidden now; none while the field is empty, so an empty field touches no row.
    int m_hidden = 0;
    // The chosen columns of each row, folded, made at the first search after the grid changed.
    QStringList m_texts;
    bool m_textsValid = false;
};

// Rows about one line of text tall, so a list shows as many as the window allows.
void compactRows(QTableView* grid);

} // namespace marcora::ui
