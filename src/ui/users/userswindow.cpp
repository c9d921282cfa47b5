/*
 * Shows the user accounts read from catalogs::Users in two views kept in one stacked widget: a
 * three-column tree for the report view, and a list widget that setView reshapes for the list and
 * icon views. reload fills both views at once, so switching views never reads the accounts again.
 * A selection in either view goes to selectionChanged, which enables Modificar and Eliminar from
 * the selected name. Adding, modifying or deleting opens UserDetailWindow or removes the account,
 * then reloads and emits usersChanged. Header clicks set m_sort, which reload passes on to the
 * catalogue.
 */
#include "userswindow.h"

#include "core/rightslevel.h"
#include "core/sessionstate.h"
#include "ui/widgets/icons.h"
#include "userdetailwindow.h"

#include <QHeaderView>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace marcora::ui {

// Only administrators reach this window: its buttons need no level of their own.
UsersWindow::UsersWindow(core::Prompter& prompter, QWidget* parent)
    : CatalogListWindow(prompter, Editing::Anyone, parent)
{
    setObjectName(QStringLiteral("frm_Users"));

    m_report = new QTreeWidget(this);
    m_report->setObjectName(QStringLiteral("lst_Users"));
    m_report->setRootIsDecorated(false);
    m_report->setHeaderLabels(
        {QStringLiteral("Nombre"), QStringLiteral("Nombre Completo"), QStringLiteral("Nivel")});
    m_report->header()->setSectionsClickable(true);
    m_report->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_report->setColumnWidth(0, 120);
    m_report->setContextMenuPolicy(Qt::CustomContextMenu);
    m_report->setIconSize(QSize(16, 16));
    // Column 1 sorts by full name, column 2 by level, and any other column by user name; the rows
    // are fetched again in that order rather than sorted inside the view.
    connect(m_report->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        m_sort = column == 1   ? catalogs::Users::SortColumn::FName
                 : column == 2 ? catalogs::Users::SortColumn::ULevel
                               : catalogs::Users::SortColumn::UName;
        reload();
    });
    m_icons = new QListWidget(this);
    m_icons->setObjectName(QStringLiteral("lst_UsersIcons"));
    m_icons->setContextMenuPolicy(Qt::CustomContextMenu);
    // Both views live in the stack for the window's whole life; setView only changes which one is
    // current, so each keeps its items and selection across switches.
    m_stack = new QStackedWidget(this);
    m_stack->addWidget(m_report);
    m_stack->addWidget(m_icons);

    // Either view can report a change, but selectedName reads only the current view, so a
    // selection left in the hidden view does not enable anything.
    connect(m_report, &QTreeWidget::itemSelectionChanged, this, &UsersWindow::selectionChanged);
    connect(m_icons, &QListWidget::itemSelectionChanged, this, &UsersWindow::selectionChanged);
    modifyOnDoubleClick(m_report);
    modifyOnDoubleClick(m_icons);
    // The position arrives in viewport coordinates and is mapped to the screen for the menu.
    connect(m_report, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { showViewMenu(m_report->viewport()->mapToGlobal(p)); });
    connect(m_icons, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { showViewMenu(m_icons->viewport()->mapToGlobal(p)); });

    auto* body = new QVBoxLayout;
    body->addWidget(m_stack);
    arrange(QStringLiteral(" Acceso al Sistema"), body, Qt::Vertical);
    resize(600, 380);
    // Starts in the report view; reload then fills both views and leaves Modificar and Eliminar
    // disabled until a row is chosen.
    setView(View::Report);
    reload();
}

void UsersWindow::setView(View view)
{
    m_view = view;
    if (view == View::Report) {
        m_stack->setCurrentWidget(m_report);
        return;
    }
    m_stack->setCurrentWidget(m_icons);
    if (view == View::List) {
        m_icons->setViewMode(QListView::ListMode);
        m_icons->setFlow(QListView::TopToBottom);
        m_icons->setWrapping(true);
        m_icons->setIconSize(QSize(16, 16));
        // An empty size clears any grid left behind by the SmallIcon or Icon layout.
        m_icons->setGridSize(QSize());
    } else if (view == View::SmallIcon) {
        m_icons->setViewMode(QListView::ListMode);
        m_icons->setFlow(QListView::LeftToRight);
        m_icons->setWrapping(true);
        m_icons->setIconSize(QSize(16, 16));
        m_icons->setGridSize(QSize(130, 24));
    } else {
        m_icons->setViewMode(QListView::IconMode);
        m_icons->setIconSize(QSize(32, 32));
        m_icons->setGridSize(QSize(100, 64));
    }
    // Items cannot be dragged, and the layout is redone when the widget is resized.
    m_icons->setMovement(QListView::Static);
    m_icons->setResizeMode(QListView::Adjust);
}

