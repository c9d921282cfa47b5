#pragma once

#include "reports/attendancedashboard.h"

#include <QWidget>

class QChart;
class QChartView;
class QComboBox;
class QDateEdit;
class QLabel;
class QTableWidget;

namespace marcora::core {
class Prompter;
}

namespace marcora::ui {

// frm_Tablero: the attendance of the current division over a period, as charts (attendance per
// day, lateness and early exits per department and week, overtime per week) and the employees
// with the most unjustified absences and the most lateness. A double click on an employee asks
// for the explanation of the last day that put him there.
class DashboardWindow : public QWidget
{
    Q_OBJECT
public:
    enum class Chart { Attendance, Lateness, Overtime };

    explicit DashboardWindow(core::Prompter& prompter, QWidget* parent = nullptr);

    const reports::DashboardData& data() const { return m_data; }
    // Reads the aggregates again for the dates and department shown; false when the period is
    // refused or the read was given up.
    bool reload();
    void setPeriod(const QDate& from, const QDate& to);
    // PDF when the name ends in ".pdf", otherwise PNG (".png" added to a name without one).
    bool saveChart(Chart chart, const QString& fileName);

signals:
    void dayExplanationRequested(const QString& card, const QDate& date, const QString& name);

private:
    QWidget* chartBox(const QString& title, Chart chart, QChartView*& view, QWidget* extra = nullptr);
    QTableWidget* rankGrid(const char* name, const QString& valueHeader);
    void fillDepartments();
    void drawAttendance();
    void drawLateness();
    void drawOvertime();
    void fillRank(QTableWidget* grid, const QList<reports::EmployeeRank>& rows, bool minutes);
    void rankDoubleClicked(QTableWidget* grid, int row);
    void saveClicked(Chart chart);
    QChartView* viewOf(Chart chart) const;
    QString weekLabel(const QDate& monday) const;

    core::Prompter& m_prompter;
    reports::DashboardData m_data;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    QComboBox* m_department = nullptr;
    QComboBox* m_measure = nullptr; // lateness or early exits
    QLabel* m_notice = nullptr;
    QChartView* m_attendance = nullptr;
    QChartView* m_lateness = nullptr;
    QChartView* m_overtime = nullptr;
    QTableWidget* m_absences = nullptr;
    QTableWidget* m_late = nullptr;
};

} // namespace marcora::ui
