/*
 * Builds the frame every catalogue list window shares, along with the helpers its subclasses use
 * to fill it. The constructor creates the four buttons and routes Agregar, Modificar and Eliminar
 * through a new mayEdit check to the subclass's addRow, modifyRow or deleteRow. It also hides
 * those buttons from levels that may not edit. arrange must then be called once to lay out the
 * title, the subclass's body and the buttons; insertButton writes into the box that arrange
 * records. The reload helpers fill a grid, pick a row, and enable Modificar and Eliminar by
 * whether any row exists.
 */
#include "cataloglistwindow.h"

#include "core/rightslevel.h"
#include "core/sessionstate.h"
#include "ui/widgets/listfilter.h"
#include "ui/widgets/titlelabel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace marcora::ui {

// Catalogs and Events ask RightsLevel for the matching right, while Anyone always allows; the
// final return is reached only by a value outside the three.
bool CatalogListWindow::mayEdit(Editing editing, int level)
{
    switch (editing) {
    case Editing::Catalogs:
        return core::RightsLevel::allows(level, core::RightsLevel::Right::ChangeCatalogs);
    case Editing::Events:
        return core::RightsLevel::allows(level, core::RightsLevel::Right::ChangeEvents);
    case Editing::Anyone:
        return true;
    }
    return false;
}

bool CatalogListWindow::mayEdit() const
{
    // Reads the session's level on every call, so the answer follows whoever is logged in at that
    // moment, not at construction.
    return mayEdit(m_editing, core::session().CurrentUserLevel);
}

CatalogListWindow::CatalogListWindow(core::Prompter& prompter, Editing editing, QWidget* parent)
    : QWidget(parent), m_prompter(prompter), m_editing(editing)
{
    setWindowTitle(QStringLiteral("Marcora"));
    auto button = [this](const QString& name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        return b;
    };
    m_add = button(QStringLiteral("btn_Add"), QStringLiteral("&Agregar..."));
    m_modify = button(QStringLiteral("btn_Modify"), QStringLiteral("&Modificar..."));
    m_delete = button(QStringLiteral("btn_Delete"), QStringLiteral("&Eliminar..."));
    m_close = button(QStringLiteral("btn_Close"), QStringLiteral("&Cerrar"));
    // Every button asks again: a hidden button can still be reached through a shortcut or a test.
    connect(m_add, &QPushButton::clicked, this, [this] {
        if (mayEdit())
            addRow();
    });
    connect(m_modify, &QPushButton::clicked, this, [this] {
        if (mayEdit())
            modifyRow();
    });
    connect(m_delete, &QPushButton::clicked, this, [this] {
        if (mayEdit())
            deleteRow();
    });
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    // Visibility is set once here from the level at construction; the click handlers above check
    // again each time.
    for (QPushButton* b : {m_add, m_modify, m_delete})
        showWhenEditing(b);

    // Delete removes the chosen row through "Eliminar" (same level check and question); a text
    // field that has the focus keeps the key for itself.
    auto* del = new QShortcut(QKeySequence::Delete, this);
    // Fires only while the focus is inside this window or one of its children.
    del->setContext(Qt::WidgetWithChildrenShortcut);
    connect(del, &QShortcut::activated, this, [this] {
        // Goes through click so that the Eliminar connection's mayEdit check and the subclass's
        // confirmation both still run; a hidden or disabled button makes the key do nothing.
        if (m_delete->isVisible() && m_delete->isEnabled())
            m_delete->click();
    });
    // Ctrl+F goes to the list's filter field, in the windows that have one.
    auto* find = new QShortcut(QKeySequence::Find, this);
    find->setContext(Qt::WidgetWithChildrenShortcut);
    connect(find, &QShortcut::activated, this, [this] {
        // The field is looked up by object name on each press, so a window without a visible
        // txt_Filter ignores Ctrl+F.
        if (auto* filter = findChild<QLineEdit*>(QStringLiteral("txt_Filter"));
            filter && filter->isVisible()) {
            filter->setFocus(Qt::ShortcutFocusReason);
            // With the old text selected, the next key typed replaces it.
            filter->selectAll();
        }
    });
}

void CatalogListWindow::setButtonHints(const QString& add, const QString& modify, const QString& remove,
                                       const QString& close)
{
    const QList<std::pair<QPushButton*, QString>> hints{
        {m_add, add}, {m_modify, modify}, {m_delete, remove}, {m_close, close}};
    // An empty hint, such as the default for Cerrar, clears that button's tips.
    for (const auto& [b, hint] : hints) {
        b->setToolTip(hint);
        b->setStatusTip(hint);
    }
}

QTableWidget* CatalogListWindow::makeGrid(const QString& objectName, const QStringList& headers)
{
    // Starts with no rows and one column per header; rows come later through fillRowTexts.
    auto* g = new QTableWidget(0, int(headers.size()), this);
    g->setObjectName(objectName);
    g->setHorizontalHeaderLabels(headers);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->hide();
    compactRows(g);
    return g;
}

