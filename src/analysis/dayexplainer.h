#pragma once

#include "daytrace.h"

#include "core/settings.h"

#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QStringList>

namespace marcora::analysis {

struct FieldDifference
{
    QString column;
    QString stored;
    QString analysed;
};

// One employee-day analysed again with its explanation, set beside the row the last run stored.
struct DayExplanation
{
    DayTrace trace;
    QString employeeName;
    bool hasStoredRow = false;
    QVector<FieldDifference> differences;

    bool matches() const { return trace.saved && hasStoredRow && differences.isEmpty(); }
    // "El registro guardado coincide con el análisis." or what differs, as lines.
    QStringList comparisonLines() const;
    // The explanation with the comparison.
    QJsonObject toJson() const;
};

// Analyses one employee-day exactly as a run does (the run's settings, catalogues and reading of
// the tables) and tells why it came out as it did. Reads only.
class DayExplainer
{
public:
    explicit DayExplainer(const core::Settings& settings) : m_settings(settings) {}

    // False with a message when the employee is not in the division or the tables cannot be read.
    bool explain(QSqlDatabase& db, int division, const QString& card, const QDate& date, DayExplanation& out,
                 QString& error) const;

    // The differences between a stored Proceso row and an analysed record, column by column.
    static QVector<FieldDifference> compare(const QSqlRecord& stored, const DayRecord& analysed);
    // A stored value in the form rowFields() gives it.
    static QString storedText(const QVariant& value);

private:
    const core::Settings& m_settings;
};

} // namespace marcora::analysis
