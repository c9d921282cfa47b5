#pragma once

#include "analysis/dayinputs.h"
#include "analysis/schedule.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace marcora::demo {

// Demonstration data: a division "Demo" with its catalogues and a month of realistic punches
// (late arrivals, early exits, forgotten and doubled punches, function punches, overtime, leave).
// Everything follows from the options, so the same seed gives the same data; the tests, the
// benchmark and the command line share it.
class DemoData
{
public:
    struct Options
    {
        int employees = 50;
        int days = 31;
        QDate from = QDate(2024, 3, 1);
        quint32 seed = 1;
        int firstCard = 1001;
    };

    enum class Kind { Office, Hourly, Night };

    struct DemoEmployee
    {
        qint64 card = 0;
        Kind kind = Kind::Office;
        int index = 0;
    };

    struct DemoPermit
    {
        int type = 0;
        QDate from;
        QDate to;
        QString name;
    };

    // A punch as a clock writes it: whole minutes, a function code (0 none).
    struct DemoPunch
    {
        qint64 card = 0;
        QDate date;
        int time = 0;
        int function = 0;
    };

    explicit DemoData(const Options& options);

    const Options& options() const { return m_opt; }
    QDate lastDate() const { return m_opt.from.addDays(m_opt.days - 1); }
    int divisionId() const { return m_division; }

    // Writes the division, departments, schedules, overtime window, non-working days, employees,
    // permits and clock functions in one transaction. Fails when a division "Demo" exists.
    // With `ownTransaction` false the rows join the caller's open transaction instead.
    bool createCatalogs(QSqlDatabase& db, QString& error, bool ownTransaction = true);

    // Removes a division named "Demo" with everything under it: its catalogues, its employees
    // and their punches, permits and results. Runs inside the caller's transaction; `found`
    // tells whether there was one.
    static bool removeExisting(QSqlDatabase& db, QString& error, bool* found = nullptr);

    // The punches of every employee, card by card, each card's in date and time order. Punches
    // of a night shift that ends after the last date fall on the following day.
    void generatePunches(const std::function<void(const DemoPunch&)>& sink) const;
    std::vector<DemoPunch> punchesOf(int employeeIndex) const;

    // Inserts the punches straight into Event (origin 1, "Archivo") in batched transactions.
    bool insertPunches(QSqlDatabase& db, QString& error, qint64* inserted = nullptr) const;

    // The demonstration a new installation starts with: the default options over the month
    // before `today`, catalogues and punches written into the process's database. Returns the
    // division's ID, or 0 with `error`.
    static int loadIntoNewInstallation(const QDate& today, QString& error);

    // The employees in card order and each one's permits.
    const std::vector<DemoEmployee>& employees() const { return m_employees; }
    std::vector<DemoPermit> permitsOf(int employeeIndex) const;
    static QString cardKey(qint64 card);

    // The demo schedules as the analysis reads them (IDs assigned by createCatalogs).
    analysis::Schedule officeSchedule() const;
    analysis::Schedule hourlySchedule() const;
    analysis::Schedule nightSchedule() const;
    analysis::Schedule overtimeWindow() const;
    // Non-working days inside the range: (date, obligatory).
    std::vector<std::pair<QDate, bool>> holidays() const;

private:
    // A schedule of the demo division with its name and type (1 to 3 working, 4 overtime).
    analysis::Schedule schedule(const char* name, int type) const;
    analysis::Schedule mealSchedule(const char* name, int type, int mealTolerance, int missingExit) const;

    Options m_opt;
    std::vector<DemoEmployee> m_employees;
    int m_division = 0;
};

} // namespace marcora::demo