void UsersWindow::showViewMenu(const QPoint& global)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("mnu_View"));
    const struct
    {
        const char* text;
        View view;
    } items[] = {{"Icono", View::Icon},
                 {"Lista", View::List},
                 {"Reporte", View::Report},
                 {"Icono Pequeño", View::SmallIcon}};
    for (const auto& i : items) {
        QAction* a = menu.addAction(QString::fromUtf8(i.text));
        a->setCheckable(true);
        // The check mark is rebuilt from m_view each time the menu opens.
        a->setChecked(m_view == i.view);
        const View v = i.view;
        connect(a, &QAction::triggered, this, [this, v] { setView(v); });
    }
    // exec blocks until the menu closes, so the actions and their connections end with the local
    // menu.
    menu.exec(global);
}

void UsersWindow::reload()
{
    catalogs::Users users(m_prompter);
    // Fills m_rows in m_sort order; both views are then cleared and rebuilt from it, one tree row
    // and one list item per account.
    users.list(m_sort, m_rows);
    m_report->clear();
    m_icons->clear();
    for (const catalogs::UserRecord& u : std::as_const(m_rows)) {
        auto* item =
            new QTreeWidgetItem(m_report, {u.UName, u.FName, core::RightsLevel::shown(u.ULevel).listText()});
        item->setIcon(0, Icons::level(u.ULevel));
        auto* icon = new QListWidgetItem(Icons::level(u.ULevel), u.UName, m_icons);
        // The icon views show only the name, so the full name is offered as a tooltip.
        icon->setToolTip(u.FName);
    }
    // Clearing the views dropped any selection, so the row buttons start disabled.
    setRowActionsEnabled(false);
}

QString UsersWindow::selectedName() const
{
    // Column 0 of the tree and the list item's text both hold the user name; when several items
    // are selected, only the first counts.
    if (m_view == View::Report) {
        const auto sel = m_report->selectedItems();
        return sel.isEmpty() ? QString() : sel.first()->text(0);
    }
    const auto sel = m_icons->selectedItems();
    return sel.isEmpty() ? QString() : sel.first()->text();
}

void UsersWindow::selectionChanged()
{
    const QString name = selectedName();
    m_modify->setEnabled(!name.isEmpty());
    // The logged-in account can be modified but not deleted.
    m_delete->setEnabled(!name.isEmpty() && name != core::session().CurrentUserName);
}

void UsersWindow::addRow()
{
    // With no rows yet, the editor is told that this is the first user.
    UserDetailWindow det(m_prompter, QString(), m_rows.isEmpty(), this);
    // The window reloads only on Accepted, which DetailDialog also returns on cancel once any row
    // was stored.
    if (det.exec() == QDialog::Accepted) {
        reload();
        emit usersChanged();
    }
}

void UsersWindow::modifyRow()
{
    const QString name = selectedName();
    if (name.isEmpty())
        return;
    // An existing account is never the first user.
    UserDetailWindow det(m_prompter, name, false, this);
    if (det.exec() == QDialog::Accepted) {
        reload();
        emit usersChanged();
    }
}

void UsersWindow::deleteRow()
{
    const QString name = selectedName();
    // The logged-in user is never deleted from here, whatever enabled the button.
    if (name.isEmpty() || name == core::session().CurrentUserName)
        return;
    if (!m_prompter.askYesNo(QStringLiteral("¿Está seguro en eliminar al usuario ") + name +
                             QStringLiteral("?")))
        return;
    catalogs::Users users(m_prompter);
    // The account is removed, then both views are rebuilt from a fresh read.
    users.remove(name);
    reload();
    emit usersChanged();
}

} // namespace marcora::ui
