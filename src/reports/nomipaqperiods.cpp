/*
 * Loads three NomiPaq tables into in-memory lists and answers which payroll period holds an
 * employee's day. open() locates each table and checks its header, then reads the needed fields
 * through readTable. readTable matches field names without regard to case and hands each record's
 * values to a callback that fills one list. Any failure or stop clears all three lists, so none is
 * left half-filled. find() then walks employees, periods and types as a nested join, matching by
 * period type id and date range.
 */
#include "nomipaqperiods.h"

#include "import/paradoxreader.h"
#include "storage/paradoxheader.h"

#include <QDir>
#include <QVariant>

#include <cmath>
#include <functional>

namespace marcora::reports {

namespace {

qint64 whole(const QVariant& v)
{
    // Numeric fields may arrive as doubles; rounding gives 3 for 2.9999999, where truncation would
    // give 2.
    return v.typeId() == QMetaType::Double ? qint64(std::llround(v.toDouble())) : v.toLongLong();
}

QString text(const QVariant& v)
{
    // NomiPaq writes its tables in the Windows code page; the codes and names it keeps are
    // plain letters and digits, which Latin-1 reads the same.
    return v.typeId() == QMetaType::QByteArray ? QString::fromLatin1(v.toByteArray()) : v.toString();
}

// Reads the named fields of every record of one table through a child process; `row` gets the
// values in the order of `names` (null values are invalid variants).
bool readTable(const QString& path, const QStringList& names,
               const std::function<void(const QVariantList&)>& row, const std::function<bool()>& stop,
               int timeLimitMs, bool& stopped, QString& error)
{
    import::ParadoxReader reader;
    // An open that fails may have been stopped or timed out; `stopped` tells the caller which, and
    // the error is left as the reader set it.
    if (!reader.open(path, QString(), {}, error, stop, timeLimitMs)) {
        stopped = reader.stopped();
        return false;
    }
    QList<int> columns;
    for (const QString& name : names) {
        int at = -1;
        // The loop does not break, so if several fields share the name the last one is used.
        for (int i = 0; i < reader.fields().size(); ++i)
            if (reader.fields().at(i).name.compare(name, Qt::CaseInsensitive) == 0)
                at = i;
        // A missing field fails the whole read before any record is passed on.
        if (at < 0) {
            error =
                QStringLiteral("La tabla de NomiPaq ") + path + QStringLiteral(" no tiene el campo ") + name;
            return false;
        }
        columns << at;
    }
    QList<import::ParadoxReader::Record> batch;
    QVariantList values;
    for (;;) {
        // Records come in batches, and an empty batch marks the end of the table, the only way
        // this loop ends with success.
        if (!reader.next(batch, error)) {
            stopped = reader.stopped();
            return false;
        }
        if (batch.isEmpty())
            return true;
        for (const auto& rec : std::as_const(batch)) {
            values.clear();
            // value(c) gives an invalid variant when a record has no column c, so a short record
            // reads as nulls.
            for (int c : std::as_const(columns))
                values << rec.values.value(c);
            row(values);
        }
    }
}

} // namespace

bool NomipaqPeriods::open(const QString& folder, QString& error, const std::function<bool()>& stop,
                          int timeLimitMs)
{
    // Earlier contents are cleared first, so a failed open never leaves a previous folder's data
    // behind.
    m_employees.clear();
    m_periods.clear();
    m_types.clear();
    m_stopped = false;
    error.clear();
    const QDir dir(folder);
    QStringList paths;
    // All three files are located and their headers read before any table is read, so a missing or
    // refused table fails without a long read.
    for (const QString& name : {employeesFile(), periodsFile(), typesFile()}) {
        const QString path = storage::ParadoxHeader::locate(dir, name);
        if (path.isEmpty()) {
            error = QStringLiteral("No se encuentra la tabla de NomiPaq ") + dir.filePath(name) +
                    QStringLiteral(".");
            return false;
        }
        // NomiPaq's tables are not protected: a protected one is refused here with its name.
        storage::ParadoxHeader header;
        if (!storage::ParadoxHeader::read(path, header, error))
            return false;
        paths << path;
    }
    // A stopped read returns false with an empty error, while any other failure keeps its text.
    auto fail = [&] {
        m_employees.clear();
        m_periods.clear();
        m_types.clear();
        if (m_stopped)
            error.clear();
        return false;
    };
    if (!readTable(
            paths[0], {QStringLiteral("CodigoEmpleado"), QStringLiteral("IDTipoPeriodo")},
            [this](const QVariantList& v) {
                // Employees without a code or a period type are skipped, and codes are lower-cased
                // so they can be compared with find()'s input.
                if (!v[0].isNull() && !v[1].isNull())
                    m_employees.append({text(v[0]).toLower(), whole(v[1])});
            },
            stop, timeLimitMs, m_stopped, error))
        return fail();
    if (!readTable(
            paths[1],
            {QStringLiteral("IDTipoPeriodo"), QStringLiteral("NumeroPeriodo"), QStringLiteral("Ejercicio"),
             QStringLiteral("FechaInicio"), QStringLiteral("FechaFin")},
            [this](const QVariantList& v) {
                // A period without both dates can contain no day.
                if (v[0].isNull() || !v[3].toDate().isValid() || !v[4].toDate().isValid())
                    return;
                m_periods.append(
                    {whole(v[0]), int(whole(v[1])), int(whole(v[2])), v[3].toDate(), v[4].toDate()});
            },
            stop, timeLimitMs, m_stopped, error))
        return fail();
    if (!readTable(
            paths[2], {QStringLiteral("IDTipoPeriodo"), QStringLiteral("NombreTipoPeriodo")},
            [this](const QVariantList& v) {
                // A null type name goes through text() and becomes empty text.
                if (!v[0].isNull())
                    m_types.append({whole(v[0]), text(v[1])});
            },
            stop, timeLimitMs, m_stopped, error))
        return fail();
    return true;
}

std::optional<PayrollPeriod> NomipaqPeriods::find(const QString& payrollNumber, const QDate& day) const
{
    // Lower-casing matches the stored codes, so "E01" finds "e01".
    const QString code = payrollNumber.toLower();
    // The rows of the join in table order: employee, then period, then period type.
    for (const Employee& e : m_employees) {
        if (e.code != code)
            continue;
        for (const Period& p : m_periods) {
            // Both ends are inclusive: a period running from the 1st to the 15th contains the
            // 15th.
            if (p.type != e.type || p.from > day || p.to < day)
                continue;
            // If no type row has the employee's type, this period gives nothing and the search
            // goes on; otherwise the first match in table order is returned, even if later rows
            // also match.
            for (const Type& t : m_types)
                if (t.type == e.type)
                    return PayrollPeriod{t.name, p.number, p.year};
        }
    }
    // Reached when no employee has the code, no period of their type holds the day, or no type row
    // names it.
    return std::nullopt;
}

} // namespace marcora::reports
