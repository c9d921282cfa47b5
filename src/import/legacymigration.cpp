/*
 * Copies the tables of a folder of old Paradox files into the current database, all inside one
 * transaction. LegacyMigration::run creates a MigrationRun, whose run() chains findTables,
 * mayReplace, begin, copyTables, keepReferencesWhole and finish; the first step to return false
 * stops the chain after setting the outcome. For each table, copyTable opens a ParadoxReader and
 * matchColumns maps the old fields onto the schema's columns. Each record then goes through
 * convertRow (which calls convert per column), then the duplicate check of checkRepeated, then a
 * BatchInserter under a per-table savepoint; closeTable keeps or undoes the table. The steps share
 * m_result, the transaction, the tables that lost rows and the progress counters, and report turns
 * the finished Result into text lines.
 */
#include "legacymigration.h"

#include "paradoxreader.h"
#include "paradoxtable.h"

#include "core/cardnumbers.h"
#include "storage/audit.h"
#include "storage/database.h"
#include "storage/daysummary.h"
#include "storage/dbaccess.h"
#include "storage/dialect.h"
#include "storage/installationdata.h"
#include "storage/paradoxheader.h"
#include "storage/queries/migrationqueries.h"
#include "storage/schema.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <sys/stat.h>

namespace marcora::import {

namespace {

using storage::Dialect;

// Accounts and function names the current installation already has take precedence: the person
// running the migration is logged in with one of them.
bool mergedTable(const QString& table)
{
    // Only these two tables are merged: copyTable loads their current key values, and copyRow
    // counts a row whose key is already there as kept instead of writing it.
    return table == QLatin1String("Users") || table == QLatin1String("Func");
}

// Columns named ID in these five tables hold card numbers: kindOf turns their CHAR type into
// Kind::Card, so convert stores them through core::cardKey rather than as plain text.
bool cardColumn(const QString& table, const QString& column)
{
    static const QStringList cardTables = {QStringLiteral("Emplea"), QStringLiteral("Event"),
                                           QStringLiteral("Permiso"), QStringLiteral("Proceso"),
                                           QStringLiteral("Puntual")};
    return column == QLatin1String("ID") && cardTables.contains(table);
}

// Windows-1252: Latin-1 but for the printable characters it puts in 0x80-0x9F.
QString fromWindows1252(const QByteArray& bytes)
{
    // Indexed by the byte minus 0x80, covering only bytes 0x80 to 0x9F; every other byte becomes
    // the code point of the same value.
    static const char16_t high[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString out;
    // One byte yields exactly one character in this single-byte encoding, so the output is as long
    // as the input.
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = quint8(c);
        out.append(b >= 0x80 && b < 0xA0 ? QChar(high[b - 0x80]) : QChar(b));
    }
    return out;
}

// The form a current column expects, chosen by kindOf from the schema type; it selects the branch
// of convert.
enum class Kind { Text, Card, Integer, AutoInc, Boolean, Date, Time, Float, Memo, Picture };

// One current column and how to fill it. width is set only for CHAR(n) columns. key covers
// primary-key parts and any AutoInc column, whose null values are refused. sourceType is the
// Paradox field type of the source field, used by shown and by the Time branch of convert.
struct Target
{
    QString name;
    Kind kind = Kind::Text;
    int width = 0;
    bool key = false;
    int source = -1; // field of the old table; -1 when it lacks the column
    int sourceType = 0;
};

// The type is upper-cased before matching, so case does not matter. CHAR(30) sets width to 30 and
// gives Card or Text. A type starting with "BLOB(240" is Memo, and any type not recognised falls
// through to Picture. width is left untouched for every type but CHAR.
Kind kindOf(const QString& table, const storage::ColumnDef& c, int& width)
{
    static const QRegularExpression charRe(QStringLiteral("^CHAR\\((\\d+)\\)$"));
    const QString t = c.type.toUpper();
    if (const auto m = charRe.match(t); m.hasMatch()) {
        width = m.captured(1).toInt();
        return cardColumn(table, c.name) ? Kind::Card : Kind::Text;
    }
    if (t == QLatin1String("INTEGER"))
        return Kind::Integer;
    if (t == QLatin1String("AUTOINC"))
        return Kind::AutoInc;
    if (t == QLatin1String("BOOLEAN"))
        return Kind::Boolean;
    if (t == QLatin1String("DATE"))
        return Kind::Date;
    if (t == QLatin1String("TIME"))
        return Kind::Time;
    if (t == QLatin1String("FLOAT"))
        return Kind::Float;
    if (t.startsWith(QLatin1String("BLOB(240")))
        return Kind::Memo;
    return Kind::Picture;
}

// What a refused value looked like, for the report.
QString shown(const QVariant& raw, int fieldType)
{
    if (raw.isNull())
        return QStringLiteral("(vacío)");
    // The branch follows the type stored in the variant, and fieldType only refines it: a byte
    // array prints as text only for Alpha or memo fields, and a LongLong is labelled as
    // milliseconds only for Time fields.
    switch (raw.typeId()) {
    case QMetaType::QByteArray:
        if (fieldType == ParadoxTable::Alpha || fieldType == ParadoxTable::Memo ||
            fieldType == ParadoxTable::FmtMemo)
            return fromWindows1252(raw.toByteArray()).left(60);
        // Binary values such as pictures are shown only by their size, never by their bytes.
        return QStringLiteral("(%1 bytes)").arg(raw.toByteArray().size());
    case QMetaType::QDate:
        return raw.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime:
        return raw.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    case QMetaType::Bool:
        return raw.toBool() ? QStringLiteral("verdadero") : QStringLiteral("falso");
    case QMetaType::LongLong:
        if (fieldType == ParadoxTable::Time) {
            const qint64 ms = raw.toLongLong();
            return QStringLiteral("%1 ms").arg(ms);
        }
        return QString::number(raw.toLongLong());
    case QMetaType::Double:
        // 15 significant digits keep a stored double recognisable without printing binary noise.
        return QString::number(raw.toDouble(), 'g', 15);
    default:
        return raw.toString();
    }
}

// Decodes bytes as Windows-1252. A double that is whole and below 1e15 in magnitude prints without
// a fraction or exponent: 1234567.0 gives "1234567", not "1.23457e+06". Other doubles print with
// 15 significant digits.
QString textOf(const QVariant& raw)
{
    if (raw.typeId() == QMetaType::QByteArray)
        return fromWindows1252(raw.toByteArray());
    if (raw.typeId() == QMetaType::Double) {
        const double d = raw.toDouble();
        if (std::floor(d) == d && std::fabs(d) < 1e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 15);
    }
    return raw.toString();
}

// Accepts a LongLong, a Bool as 1 or 0, a finite whole double within ±9.2e18 (inside the qint64
// range, so the cast is defined), or bytes that decode and trim to an integer, such as " 42 ".
// Every other value gives false.
bool wholeNumber(const QVariant& raw, qint64& out)
{
    switch (raw.typeId()) {
    case QMetaType::LongLong:
        out = raw.toLongLong();
        return true;
    case QMetaType::Bool:
        out = raw.toBool() ? 1 : 0;
        return true;
    case QMetaType::Double: {
        const double d = raw.toDouble();
        if (!std::isfinite(d) || std::floor(d) != d || std::fabs(d) > 9.2e18)
            return false;
        out = qint64(d);
        return true;
    }
    case QMetaType::QByteArray: {
        bool ok = false;
        out = fromWindows1252(raw.toByteArray()).trimmed().toLongLong(&ok);
        return ok;
    }
    default:
        return false;
    }
}

// Converts one old value into the current column's form. False with the reason when it cannot.
bool convert(const QVariant& raw, const Target& t, QVariant& out, QString& reason)
{
    // Cleared first, so an accepted null or a refused value leaves a null QVariant, which is what
    // the writer gets for an empty column.
    out = QVariant();
    // A null is an empty value, accepted everywhere except in key and AutoInc columns.
    if (raw.isNull()) {
        if (t.key || t.kind == Kind::AutoInc) {
            reason = QStringLiteral("la columna es parte de la clave y no puede quedar vacía");
            return false;
        }
        return true;
    }
    switch (t.kind) {
    case Kind::Text: {
        QString s = textOf(raw);
        // Paradox pads nothing, but older exports left trailing blanks; they carry no meaning.
        while (s.endsWith(QLatin1Char(' ')))
            s.chop(1);
        // The width is checked after the trailing blanks are gone: "ABC  " fits CHAR(3) as "ABC",
        // but "ABCD" is refused. The size counts UTF-16 units of the decoded text.
        if (s.size() > t.width) {
            reason = QStringLiteral("el texto tiene %1 caracteres y la columna admite %2")
                         .arg(s.size())
                         .arg(t.width);
            return false;
        }
        if (t.key && s.isEmpty()) {
            reason = QStringLiteral("la columna es parte de la clave y no puede quedar vacía");
            return false;
        }
        out = s;
        return true;
    }
    case Kind::Card: {
        qint64 n = 0;
        // Any whole value from 0 up to fifteen nines is accepted; negative, fractional or longer
        // values are refused.
        if (!wholeNumber(raw, n) || n < 0 || n > 999999999999999LL) {
            reason = QStringLiteral("no es un número de tarjeta (hasta 15 dígitos)");
            return false;
        }
        out = core::cardKey(n);
        return true;
    }
    case Kind::Integer:
    case Kind::AutoInc: {
        qint64 n = 0;
        // The value must fit a 32-bit int, because it is stored as int.
        if (!wholeNumber(raw, n) || n < INT32_MIN || n > INT32_MAX) {
            reason = QStringLiteral("no es un número entero");
            return false;
        }
        out = int(n);
        return true;
    }
    case Kind::Boolean: {
        // A native Bool is taken directly. Numbers count only when they are exactly 0 or 1, and
        // byte arrays are kept out of that test so they go through the text lists instead.
        if (raw.typeId() == QMetaType::Bool) {
            out = Dialect::boolean(raw.toBool());
            return true;
        }
        qint64 n = 0;
        if (raw.typeId() != QMetaType::QByteArray && wholeNumber(raw, n) && (n == 0 || n == 1)) {
            out = Dialect::boolean(n == 1);
            return true;
        }
        if (raw.typeId() == QMetaType::QByteArray) {
            // Trimmed and upper-cased before matching, so " si " matches "SI" and "sí" matches
            // "SÍ".
            const QString s = textOf(raw).trimmed().toUpper();
            static const QStringList yes = {QStringLiteral("T"),  QStringLiteral("TRUE"),
                                            QStringLiteral("S"),  QStringLiteral("SI"),
                                            QStringLiteral("SÍ"), QStringLiteral("1")};
            static const QStringList no = {QStringLiteral("F"), QStringLiteral("FALSE"), QStringLiteral("N"),
                                           QStringLiteral("NO"), QStringLiteral("0")};
            if (yes.contains(s) || no.contains(s)) {
                out = Dialect::boolean(yes.contains(s));
                return true;
            }
            // Blank text is accepted as an empty value (out stays null), even though it matched
            // neither list.
            if (s.isEmpty())
                return true;
        }
        reason = QStringLiteral("no es un valor lógico");
        return false;
    }
    case Kind::Date: {
        // Accepts a QDate, the date part of a QDateTime, or text as dd/MM/yyyy with ISO as the
        // fallback, so "31/12/1999" and "1999-12-31" give the same date.
        QDate d;
        if (raw.typeId() == QMetaType::QDate)
            d = raw.toDate();
        else if (raw.typeId() == QMetaType::QDateTime)
            d = raw.toDateTime().date();
        else if (raw.typeId() == QMetaType::QByteArray) {
            const QString s = textOf(raw).trimmed();
            d = QDate::fromString(s, QStringLiteral("dd/MM/yyyy"));
            if (!d.isValid())
                d = QDate::fromString(s, Qt::ISODate);
        }
        // Year zero or earlier is refused, as are dates that fail to parse.
        if (!d.isValid() || d.year() < 1) {
            reason = QStringLiteral("no es una fecha válida");
            return false;
        }
        out = Dialect::date(d);
        return true;
    }
    case Kind::Time: {
        // ms stays -1, and is refused below, unless a branch reads it. A LongLong counts as
        // milliseconds only when the old field is a Paradox Time. A double is a fraction of a day:
        // 0.5 gives 43200000 ms. Text may be HH:mm:ss or HH:mm.
        qint64 ms = -1;
        if (raw.typeId() == QMetaType::LongLong && t.sourceType == ParadoxTable::Time)
            ms = raw.toLongLong();
        else if (raw.typeId() == QMetaType::QDateTime)
            ms = raw.toDateTime().time().msecsSinceStartOfDay();
        else if (raw.typeId() == QMetaType::Double)
            ms = std::llround(raw.toDouble() * 86400000.0); // a fraction of a day
        else if (raw.typeId() == QMetaType::QByteArray) {
            const QString s = textOf(raw).trimmed();
            QTime tm = QTime::fromString(s, QStringLiteral("HH:mm:ss"));
            if (!tm.isValid())
                tm = QTime::fromString(s, QStringLiteral("HH:mm"));
            if (tm.isValid())
                ms = tm.msecsSinceStartOfDay();
        }
        if (ms < 0 || ms >= 86400000) {
            reason = QStringLiteral("no es una hora del día válida");
            return false;
        }
        // Rounds to the nearest second and wraps at midnight: 86399600 ms gives (86399600 + 500) /
        // 1000 = 86400, which % 86400 turns into 0.
        out = Dialect::time(int((ms + 500) / 1000) % 86400);
        return true;
    }
    case Kind::Float: {
        bool ok = true;
        double d = 0;
        if (raw.typeId() == QMetaType::QByteArray)
            d = textOf(raw).trimmed().toDouble(&ok);
        else if (raw.typeId() == QMetaType::Double || raw.typeId() == QMetaType::LongLong ||
                 raw.typeId() == QMetaType::Bool)
            d = raw.toDouble();
        else
            ok = false;
        if (!ok || !std::isfinite(d)) {
            reason = QStringLiteral("no es un número");
            return false;
        }
        out = d;
        return true;
    }
    // A memo takes any value as text, with no width limit.
    case Kind::Memo:
        out = textOf(raw);
        return true;
    // A picture must arrive as raw bytes; any other type is refused.
    case Kind::Picture:
        if (raw.typeId() != QMetaType::QByteArray) {
            reason = QStringLiteral("no es una imagen");
            return false;
        }
        out = raw.toByteArray();
        return true;
    }
    // Reached only if t.kind is outside the enumerators, since each case of the switch returns.
    return true;
}

// A table of the folder: where it is, or why it cannot be read.
struct Source
{
    // def points to the schema's definition and path is empty when the folder lacks the table.
    // memoPath is cleared when the .mb entry is not a usable file. problem, when set, makes
    // findTables leave the table out.
    const storage::TableDef* def = nullptr;
    QString path;
    QString memoPath;
    qint64 records = 0; // as the header says, for the progress bar
    QString problem;    // the table cannot be read
};

// Why an entry of the folder that bears a table's name is no table file; empty when it is one.
QString notAFile(const QString& path)
{
    struct stat st
    {
    };
    const QByteArray name = QFile::encodeName(path);
    if (::stat(name.constData(), &st) != 0) {
        if (errno == ELOOP)
            return QStringLiteral("%1: el enlace da vueltas sobre sí mismo").arg(path);
        struct stat link
        {
        };
        if (::lstat(name.constData(), &link) == 0 && S_ISLNK(link.st_mode))
            return QStringLiteral("%1: el enlace no lleva a ningún archivo").arg(path);
        return QStringLiteral("%1: no es posible leerlo (%2)")
            .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    }
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("%1: es una carpeta, no una tabla").arg(path);
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("%1: no es un archivo común (una tubería o un dispositivo)").arg(path);
    return QString();
}

// A 64-bit fingerprint of a row's key: a whole key per row of a million-row table would take
// more memory than the rows. Two keys that share one are told apart by the database.
quint64 keyHash(const QStringList& parts)
{
    const QByteArray h =
        QCryptographicHash::hash(parts.join(QChar(0x1f)).toUtf8(), QCryptographicHash::Md5).left(8);
    quint64 out = 0;
    std::memcpy(&out, h.constData(), sizeof out);
    return out;
}

// A reference column of the employees and the table whose ID it names.
struct Reference
{
    // column is in Emplea, table is the table whose rows it names, and what is the noun used in
    // the note about cleared references.
    const char* column;
    const char* table;
    const char* what;
};
// keepReferencesWhole walks these entries. Only Horario and Dep are targets, which is why
// noteRowLeftOut tracks only those two tables.
constexpr Reference kReferences[] = {{"Normal", "Horario", "horario"},
                                     {"Extra", "Horario", "ventana de tiempo extra"},
                                     {"DepID", "Dep", "departamento"}};

// One run of the migration in its steps, with the state they share. A step that gives false has
// ended the run and set its outcome.
class MigrationRun
{
public:
    using M = LegacyMigration;

