/*
 * Keeps the list of unfinished analysis runs for each division as one text value in the
 * configuration table. Each change reads the whole list, edits it in memory and writes it back. A
 * start appends a mark with a fresh token, a finish removes that token, and a finish over every
 * employee also removes marks inside its dates. incomplete merges the overlapping marks into one
 * span for notice.
 */
#include "analysismarks.h"

#include "storage/configtable.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QStringList>

namespace marcora::analysis {

using storage::ConfigTable;

namespace {

// Each mark is "first;last;token" with ISO dates; marks are separated by "|".
struct Mark
{
    QDate first;
    QDate last;
    QString token;
};

// A missing key reads as an empty value and so as no marks. Missing fields read as empty, and any
// entry with an unparsable date is silently dropped.
QList<Mark> readMarks(int division, core::Prompter& prompter)
{
    QList<Mark> out;
    const QString value = ConfigTable::ConfigRead(AnalysisMarks::key(division), QString(), prompter);
    for (const QString& part : value.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        const QStringList f = part.split(QLatin1Char(';'));
        Mark m{QDate::fromString(f.value(0), Qt::ISODate), QDate::fromString(f.value(1), Qt::ISODate),
               f.value(2)};
        if (m.first.isValid() && m.last.isValid())
            out.append(m);
    }
    return out;
}

// An empty list is written as an empty string, so the key stays but holds no marks.
void writeMarks(int division, const QList<Mark>& marks, core::Prompter& prompter)
{
    QStringList parts;
    for (const Mark& m : marks)
        parts << m.first.toString(Qt::ISODate) + QLatin1Char(';') + m.last.toString(Qt::ISODate) +
                     QLatin1Char(';') + m.token;
    ConfigTable::ConfigWrite(AnalysisMarks::key(division), parts.join(QLatin1Char('|')), prompter);
}

} // namespace

// Division 3 uses the key "Anl3Incompleto".
QString AnalysisMarks::key(int division)
{
    return QStringLiteral("Anl%1Incompleto").arg(division);
}

QString AnalysisMarks::started(const AnalysisSelection& sel, core::Prompter& prompter)
{
    // Base-36 milliseconds followed by a random number below 46656 (36^3), which takes up to three
    // base-36 digits, unpadded.
    const QString token = QString::number(QDateTime::currentMSecsSinceEpoch(), 36) +
                          QString::number(QRandomGenerator::global()->generate() % 46656, 36);
    QList<Mark> marks = readMarks(sel.division, prompter);
    marks.append({sel.firstDate, sel.lastDate, token});
    writeMarks(sel.division, marks, prompter);
    return token;
}

void AnalysisMarks::finished(const AnalysisSelection& sel, const QString& token, core::Prompter& prompter)
{
    const bool everyone = sel.department.isEmpty() && sel.firstCard.isEmpty() && sel.lastCard.isEmpty();
    QList<Mark> marks = readMarks(sel.division, prompter);
    QList<Mark> kept;
    for (const Mark& m : std::as_const(marks)) {
        if (m.token == token)
            continue;
        // Only a run with no department or card filter clears other marks, and only those lying
        // entirely within its own dates.
        if (everyone && m.first >= sel.firstDate && m.last <= sel.lastDate)
            continue;
        kept.append(m);
    }
    // The configuration is rewritten only when at least one mark was removed.
    if (kept.size() != marks.size())
        writeMarks(sel.division, kept, prompter);
}

std::optional<QPair<QDate, QDate>> AnalysisMarks::incomplete(int division, const QDate& from, const QDate& to,
                                                             core::Prompter& prompter)
{
    std::optional<QPair<QDate, QDate>> out;
    for (const Mark& m : readMarks(division, prompter)) {
        // Inclusive overlap test, so a mark ending on `from` still counts.
        if (m.last < from || m.first > to)
            continue;
        if (!out)
            out = qMakePair(m.first, m.last);
        else
            out = qMakePair(qMin(out->first, m.first), qMax(out->second, m.last));
    }
    return out;
}

QString AnalysisMarks::notice(const QPair<QDate, QDate>& dates)
{
    return QStringLiteral("Análisis incompleto del ") + dates.first.toString(QStringLiteral("dd/MM/yyyy")) +
           QStringLiteral(" al ") + dates.second.toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace marcora::analysis
