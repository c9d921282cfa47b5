#pragma once

#include <QSqlDatabase>
#include <QString>

namespace marcora::demo {

// The small installation the screenshots are taken on: two divisions, four departments, one user of
// every level (password "demo"), clock functions, a day schedule, one employee with a day of
// punches, three non-working days and two permits. Small enough that every window shows all of it.
class Showcase
{
public:
    // The employee every window opens on, and its card as stored.
    static constexpr int kEmployeeCard = 42;
    static QString employeeKey();

    // Writes the rows into an empty, freshly installed database in one transaction; false (and
    // `error`) when any row is refused, with nothing written.
    static bool seed(QSqlDatabase& db, QString& error);
};

} // namespace marcora::demo
