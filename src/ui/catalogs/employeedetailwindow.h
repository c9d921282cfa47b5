#pragma once

#include "catalogs/employees.h"
#include "ui/widgets/detaildialog.h"

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;

namespace marcora::ui {

// frm_PersDetail: one employee, in add mode (empty) or modify mode (the given row).
class EmployeeDetailWindow : public DetailDialog
{
    Q_OBJECT
public:
    // `existing` null: add mode. The choices are the division's departments and schedules.
    EmployeeDetailWindow(core::Prompter& prompter, const catalogs::Employee* existing,
                         const QList<catalogs::NamedId>& departments,
                         const QList<catalogs::NamedId>& schedules, const QList<catalogs::NamedId>& overtime,
                         QWidget* parent = nullptr);

    // Stored card of the last employee saved.
    const QString& savedKey() const { return m_savedKey; }

    // Replaces the picture file dialog (tests): start folder in, chosen path out (empty: none).
    std::function<QString(const QString&)> pictureChooser;

private:
    void clearFields();
    void showEmployee(const catalogs::Employee& e);
    bool save() override;
    void startNew() override { clearFields(); }
    void openPicture();
    void deletePicture();
    void showPicture();
    void focusField(catalogs::Employees::Field f);

    bool m_addMode;
    catalogs::Employee m_employee;
    QByteArray m_picture;
    QString m_savedKey;

    QTabWidget* m_pages;
    QWidget* m_general;
    QLineEdit* m_card;
    QLineEdit* m_payroll;
    QLineEdit* m_pat;
    QLineEdit* m_mat;
    QLineEdit* m_name;
    QComboBox* m_department;
    QComboBox* m_normal;
    QComboBox* m_extra;
    QCheckBox* m_privEnt;
    QCheckBox* m_privSal;
    QCheckBox* m_privCheck;
    QCheckBox* m_privRepon;
    std::array<QLineEdit*, 5> m_additional{};
    QLabel* m_pictureLabel = nullptr;
};

} // namespace marcora::ui
