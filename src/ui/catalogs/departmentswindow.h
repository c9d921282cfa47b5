/*
 * Declares the department list window and its detail dialog. The list opens the dialog through
 * edit and reads department() afterwards to select the saved row.
 */
#pragma once

#include "catalogs/departments.h"
#include "ui/widgets/cataloglistwindow.h"
#include "ui/widgets/detaildialog.h"

class QLineEdit;
class QTableWidget;

namespace marcora::ui {

// frm_Dep: the departments of the current division.
class DepartmentsWindow : public CatalogListWindow
{
    Q_OBJECT
public:
    explicit DepartmentsWindow(core::Prompter& prompter, QWidget* parent = nullptr);
    // selectId picks the row to select after reloading, matched against each department's ID.
    void reload(int selectId = 0);

private:
    void addRow() override;
    void modifyRow() override;
    void deleteRow() override;
    void edit(const catalogs::Department& d);

    // In grid row order; replaced only after a successful listing.
    QList<catalogs::Department> m_rows;
    QTableWidget* m_grid;
};

// frm_DepDet: one department's name.
class DepartmentDetailWindow : public DetailDialog
{
    Q_OBJECT
public:
    DepartmentDetailWindow(core::Prompter& prompter, const catalogs::Department& d,
                           QWidget* parent = nullptr);
    // After exec, this is the record as last saved.
    const catalogs::Department& department() const { return m_department; }

private:
    bool save() override;
    void startNew() override;
    QString storedMessage() const override { return QStringLiteral("Los datos han sido guardados."); }

    catalogs::Department m_department;
    QLineEdit* m_name;
};

} // namespace marcora::ui
