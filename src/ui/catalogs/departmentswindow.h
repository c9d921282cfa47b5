#pragma once

#include "catalogs/departments.h"
#include "core/prompter.h"

#include <QDialog>
#include <QWidget>

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace marcora::ui {

// frm_Dep: the departments of the current division.
class DepartmentsWindow : public QWidget
{
    Q_OBJECT
public:
    explicit DepartmentsWindow(core::Prompter& prompter, QWidget* parent = nullptr);
    void reload(int selectId = 0);

private:
    void btn_AddClick();
    void btn_ModifyClick();
    void btn_DeleteClick();
    int currentRow() const;

    core::Prompter& m_prompter;
    QList<catalogs::Department> m_rows;
    QTableWidget* m_grid;
    QPushButton* m_add;
    QPushButton* m_modify;
    QPushButton* m_delete;
};

// frm_DepDet: one department's name.
class DepartmentDetailWindow : public QDialog
{
    Q_OBJECT
public:
    DepartmentDetailWindow(core::Prompter& prompter, const catalogs::Department& d, QWidget* parent = nullptr);
    const catalogs::Department& department() const { return m_department; }
    bool savedAny() const { return m_savedAny; }

private:
    bool save();

    core::Prompter& m_prompter;
    catalogs::Department m_department;
    QLineEdit* m_name;
    bool m_savedAny = false;
};

} // namespace marcora::ui
