#pragma once

#include "catalogs/employees.h"
#include "core/prompter.h"

#include <QDialog>
#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace marcora::ui {

// frm_PersDetail: one employee, in add mode (empty) or modify mode (the given row).
class EmployeeDetailWindow : public QDialog
{
    Q_OBJECT
public:
    // `existing` null: add mode. The choices are the division's departments and schedules.
    EmployeeDetailWindow(core::Prompter& prompter, const catalogs::Employee* existing,
                         const QList<catalogs::NamedId>& departments, const QList<catalogs::NamedId>& schedules,
                         const QList<catalogs::NamedId>& overtime, QWidget* parent = nullptr);

    bool savedAny() const { return m_savedAny; }
    // Stored card of the last employee saved.
    const QString& savedKey() const { return m_savedKey; }

    // Replaces the picture file dialog (tests): start folder in, chosen path out (empty: none).
    std::function<QString(const QString&)> pictureChooser;

private:
    void CleanMe();
    void ReadData(const catalogs::Employee& e);
    bool SaveData();
    void btn_OkClick();
    void btn_OkNewClick();
    void btn_OpenPictureClick();
    void btn_DeletePictureClick();
    void showPicture();
    void focusField(catalogs::Employees::Field f);

    core::Prompter& m_prompter;
    bool m_addMode;
    catalogs::Employee m_employee;
    QByteArray m_picture;
    bool m_savedAny = false;
    QString m_savedKey;

    QTabWidget* tab_Pages;
    QWidget* m_general;
    QLineEdit* txt_Card;
    QLineEdit* txt_Payroll;
    QLineEdit* txt_Pat;
    QLineEdit* txt_Mat;
    QLineEdit* txt_Name;
    QComboBox* cbo_Dep;
    QComboBox* cbo_Normal;
    QComboBox* cbo_Extra;
    QCheckBox* chk_PrivEnt;
    QCheckBox* chk_PrivSal;
    QCheckBox* chk_PrivCheck;
    QCheckBox* chk_PrivRepon;
    std::array<QLineEdit*, 5> txt_Add{};
    QLabel* img_Picture = nullptr;
    QPushButton* btn_OkNew;
};

} // namespace marcora::ui
