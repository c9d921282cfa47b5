#pragma once

#include "catalogs/users.h"
#include "ui/widgets/cataloglistwindow.h"

class QListWidget;
class QStackedWidget;
class QTreeWidget;

namespace marcora::ui {

// frm_Users: the accounts, in the views "Icono", "Lista", "Reporte" and "Icono Pequeño".
class UsersWindow : public CatalogListWindow
{
    Q_OBJECT
public:
    enum class View { Icon, List, Report, SmallIcon };

    explicit UsersWindow(core::Prompter& prompter, QWidget* parent = nullptr);

    void setView(View view);
    View view() const { return m_view; }
    void reload();
    // The name of the selected user; empty when none.
    QString selectedName() const;

signals:
    // An account was added, changed or removed: the first user, or a new full name of the one
    // logged in, must show in the status bar at once.
    void usersChanged();

private:
    void selectionChanged();
    void addRow() override;
    void modifyRow() override;
    void deleteRow() override;
    void showViewMenu(const QPoint& global);

    catalogs::Users::SortColumn m_sort = catalogs::Users::SortColumn::UName;
    View m_view = View::Report;
    QList<catalogs::UserRecord> m_rows;
    QStackedWidget* m_stack;
    QTreeWidget* m_report;
    QListWidget* m_icons;
};

} // namespace marcora::ui