QLayout* CatalogListWindow::employeeFilterRow(ListFilter*& filter, QTableView* grid,
                                              const QList<int>& columns)
{
    // The new field is handed back through `filter` so the subclass can keep it.
    filter = new ListFilter(grid, columns, this);
    auto* caption = new QLabel(QStringLiteral("&Buscar:"), this);
    // The buddy lets Alt+B, from the & in the caption, move the focus to the field.
    caption->setBuddy(filter);
    auto* row = new QHBoxLayout;
    row->addWidget(caption);
    // Stretch factor 1 gives the field all the spare width next to its caption.
    row->addWidget(filter, 1);
    return row;
}

void CatalogListWindow::modifyOnDoubleClick(QAbstractItemView* view)
{
    // Requires Modificar to be enabled, so a double click with no row chosen does nothing; the
    // level is checked again as well.
    const auto modify = [this] {
        if (m_modify->isEnabled() && mayEdit())
            modifyRow();
    };
    // Each view double clicks through its own signal.
    if (auto* table = qobject_cast<QTableWidget*>(view))
        connect(table, &QTableWidget::cellDoubleClicked, this, modify);
    else if (auto* tree = qobject_cast<QTreeWidget*>(view))
        connect(tree, &QTreeWidget::itemDoubleClicked, this, modify);
    else if (auto* list = qobject_cast<QListWidget*>(view))
        connect(list, &QListWidget::itemDoubleClicked, this, modify);
    else
        connect(view, &QAbstractItemView::doubleClicked, this, modify);
}

QFrame* CatalogListWindow::editingLine(const QString& objectName)
{
    auto* line = new QFrame(this);
    line->setObjectName(objectName);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    showWhenEditing(line);
    return line;
}

void CatalogListWindow::showWhenEditing(QWidget* w)
{
    // Evaluated once, at the call; a later change of level does not update it.
    w->setVisible(mayEdit());
}

QBoxLayout* CatalogListWindow::arrange(const QString& title, QLayout* body, Qt::Orientation buttons)
{
    // A vertical box is set to the right of the body, and a horizontal one goes below it.
    QBoxLayout* box = buttons == Qt::Vertical ? static_cast<QBoxLayout*>(new QVBoxLayout)
                                              : static_cast<QBoxLayout*>(new QHBoxLayout);
    box->addWidget(m_add);
    box->addWidget(m_modify);
    box->addWidget(m_delete);
    // The stretch pushes Cerrar to the far end, away from the editing buttons.
    box->addStretch();
    box->addWidget(m_close);
    // The buttons are made before the window's own boxes: Tab reaches them last, as they are laid out,
    // and the list has the focus when the window opens.
    for (QPushButton* b : {m_add, m_modify, m_delete, m_close})
        moveToTabEnd(b);
    // Kept for insertButton.
    m_buttons = box;
    m_main = new QVBoxLayout(this);
    m_main->addWidget(new TitleLabel(title, this));
    if (buttons == Qt::Vertical) {
        auto* row = new QHBoxLayout;
        // The body takes all the spare width; the button column keeps its natural size.
        row->addLayout(body, 1);
        row->addLayout(box);
        m_main->addLayout(row);
    } else {
        m_main->addLayout(body, 1);
        m_main->addLayout(box);
    }
    return box;
}

void CatalogListWindow::insertButton(int index, QWidget* w)
{
    // Out of the window and back, "Cerrar" also leaves its box: it goes back at the end.
    moveToTabEnd(w);
    moveToTabEnd(m_close);
    // With Cerrar out of the box, it holds Agregar, Modificar, Eliminar and the stretch at 0 to 3,
    // so index 3 puts the new button right after Eliminar; Cerrar is then added back at the end.
    m_buttons->insertWidget(index, w);
    m_buttons->addWidget(m_close);
}

void CatalogListWindow::moveToTabEnd(QWidget* w)
{
    // Taking a widget out of its window and back puts it at the end of the window's Tab order.
    const bool hidden = w->isHidden();
    // Reparenting makes the widget hidden, so its earlier hidden state is restored after it comes
    // back.
    w->setParent(nullptr);
    w->setParent(this);
    w->setHidden(hidden);
}

void CatalogListWindow::setRowActionsEnabled(bool any)
{
    m_modify->setEnabled(any);
    m_delete->setEnabled(any);
}

void CatalogListWindow::fillRowTexts(QTableWidget* grid, const QList<QStringList>& texts)
{
    // The row count is set first so that setItem has room. The grid owns each new item, and a row
    // shorter than the headers leaves its last cells empty.
    grid->setRowCount(int(texts.size()));
    for (int r = 0; r < texts.size(); ++r)
        for (int c = 0; c < texts[r].size(); ++c)
            grid->setItem(r, c, new QTableWidgetItem(texts[r][c]));
}

void CatalogListWindow::selectAfterReload(QTableView* grid, int select)
{
    // A negative index, which rowToSelect gives for no rows, selects nothing.
    if (select >= 0)
        grid->selectRow(select);
    // Enabled whenever the model has any row, even if nothing ended up selected.
    setRowActionsEnabled(grid->model() && grid->model()->rowCount() > 0);
}

int CatalogListWindow::currentRow(const QAbstractItemView* grid, qsizetype count)
{
    // Gives -1 both for no current index and for a row past `count`; for example, row 5 with a
    // count of 5 gives -1.
    const int r = grid->currentIndex().row();
    return r >= 0 && r < count ? r : -1;
}

} // namespace marcora::ui