    // Keeps references to the options and the job, so the run must not outlive them;
    // LegacyMigration::run creates a new one on each call.
    MigrationRun(const M::Options& options, core::JobContext& job)
        : m_options(options), m_job(job), m_dir(options.folder)
    {
    }

    M::Result run()
    {
        // && evaluates the steps in order and stops at the first false, whose step has already set
        // the outcome. Completed is set only when every step succeeds.
        if (findTables() && mayReplace() && begin() && copyTables() && keepReferencesWhole() && finish())
            m_result.outcome = core::RunOutcome::Completed;
        return m_result;
    }

private:
    // A table being copied: the old columns matched to the current ones, its writer and the keys
    // seen so far.
    struct TableCopy
    {
        // source and result are references. result points into m_result.tables, so that list must
        // not gain or lose entries while a copy is alive, and copyTables only reads it.
        TableCopy(const Source& s, M::TableResult& tr)
            : source(s), result(tr), table(s.def->name), isTrail(table == QLatin1String("Bitacora"))
        {
        }

        const Source& source;
        M::TableResult& result;
        const QString table;
        const bool isTrail;
        // One target per current column (except the trail's ID), in the order that columns and
        // each converted row follow.
        QList<Target> targets;
        QStringList columns;
        // Created only after the savepoint is taken, so the rows it adds fall under that
        // savepoint.
        std::optional<storage::queries::BatchInserter> writer;
        QHash<quint64, int> firstRow; // keys seen, by fingerprint, with the row that had them first
        QSet<QString> current;        // merged tables: the keys the current installation has
        // How many lost-value notes this table has added; convertRow stops adding them after five.
        qint64 lostShown = 0;
        // The 1-based number of the record being handled; it is used in refusals and in the
        // duplicate message.
        int row = 0;
    };
    // Refused skips the row, and Failed ends the run (fail has already been called).
    enum class Conversion { Converted, Refused, Failed };

