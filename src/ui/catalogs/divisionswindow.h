#pragma once

#include "catalogs/divisions.h"
#include "ui/widgets/cataloglistwindow.h"
#include "ui/widgets/detaildialog.h"

class QLineEdit;
class QTableWidget;

namespace marcora::ui {

// frm_Empresa: the list of divisions.
class DivisionsWindow : public CatalogListWindow
{
    Q_OBJECT
public:
    explicit DivisionsWindow(core::Prompter& prompter, QWidget* parent = nullptr);
    void reload(int selectId = 0);

signals:
    // The main window rebuilds its division folder.
    void divisionsChanged();

private:
    void addRow() override;
    void modifyRow() override;
    void deleteRow() override;

    QList<catalogs::Division> m_rows;
    QTableWidget* m_grid;
};

// frm_EmpDet: one division's short name, full name and additional text.
class DivisionDetailWindow : public DetailDialog
{
    Q_OBJECT
public:
    DivisionDetailWindow(core::Prompter& prompter, const catalogs::Division& d, QWidget* parent = nullptr);
    const catalogs::Division& division() const { return m_division; }

private:
    bool save() override;

    catalogs::Division m_division;
    QLineEdit* m_name;
    QLineEdit* m_fullName;
    QLineEdit* m_desc;
};

} // namespace marcora::ui
