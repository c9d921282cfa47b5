#pragma once

#include "catalogs/divisions.h"
#include "core/prompter.h"

#include <QDialog>
#include <QWidget>

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace marcora::ui {

// frm_Empresa: the list of divisions.
class DivisionsWindow : public QWidget
{
    Q_OBJECT
public:
    explicit DivisionsWindow(core::Prompter& prompter, QWidget* parent = nullptr);
    void reload(int selectId = 0);

signals:
    // The main window rebuilds its division folder.
    void divisionsChanged();

private:
    void btn_AddClick();
    void btn_ModifyClick();
    void btn_DeleteClick();
    int currentRow() const;

    core::Prompter& m_prompter;
    QList<catalogs::Division> m_rows;
    QTableWidget* m_grid;
    QPushButton* m_add;
    QPushButton* m_modify;
    QPushButton* m_delete;
};

// frm_EmpDet: one division's short name, full name and additional text.
class DivisionDetailWindow : public QDialog
{
    Q_OBJECT
public:
    DivisionDetailWindow(core::Prompter& prompter, const catalogs::Division& d, QWidget* parent = nullptr);
    const catalogs::Division& division() const { return m_division; }

private:
    void btn_OkClick();

    core::Prompter& m_prompter;
    catalogs::Division m_division;
    QLineEdit* m_name;
    QLineEdit* m_fullName;
    QLineEdit* m_desc;
};

} // namespace marcora::ui