    bool fail(const QString& error)
    {
        m_result.outcome = core::RunOutcome::Failed;
        m_result.error = error;
        return false;
    }

    // Everything written so far is undone, so every table's written count is set back to 0 for the
    // report.
    bool cancel()
    {
        m_tx->rollback();
        for (M::TableResult& tr : m_result.tables)
            tr.written = 0;
        m_result.outcome = core::RunOutcome::Cancelled;
        return false;
    }

    bool stop()
    {
        // Once the user has confirmed, later checks return true without asking the job again. The
        // reader also calls this through the callback given to open.
        m_cancelled = m_cancelled ||
                      m_job.cancelConfirmed(QStringLiteral("¿Desea cancelar la migración?\r\nNo se escribirá "
                                                           "ningún dato en la base de datos."));
        return m_cancelled;
    }

    void refuse(M::Refusal r)
    {
        // Every refusal is counted, but only the first kKeptRefusals are kept; report adds the
        // count of the rest.
        ++m_result.refusalCount;
        if (m_result.refusals.size() < M::kKeptRefusals)
            m_result.refusals.append(std::move(r));
    }

    // The whole table stays out, for the reason given.
    void leaveOut(M::TableResult& tr, const QString& reason)
    {
        tr.leftOut = true;
        m_leftRows.insert(tr.table, true);
        // Row 0 marks a whole-table refusal, which report prints as "toda la tabla". The refusal
        // also counts, so unless skipErrors is set, writing() turns false and the run later stops
        // with RowsRefused.
        refuse({tr.table, 0, QString(), QString(), reason});
    }

