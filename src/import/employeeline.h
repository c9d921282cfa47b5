#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>

namespace marcora::import {

// One employee as a line of the import file gives it, checked and ready to store.
struct EmployeeRecord
{
    QString card; // 15 digits
    QString payroll;
    QString name;
    QString pat;
    QString mat;
    std::array<QString, 5> add;
    QString picturePath; // resolved; empty when none
    QByteArray picture;  // the bitmap's bytes when one was named

    QString full() const { return name + QLatin1Char(' ') + pat + QLatin1Char(' ') + mat; }
};

// The tab-separated employee line: splitting and the checks, in the order the report gives them.
class EmployeeLine
{
public:
    static constexpr int FieldCount = 11;

    // Eleven fields, each trimmed; missing ones empty, those after the eleventh dropped.
    static QStringList split(const QString& line);

    // Checks the fields in order and fills `out`; returns the first failure's reason, empty when
    // the line is good. `labels` are the additional fields' labels (EmpFldName1..5); a relative
    // photograph path is looked for in `sourceFolder`.
    static QString validate(const QStringList& fields, const std::array<QString, 5>& labels,
                            const QString& sourceFolder, EmployeeRecord& out);
};

} // namespace marcora::import