    // A row of a table the employees refer to stayed out: the references are checked at the end.
    void noteRowLeftOut(const QString& table)
    {
        // Only these two tables matter, because they are the only reference targets in
        // kReferences.
        if (table == QLatin1String("Horario") || table == QLatin1String("Dep"))
            m_leftRows.insert(table, true);
    }

    // Rows are written only while nothing has been refused, or when refusals are to be skipped;
    // otherwise reading goes on so that the report lists every problem at once.
    bool writing() const { return m_options.skipErrors || m_result.refusalCount == 0; }

    bool findTables()
    {
        if (m_options.folder.isEmpty() || !m_dir.exists())
            return fail(QStringLiteral("La carpeta %1 no existe.").arg(m_options.folder));
        // Table files are found without regard to case: old installations were made on Windows.
        // Every entry counts, so that a table that is a folder, a pipe or a broken link is told,
        // not missed.
        QHash<QString, QString> files;
        // Maps each lower-cased entry name to its path, so EMPLEA.DB is found as "emplea.db". If
        // two entries differ only in case, the later one listed wins.
        for (const QString& name :
             m_dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            files.insert(name.toLower(), m_dir.filePath(name));

        bool anyTable = false;
        // Appends one TableResult and one Source per expected table in the same order, so
        // copyTables pairs m_sources[i] with m_result.tables[i].
        for (const QString& name : M::expectedTables()) {
            const storage::TableDef& def = storage::Schema::table(name);
            M::TableResult tr;
            tr.table = def.name;
            Source s;
            s.def = &def;
            s.path = files.value(def.name.toLower() + QStringLiteral(".db"));
            tr.file = s.path;
            if (s.path.isEmpty()) {
                tr.absent = true;
            } else {
                anyTable = true;
                s.memoPath = files.value(def.name.toLower() + QStringLiteral(".mb"));
                s.problem = notAFile(s.path);
                storage::ParadoxHeader header;
                // The header is read only when the entry is a regular file; its record count feeds
                // the progress total.
                if (s.problem.isEmpty() && storage::ParadoxHeader::read(s.path, header, s.problem, true))
                    s.records = header.numRecords;
                if (!s.memoPath.isEmpty() && !notAFile(s.memoPath).isEmpty())
                    s.memoPath.clear(); // its pictures and memos are lost, and said so
                if (!s.problem.isEmpty())
                    leaveOut(tr, s.problem);
            }
            // Absent tables and tables whose header could not be read add 0 to the total.
            m_total += s.records;
            m_result.tables.append(tr);
            m_sources.push_back(std::move(s));
        }
        if (!anyTable)
            return fail(QStringLiteral("La carpeta %1 no contiene tablas de una instalación anterior.")
                            .arg(QDir::toNativeSeparators(m_dir.absolutePath())));
        return true;
    }

    bool mayReplace()
    {
        QString error;
        bool holds = false;
        if (!M::currentHoldsData(holds, &error))
            return fail(error);
        // The current data is not touched without the replace option; Stop::HoldsData lets report
        // explain why nothing was written.
        if (holds && !m_options.replace) {
            m_result.outcome = core::RunOutcome::Failed;
            m_result.stop = M::Stop::HoldsData;
            return false;
        }
        return true;
    }

    // One transaction for the whole run, the replaced tables emptied in it.
    bool begin()
    {
        QString error;
        m_db = storage::Database::connection(&error);
        if (!m_db.isOpen())
            return fail(error);
        // From here on, m_tx is set; cancel and copyTables rely on it.
        m_tx.emplace(m_db);
        if (!m_tx->ok())
            return fail(m_tx->error());
        if (m_options.replace) {
            // The audit trail stays: the old installation's entries are added to it.
            QStringList emptied = storage::installationdata::dataTables();
            // The data tables plus Puntual are emptied inside the transaction, so a failed or
            // cancelled run brings them back.
            emptied << QStringLiteral("Puntual");
            for (const QString& t : std::as_const(emptied))
                if (!storage::queries::emptyTable(m_db, t, error))
                    return fail(error);
        }
        // The trail merge is prepared here, before any row is copied, because copyRow asks it
        // whether each old entry is new.
        if (!m_trail.begin(m_db, error))
            return fail(error);
        return true;
    }

    bool copyTables()
    {
        for (size_t si = 0; si < m_sources.size(); ++si) {
            M::TableResult& tr = m_result.tables[qsizetype(si)];
            // Absent tables and tables already left out by findTables are skipped; they have no
            // rows to read.
            if (tr.absent || tr.leftOut)
                continue;
            if (!copyTable(m_sources[si], tr))
                return false;
        }
        // Forces the bar to 100%, since the headers' counts can differ from the records actually
        // read.
        m_job.progress(m_total, m_total, QString());
        // Refusals without skipErrors undo the whole transaction. Reading still went on to this
        // point, so the report can list every problem.
        if (!writing()) {
            m_tx->rollback();
            for (M::TableResult& tr : m_result.tables)
                tr.written = 0;
            m_result.outcome = core::RunOutcome::Failed;
            m_result.stop = M::Stop::RowsRefused;
            return false;
        }
        return true;
    }

    // False when the run ends; a table left out lets the run go on.
    bool copyTable(const Source& s, M::TableResult& tr)
    {
        TableCopy copy(s, tr);
        QString error;
        ParadoxReader reader;
        m_job.progress(m_done, m_total, QStringLiteral("%1: abriendo la tabla").arg(copy.table));
        // Passes the table password, the stop check for cancellation and the time limit. A failure
        // caused by cancelling ends the run; any other failure leaves out just this table.
        if (!reader.open(
                s.path, s.memoPath, {m_options.tablePassword}, error, [this] { return stop(); },
                m_options.timeLimitMs)) {
            if (reader.stopped())
                return cancel();
            leaveOut(tr, error);
            return true;
        }
        // A false return means matchColumns has already left the table out, so the run goes on
        // with the next table.
        if (!matchColumns(reader.fields(), copy))
            return true;
        if (mergedTable(copy.table)) {
            QStringList values;
            // Only the first primary-key column is loaded. copyRow compares it with the joined key
            // parts, which are equal only for a one-column key.
            if (!storage::queries::columnValues(m_db, copy.table, s.def->primaryKey.value(0), values, error))
                return fail(error);
            copy.current = QSet<QString>(values.cbegin(), values.cend());
        }
        // A table that breaks halfway is left out whole: its rows go back to this point.
        if (!storage::queries::savepoint(m_db, m_tableMark, error))
            return fail(error);
        copy.writer.emplace(m_db, copy.table, copy.columns);
        QList<ParadoxReader::Record> batch;
        // Cancellation is checked before each batch. A read error leaves the table out and breaks
        // the loop, so closeTable undoes the table's rows back to the savepoint. An empty batch
        // means the end of the table.
        for (;;) {
            if (stop())
                return cancel();
            if (!reader.next(batch, error)) {
                if (reader.stopped())
                    return cancel();
                leaveOut(tr, error);
                break;
            }
            if (batch.isEmpty())
                break;
            for (const ParadoxReader::Record& rec : std::as_const(batch))
                if (!copyRow(copy, rec))
                    return false;
            m_job.progress(
                m_done, m_total,
                QStringLiteral("%1: %2 de %3").arg(copy.table).arg(copy.row).arg(reader.recordCount()));
        }
        return closeTable(copy);
    }

    // Each current column to the old field it comes from. False, the table left out, when a part
    // of the key is missing.
    bool matchColumns(const QList<ParadoxTable::Field>& fields, TableCopy& copy)
    {
        // Old field names are matched to current columns without regard to case.
        QHash<QString, int> byName;
        for (int i = 0; i < fields.size(); ++i)
            byName.insert(fields.at(i).name.toLower(), i);
        QSet<QString> used;
        QString keyProblem;
        const storage::TableDef& def = *copy.source.def;
        for (const storage::ColumnDef& c : def.columns) {
            // The trail's entries are numbered anew after the entries already there.
            if (copy.isTrail && c.name == QLatin1String("ID")) {
                used.insert(c.name.toLower());
                continue;
            }
            Target t;
            t.name = c.name;
            t.kind = kindOf(copy.table, c, t.width);
            // An AutoInc column counts as a key even when it is not in the primary key, so a null
            // in it is refused.
            t.key = def.primaryKey.contains(c.name) || t.kind == Kind::AutoInc;
            t.source = byName.value(c.name.toLower(), -1);
            if (t.source >= 0) {
                t.sourceType = fields.at(t.source).type;
                used.insert(c.name.toLower());
            } else if (t.key) {
                keyProblem = QStringLiteral("%1: le falta la columna %2, parte de la clave")
                                 .arg(copy.source.path, c.name);
            } else {
                copy.result.completed << c.name;
            }
            copy.targets.append(t);
        }
        // Old fields with no current column are listed as ignored in the report.
        for (const auto& f : fields)
            if (!used.contains(f.name.toLower()))
                copy.result.ignored << f.name;
        if (!keyProblem.isEmpty()) {
            leaveOut(copy.result, keyProblem);
            return false;
        }
        for (const Target& t : std::as_const(copy.targets))
            copy.columns << t.name;
        return true;
    }

    // False when the run ends.
    bool copyRow(TableCopy& copy, const ParadoxReader::Record& rec)
    {
        M::TableResult& tr = copy.result;
        // The counters go up before conversion, so read counts every record, refused or not.
        ++copy.row;
        ++m_done;
        ++tr.read;
        QVariantList row;
        QStringList keyParts;
        QVariantHash entry;
        switch (convertRow(copy, rec, row, keyParts, entry)) {
        case Conversion::Failed:
            return false;
        case Conversion::Refused:
            ++tr.refused;
            noteRowLeftOut(copy.table);
            return true;
        case Conversion::Converted:
            break;
        }
        // Trail entries that m_trail does not report as new are counted as kept, not written.
        if (copy.isTrail && !m_trail.isNew(entry)) {
            ++tr.kept;
            return true;
        }
        // Tables with no key columns skip both the merge check and the duplicate check.
        if (!keyParts.isEmpty()) {
            // In Users and Func, a key the current installation already has keeps the current row,
            // because the person running the migration uses one of those accounts.
            if (mergedTable(copy.table) && copy.current.contains(keyParts.join(QChar(0x1f)))) {
                ++tr.kept;
                return true;
            }
            bool repeated = false;
            if (!checkRepeated(copy, row, keyParts, repeated))
                return false;
            if (repeated)
                return true;
        }
        // While not writing, rows still go through conversion and the duplicate check so every
        // problem reaches the report, but nothing is added.
        if (!writing())
            return true;
        QString error;
        if (!copy.writer->add(row, error))
            return fail(QStringLiteral("%1: %2").arg(copy.table, error));
        ++tr.written;
        return true;
    }

    // The old row in the current columns' form, with its key and, for the trail, its entry.
    Conversion convertRow(TableCopy& copy, const ParadoxReader::Record& rec, QVariantList& row,
                          QStringList& keyParts, QVariantHash& entry)
    {
        const bool users = copy.table == QLatin1String("Users");
        row.reserve(copy.targets.size());
        for (const Target& t : std::as_const(copy.targets)) {
            // A column the old table lacks gets a null input and no read problem.
            const QVariant in = t.source >= 0 ? rec.values.value(t.source) : QVariant();
            QVariant out;
            QString reason = t.source >= 0 ? rec.problems.value(t.source) : QString();
            // A read problem in a picture or memo empties just that value, and only the first five
            // per table get a note. Any other problem, or a failed conversion, refuses the whole
            // row at the first bad column, so one row yields at most one refusal.
            if (!reason.isEmpty() && (t.kind == Kind::Picture || t.kind == Kind::Memo)) {
                // A lost picture or memo costs the value, not the employee.
                ++copy.result.lostValues;
                if (copy.lostShown++ < 5)
                    m_result.notes << QStringLiteral("%1, renglón %2, %3: %4 (queda vacío)")
                                          .arg(copy.table)
                                          .arg(copy.row)
                                          .arg(t.name, reason);
            } else if (!reason.isEmpty() || !convert(in, t, out, reason)) {
                refuse({copy.table, copy.row, t.name, shown(in, t.sourceType), reason});
                return Conversion::Refused;
            }
            if (users && t.name == QLatin1String("UName"))
                out = out.toString().toLower(); // names are kept in lower case
            if (users && t.name == QLatin1String("UPass") && !out.isNull()) {
                // An empty result from storedPassword is taken as a failure of the whole run, not
                // as a refused row.
                out = storage::installationdata::storedPassword(out.toString());
                if (out.toString().isEmpty()) {
                    fail(QStringLiteral("No fue posible proteger las contraseñas de los usuarios."));
                    return Conversion::Failed;
                }
            }
            // The key parts are strings in column order; they feed keyHash and the merged-key
            // lookup.
            if (t.key)
                keyParts << out.toString();
            if (copy.isTrail)
                entry.insert(t.name, out);
            row.append(out);
        }
        return Conversion::Converted;
    }

    // Whether the row's key came before in this table; a repeated one is refused. False when the
    // run ends.
    bool checkRepeated(TableCopy& copy, const QVariantList& row, const QStringList& keyParts, bool& repeated)
    {
        const storage::TableDef& def = *copy.source.def;
        const quint64 h = keyHash(keyParts);
        const auto seen = copy.firstRow.constFind(h);
        repeated = seen != copy.firstRow.cend();
        if (repeated && writing()) {
            // The fingerprint was seen: the database tells whether the key was.
            QString error;
            if (!copy.writer->flush(error))
                return fail(QStringLiteral("%1: %2").arg(copy.table, error));
            if (!storage::queries::keyExists(m_db, copy.table,
                                             def.primaryKey.isEmpty() ? QStringList{QStringLiteral("ID")}
                                                                      : def.primaryKey,
                                             row, copy.columns, repeated, error))
                return fail(error);
        }
        if (repeated) {
            ++copy.result.refused;
            refuse(
                {copy.table, copy.row,
                 def.primaryKey.isEmpty() ? QStringLiteral("ID") : def.primaryKey.join(QStringLiteral(", ")),
                 keyParts.join(QStringLiteral(" ")),
                 QStringLiteral("clave repetida (la tiene también el renglón %1)").arg(*seen)});
            noteRowLeftOut(copy.table);
            return true;
        }
        // Only the first row of each fingerprint is stored, so repeats point to that first row.
        copy.firstRow.insert(h, copy.row);
        return true;
    }

    // The table's rows kept, or all of them taken back when it was left out.
    bool closeTable(TableCopy& copy)
    {
        M::TableResult& tr = copy.result;
        QString error;
        // A table left out during reading has its rows undone back to the savepoint, and the
        // savepoint is then released.
        if (tr.leftOut) {
            tr.written = 0;
            if (!storage::queries::rollbackToSavepoint(m_db, m_tableMark, error) ||
                !storage::queries::releaseSavepoint(m_db, m_tableMark, error))
                return fail(error);
            return true;
        }
        // The last partial batch is written before the savepoint is released.
        if (writing() && !copy.writer->flush(error))
            return fail(QStringLiteral("%1: %2").arg(copy.table, error));
        if (!storage::queries::releaseSavepoint(m_db, m_tableMark, error))
            return fail(error);
        // Sums up the lost values beyond the five notes: 8 lost values give 5 notes plus "3
        // valores más".
        if (tr.lostValues > 5)
            m_result.notes << QStringLiteral("%1: %2 valores más no se pudieron leer (quedan vacíos)")
                                  .arg(copy.table)
                                  .arg(tr.lostValues - 5);
        return true;
    }

    // A table left out partly (rows refused) or whole would leave employees pointing at nothing.
    bool keepReferencesWhole()
    {
        // Without skipErrors, any left-out row has already stopped the run, so nothing was written
        // and there is nothing to clear.
        if (!m_options.skipErrors || m_leftRows.isEmpty())
            return true;
        QString error;
        for (const Reference& ref : kReferences) {
            const QString target = QString::fromLatin1(ref.table);
            if (!m_leftRows.contains(target))
                continue;
            QStringList cards;
            // Clears the Emplea column wherever it names a row the target table lacks, and returns
            // the cards affected. The note shows at most ten: with 12 cards, it lists 10 and then
            // ", …".
            if (!storage::queries::clearDanglingReferences(
                    m_db, QStringLiteral("Emplea"), QString::fromLatin1(ref.column), target, cards, error))
                return fail(error);
            if (!cards.isEmpty())
                m_result.notes << QStringLiteral(
                                      "Emplea: %1 empleados (tarjetas %2%3) tenían un %4 que se dejó fuera; "
                                      "su columna %5 queda vacía")
                                      .arg(cards.size())
                                      .arg(cards.mid(0, 10).join(QStringLiteral(", ")),
                                           cards.size() > 10 ? QStringLiteral(", …") : QString(),
                                           QString::fromLatin1(ref.what), QString::fromLatin1(ref.column));
        }
        return true;
    }

    bool finish()
    {
        QString error;
        // The numbering and the dashboard summary are brought up to date inside the same
        // transaction, before the commit.
        if (!storage::installationdata::followNumbering(m_db, error))
            return fail(error);
        // The dashboard's summary follows the migrated days.
        if (!storage::DaySummary::rebuild(m_db, error))
            return fail(error);
        // The run itself goes into the trail: who, from where, and what it wrote.
        storage::audit::Fields details{
            {QStringLiteral("Origen"), QDir::toNativeSeparators(m_dir.absolutePath())},
            {QStringLiteral("Reemplazo"), m_options.replace}};
        // Each table found in the folder adds its written count to the audit details; absent
        // tables add nothing.
        for (const M::TableResult& tr : std::as_const(m_result.tables))
            if (!tr.absent)
                details.append({tr.table, tr.written});
        if (!storage::audit::record(m_db,
                                    storage::audit::run(storage::audit::Action::Importacion,
                                                        QStringLiteral("Migración"), details),
                                    error))
            return fail(error);
        // Committed last, so the migrated rows and the audit entry of the run are stored together.
        if (!m_tx->commit(&error))
            return fail(error);
        return true;
    }

    // Refers to the owning LegacyMigration's options, which outlive the run.
    const M::Options& m_options;
    core::JobContext& m_job;
    const QDir m_dir;
    M::Result m_result;
    std::vector<Source> m_sources;
    QSqlDatabase m_db;
    // Empty until begin; cancel and the rollback in copyTables dereference it, and both run only
    // after begin succeeded.
    std::optional<storage::Transaction> m_tx;
    storage::installationdata::TrailMerge m_trail;
    // Filled by leaveOut for any table and by noteRowLeftOut for Horario and Dep;
    // keepReferencesWhole reads it.
    QHash<QString, bool> m_leftRows; // tables some of whose rows stayed out
    qint64 m_total = 0;              // records of every table, as the headers say
    qint64 m_done = 0;
    bool m_cancelled = false;
    // One name for every table, since only one table's savepoint is open at a time.
    const QString m_tableMark = QStringLiteral("tabla"); // the savepoint of the table being copied
};

} // namespace

LegacyMigration::LegacyMigration(Options options, core::Prompter& prompter)
    : m_options(std::move(options)), m_prompter(prompter)
{
}

// Follows the schema's order, which sets both the order in which tables are copied and the order
// of the report lines.
QStringList LegacyMigration::expectedTables()
{
    QStringList out;
    for (const storage::TableDef& def : storage::Schema::tables())
        if (def.name != QLatin1String("Config")) // another engine's; see configurationNote()
            out << def.name;
    return out;
}

// Opens its own connection, and sets error only when a pointer is given. On failure it returns
// false with holds left false.
bool LegacyMigration::currentHoldsData(bool& holds, QString* error)
{
    holds = false;
    QString err;
    QSqlDatabase db = storage::Database::connection(&err);
    if (!db.isOpen()) {
        if (error)
            *error = err;
        return false;
    }
    // Accounts and clock functions are merged, not replaced: they do not count.
    QString table;
    if (!storage::installationdata::holdsData(db, false, holds, table, err)) {
        if (error)
            *error = err;
        return false;
    }
    return true;
}

LegacyMigration::Result LegacyMigration::run(core::JobContext& job)
{
    // Each call builds a new MigrationRun, so no state carries over from one run to the next.
    return MigrationRun(m_options, job).run();
}

// Fixed text that report adds only after a completed migration.
QString LegacyMigration::configurationNote()
{
    return QStringLiteral(
        "La tabla de configuración de la instalación anterior (Config) es de otro formato y no se leyó. "
        "Revise en Opciones: los nombres de los campos adicionales de los empleados (EmpFldName1 a "
        "EmpFldName5), las fotografías de los empleados (EmpPicture), el nombre de la organización en los "
        "reportes (ShowRegName) y la integración con NomiPaq (UseNomipaq, NomiInc, NomiFal); el asistente de "
        "reportes vuelve a recordar sus opciones desde el primer uso.");
}

// Writes one line per table found, with its completed and ignored columns, then the absent tables,
// the notes and the kept refusals. Stop reasons return early; otherwise the outcome closes the
// list. The written total sums only tables that were not left out.
QStringList LegacyMigration::report(const Result& result)
{
    QStringList out;
    qint64 written = 0;
    QStringList absent;
    for (const TableResult& t : result.tables) {
        if (t.absent) {
            absent << t.table;
            continue;
        }
        if (t.leftOut) {
            out << QStringLiteral("%1: no se leyó (%2 leídos, 0 escritos)").arg(t.table).arg(t.read);
            continue;
        }
        QString line = QStringLiteral("%1: %2 leídos, %3 escritos, %4 rechazados")
                           .arg(t.table)
                           .arg(t.read)
                           .arg(t.written)
                           .arg(t.refused);
        if (t.kept > 0)
            line += QStringLiteral(", %1 ya existían y se conservan los actuales").arg(t.kept);
        if (t.lostValues > 0)
            line += QStringLiteral(", %1 imágenes o memos ilegibles quedan vacíos").arg(t.lostValues);
        out << line;
        if (!t.completed.isEmpty())
            out << QStringLiteral("  columnas que la tabla anterior no tenía (quedan vacías): %1")
                       .arg(t.completed.join(QStringLiteral(", ")));
        if (!t.ignored.isEmpty())
            out << QStringLiteral("  columnas de la tabla anterior sin lugar en la actual: %1")
                       .arg(t.ignored.join(QStringLiteral(", ")));
        written += t.written;
    }
    if (!absent.isEmpty())
        out << QStringLiteral("No están en la carpeta (quedan vacías): %1")
                   .arg(absent.join(QStringLiteral(", ")));
    if (!result.notes.isEmpty()) {
        out << QStringLiteral("Avisos:");
        for (const QString& n : result.notes)
            out << QStringLiteral("  ") + n;
    }
    if (!result.refusals.isEmpty()) {
        // A completed run with refusals means they were skipped, hence the different heading.
        out << (result.outcome == core::RunOutcome::Completed ? QStringLiteral("Se dejó fuera:")
                                                              : QStringLiteral("No se pueden migrar:"));
        for (const Refusal& r : result.refusals) {
            if (r.row == 0)
                out << QStringLiteral("  %1, toda la tabla: %2").arg(r.table, r.reason);
            else
                out << QStringLiteral("  %1, renglón %2, %3 = '%4': %5")
                           .arg(r.table)
                           .arg(r.row)
                           .arg(r.column, r.value, r.reason);
        }
        // Counts what refuse did not keep: 250 refusals with 100 kept add "… y 150 problemas más".
        if (result.refusalCount > result.refusals.size())
            out << QStringLiteral("  … y %1 problemas más.")
                       .arg(result.refusalCount - result.refusals.size());
    }
    // Both stops also carry a Failed outcome; returning here keeps the empty error from printing
    // as an "Error:" line.
    if (result.stop == Stop::RowsRefused) {
        out << QStringLiteral("La migración se detuvo sin escribir nada: hay %1 problemas. Corríjalos en la "
                              "instalación anterior o migre dejando fuera lo rechazado.")
                   .arg(result.refusalCount);
        return out;
    }
    if (result.stop == Stop::HoldsData) {
        out << QStringLiteral("La base de datos actual ya tiene datos; la migración los reemplazaría. No se "
                              "escribió nada.");
        return out;
    }
    switch (result.outcome) {
    case core::RunOutcome::Completed:
        out << QStringLiteral("Migración terminada: %1 renglones escritos.").arg(written);
        out << configurationNote();
        break;
    case core::RunOutcome::Cancelled:
        out << QStringLiteral("Migración cancelada; no se escribió nada.");
        break;
    case core::RunOutcome::Failed:
        out << QStringLiteral("Error: ") + result.error;
        break;
    }
    return out;
}

} // namespace marcora::import
