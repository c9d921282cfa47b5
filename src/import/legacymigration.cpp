#include "legacymigration.h"

#include "paradoxtable.h"

#include "storage/database.h"
#include "storage/dbaccess.h"
#include "storage/dialect.h"
#include "storage/passwordhash.h"
#include "storage/queries/migrationqueries.h"
#include "storage/schema.h"

#include <QDateTime>
#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

namespace marcora::import {

namespace {

using storage::Dialect;

// Tables whose rows make an installation "hold data"; a replacing run empties them first.
const QStringList& dataTables()
{
    static const QStringList t = {QStringLiteral("Empresa"), QStringLiteral("Dep"),
                                  QStringLiteral("Emplea"),  QStringLiteral("Horario"),
                                  QStringLiteral("Inhabil"), QStringLiteral("Permiso"),
                                  QStringLiteral("Event"),   QStringLiteral("Proceso"),
                                  QStringLiteral("Puntual"), QStringLiteral("Bitacora")};
    return t;
}

// Accounts and function names the current installation already has take precedence: the person
// running the migration is logged in with one of them.
bool mergedTable(const QString& table)
{
    return table == QLatin1String("Users") || table == QLatin1String("Func");
}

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
    static const char16_t high[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = quint8(c);
        out.append(b >= 0x80 && b < 0xA0 ? QChar(high[b - 0x80]) : QChar(b));
    }
    return out;
}

enum class Kind { Text, Card, Integer, AutoInc, Boolean, Date, Time, Float, Memo, Picture };

struct Target
{
    QString name;
    Kind kind = Kind::Text;
    int width = 0;
    bool key = false;
    int source = -1; // field of the old table; -1 when it lacks the column
    int sourceType = 0;
};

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
    switch (raw.typeId()) {
    case QMetaType::QByteArray:
        if (fieldType == ParadoxTable::Alpha || fieldType == ParadoxTable::Memo ||
            fieldType == ParadoxTable::FmtMemo)
            return fromWindows1252(raw.toByteArray()).left(60);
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
        return QString::number(raw.toDouble(), 'g', 15);
    default:
        return raw.toString();
    }
}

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
    out = QVariant();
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
        if (!wholeNumber(raw, n) || n < 0 || n > 999999999999999LL) {
            reason = QStringLiteral("no es un número de tarjeta (hasta 15 dígitos)");
            return false;
        }
        out = Dialect::cardKey(n);
        return true;
    }
    case Kind::Integer:
    case Kind::AutoInc: {
        qint64 n = 0;
        if (!wholeNumber(raw, n) || n < INT32_MIN || n > INT32_MAX) {
            reason = QStringLiteral("no es un número entero");
            return false;
        }
        out = int(n);
        return true;
    }
    case Kind::Boolean: {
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
            if (s.isEmpty())
                return true;
        }
        reason = QStringLiteral("no es un valor lógico");
        return false;
    }
    case Kind::Date: {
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
        if (!d.isValid() || d.year() < 1) {
            reason = QStringLiteral("no es una fecha válida");
            return false;
        }
        out = Dialect::date(d);
        return true;
    }
    case Kind::Time: {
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
    case Kind::Memo:
        out = textOf(raw);
        return true;
    case Kind::Picture:
        if (raw.typeId() != QMetaType::QByteArray) {
            reason = QStringLiteral("no es una imagen");
            return false;
        }
        out = raw.toByteArray();
        return true;
    }
    return true;
}

struct Source
{
    const storage::TableDef* def = nullptr;
    QString path;
    QString memoPath;
    std::unique_ptr<ParadoxTable> table;
    QList<Target> targets;
    QString problem; // the table cannot be read
};

} // namespace

LegacyMigration::LegacyMigration(Options options, core::Prompter& prompter)
    : m_options(std::move(options)), m_prompter(prompter)
{
}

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
    for (const QString& t : dataTables()) {
        // A work table filled and emptied by reports, and the audit trail that every login writes to.
        if (t == QLatin1String("Puntual") || t == QLatin1String("Bitacora"))
            continue;
        bool has = false;
        if (!storage::queries::tableHasRows(db, t, has, err)) {
            if (error)
                *error = err;
            return false;
        }
        if (has) {
            holds = true;
            return true;
        }
    }
    return true;
}

LegacyMigration::Result LegacyMigration::run(core::JobContext& job)
{
    Result result;
    auto failed = [&](const QString& error) {
        result.outcome = Outcome::Failed;
        result.error = error;
        return result;
    };

    const QDir dir(m_options.folder);
    if (m_options.folder.isEmpty() || !dir.exists())
        return failed(QStringLiteral("La carpeta %1 no existe.").arg(m_options.folder));
    // Table files are found without regard to case: old installations were made on Windows.
    QHash<QString, QString> files;
    for (const QFileInfo& fi : dir.entryInfoList(QDir::Files))
        files.insert(fi.fileName().toLower(), fi.absoluteFilePath());

    std::vector<Source> sources;
    for (const storage::TableDef& def : storage::Schema::tables()) {
        if (def.name == QLatin1String("Config"))
            continue; // the old one belongs to another engine; see configurationNote()
        const QString path = files.value(def.name.toLower() + QStringLiteral(".db"));
        if (path.isEmpty())
            continue;
        Source s;
        s.def = &def;
        s.path = path;
        s.memoPath = files.value(def.name.toLower() + QStringLiteral(".mb"));
        sources.push_back(std::move(s));
    }
    if (sources.empty())
        return failed(QStringLiteral("La carpeta %1 no contiene tablas de una instalación anterior.")
                          .arg(QDir::toNativeSeparators(dir.absolutePath())));

    QString error;
    bool holds = false;
    if (!currentHoldsData(holds, &error))
        return failed(error);
    if (holds && !m_options.replace) {
        result.outcome = Outcome::HoldsData;
        return result;
    }

    // Open every table and match its columns before anything is written.
    qint64 total = 0;
    for (Source& s : sources) {
        TableResult tr;
        tr.table = s.def->name;
        tr.file = s.path;
        s.table = std::make_unique<ParadoxTable>();
        QString why;
        if (!s.table->open(s.path, QString(), &why)) {
            s.problem = why;
        } else if (!s.table->passwordMatches(m_options.tablePassword)) {
            s.problem =
                QStringLiteral("%1: la tabla está protegida con una contraseña distinta de la del valor "
                               "TablePassword de la configuración")
                    .arg(s.path);
        } else if (s.table->hasMemoFields() && s.memoPath.isEmpty()) {
            s.problem = QStringLiteral("%1: falta su archivo de memos (%2.mb)").arg(s.path, s.def->name);
        } else if (s.table->hasMemoFields()) {
            // Reopened with its memo file, now that the table's header has been found sound.
            s.table = std::make_unique<ParadoxTable>();
            if (!s.table->open(s.path, s.memoPath, &why))
                s.problem = why;
        }
        if (s.problem.isEmpty()) {
            QHash<QString, int> byName;
            const auto& fields = s.table->fields();
            for (int i = 0; i < fields.size(); ++i)
                byName.insert(fields.at(i).name.toLower(), i);
            QSet<QString> used;
            for (const storage::ColumnDef& c : s.def->columns) {
                Target t;
                t.name = c.name;
                t.kind = kindOf(s.def->name, c, t.width);
                t.key = s.def->primaryKey.contains(c.name) || t.kind == Kind::AutoInc;
                t.source = byName.value(c.name.toLower(), -1);
                if (t.source >= 0) {
                    t.sourceType = fields.at(t.source).type;
                    used.insert(c.name.toLower());
                } else if (t.key) {
                    s.problem =
                        QStringLiteral("%1: le falta la columna %2, parte de la clave").arg(s.path, c.name);
                } else {
                    tr.completed << c.name;
                }
                s.targets.append(t);
            }
            for (const auto& f : fields)
                if (!used.contains(f.name.toLower()))
                    tr.ignored << f.name;
            total += s.table->recordCount();
        }
        if (!s.problem.isEmpty()) {
            tr.leftOut = true;
            result.refusals.append({s.def->name, 0, QString(), QString(), s.problem});
        }
        result.tables.append(tr);
    }

    QSqlDatabase db = storage::Database::connection(&error);
    if (!db.isOpen())
        return failed(error);
    storage::Transaction tx(db);
    if (!tx.ok())
        return failed(tx.error());
    if (m_options.replace) {
        for (const QString& t : dataTables())
            if (!storage::queries::emptyTable(db, t, error))
                return failed(error);
    }

    // Rows are written only while nothing has been refused, or when refusals are to be skipped;
    // otherwise reading goes on so that the report lists every problem at once.
    auto writing = [&] { return m_options.skipErrors || result.refusals.isEmpty(); };
    qint64 done = 0;
    const QString cancelQuestion =
        QStringLiteral("¿Desea cancelar la migración?\r\nNo se escribirá ningún dato en la base de datos.");
    for (size_t si = 0; si < sources.size(); ++si) {
        Source& s = sources[si];
        TableResult& tr = result.tables[qsizetype(si)];
        if (!s.problem.isEmpty())
            continue;
        const QString table = s.def->name;
        QStringList columns;
        for (const Target& t : s.targets)
            columns << t.name;

        QSet<QString> keys;
        QHash<QString, int> firstRow;
        if (mergedTable(table)) {
            QStringList current;
            if (!storage::queries::columnValues(db, table, s.def->primaryKey.value(0), current, error))
                return failed(error);
            for (const QString& k : std::as_const(current))
                keys.insert(QStringLiteral("cur\x1f") + k);
        }

        // A table is read whole before its first row is written, so that a table that breaks
        // halfway is left out entirely.
        QList<QVariantList> rows;
        const int count = s.table->recordCount();
        rows.reserve(count);
        QVariantList raw;
        QStringList rawProblems;
        QList<Refusal> tableRefusals;
        QString readError;
        for (int r = 0; r < count; ++r) {
            if ((r & 511) == 0) {
                job.progress(done, total, QStringLiteral("%1: %2 de %3").arg(table).arg(r).arg(count));
                if (job.cancelConfirmed(cancelQuestion)) {
                    tx.rollback();
                    result.outcome = Outcome::Cancelled;
                    return result;
                }
            }
            ++done;
            if (!s.table->read(r, raw, rawProblems, &readError))
                break;
            ++tr.read;
            QVariantList row;
            row.reserve(s.targets.size());
            bool refused = false;
            QStringList keyParts;
            for (const Target& t : s.targets) {
                const QVariant in = t.source >= 0 ? raw.at(t.source) : QVariant();
                QVariant out;
                QString reason = t.source >= 0 ? rawProblems.at(t.source) : QString();
                if (!reason.isEmpty() || !convert(in, t, out, reason)) {
                    tableRefusals.append({table, r + 1, t.name, shown(in, t.sourceType), reason});
                    refused = true;
                    break;
                }
                if (table == QLatin1String("Users") && t.name == QLatin1String("UName"))
                    out = out.toString().toLower(); // names are kept in lower case
                if (table == QLatin1String("Users") && t.name == QLatin1String("UPass") && !out.isNull() &&
                    !storage::PasswordHash::isHash(out.toString())) {
                    const QString hashed = storage::PasswordHash::hash(out.toString());
                    if (hashed.isEmpty())
                        return failed(
                            QStringLiteral("No fue posible proteger las contraseñas de los usuarios."));
                    out = hashed;
                }
                if (t.key)
                    keyParts << out.toString();
                row.append(out);
            }
            if (refused)
                continue;
            if (!keyParts.isEmpty()) {
                const QString key = keyParts.join(QChar(0x1f));
                if (mergedTable(table) && keys.contains(QStringLiteral("cur\x1f") + key)) {
                    ++tr.kept;
                    continue;
                }
                if (keys.contains(key)) {
                    tableRefusals.append({table, r + 1, s.def->primaryKey.join(QStringLiteral(", ")),
                                          keyParts.join(QStringLiteral(" ")),
                                          QStringLiteral("clave repetida (la tiene también el renglón %1)")
                                              .arg(firstRow.value(key))});
                    continue;
                }
                keys.insert(key);
                firstRow.insert(key, r + 1);
            }
            rows.append(row);
        }
        if (!readError.isEmpty()) {
            tr.leftOut = true;
            result.refusals.append({table, 0, QString(), QString(), readError});
            continue;
        }
        tr.refused = tableRefusals.size();
        result.refusals += tableRefusals;
        if (!writing())
            continue;
        job.progress(done, total, QStringLiteral("%1: escribiendo %2 renglones").arg(table).arg(rows.size()));
        storage::queries::BatchInserter writer(db, table, columns);
        for (const QVariantList& row : rows) {
            if (!writer.add(row, error))
                return failed(QStringLiteral("%1: %2").arg(table, error));
        }
        if (!writer.flush(error))
            return failed(QStringLiteral("%1: %2").arg(table, error));
        tr.written = rows.size();
        if (!storage::queries::followNumbering(db, table, error))
            return failed(error);
    }
    job.progress(total, total, QString());

    if (!writing()) {
        tx.rollback();
        for (TableResult& tr : result.tables)
            tr.written = 0;
        result.outcome = Outcome::Stopped;
        return result;
    }
    if (!tx.commit(&error))
        return failed(error);
    result.outcome = Outcome::Completed;
    return result;
}

QString LegacyMigration::configurationNote()
{
    return QStringLiteral(
        "La tabla de configuración de la instalación anterior (Config) es de otro formato y no se leyó. "
        "Revise en Opciones: los nombres de los campos adicionales de los empleados (EmpFldName1 a "
        "EmpFldName5), las fotografías de los empleados (EmpPicture), el nombre de la organización en los "
        "reportes (ShowRegName) y la integración con NomiPaq (UseNomipaq, NomiInc, NomiFal); el asistente de "
        "reportes vuelve a recordar sus opciones desde el primer uso.");
}

QStringList LegacyMigration::report(const Result& result)
{
    QStringList out;
    qint64 written = 0;
    for (const TableResult& t : result.tables) {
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
        out << line;
        if (!t.completed.isEmpty())
            out << QStringLiteral("  columnas que la tabla anterior no tenía (quedan vacías): %1")
                       .arg(t.completed.join(QStringLiteral(", ")));
        if (!t.ignored.isEmpty())
            out << QStringLiteral("  columnas de la tabla anterior sin lugar en la actual: %1")
                       .arg(t.ignored.join(QStringLiteral(", ")));
        written += t.written;
    }
    if (!result.refusals.isEmpty()) {
        out << (result.outcome == Outcome::Completed ? QStringLiteral("Se dejó fuera:")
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
    }
    switch (result.outcome) {
    case Outcome::Completed:
        out << QStringLiteral("Migración terminada: %1 renglones escritos.").arg(written);
        out << configurationNote();
        break;
    case Outcome::Stopped:
        out << QStringLiteral("La migración se detuvo sin escribir nada: hay %1 problemas. Corríjalos en la "
                              "instalación anterior o migre dejando fuera lo rechazado.")
                   .arg(result.refusals.size());
        break;
    case Outcome::HoldsData:
        out << QStringLiteral("La base de datos actual ya tiene datos; la migración los reemplazaría. No se "
                              "escribió nada.");
        break;
    case Outcome::Cancelled:
        out << QStringLiteral("Migración cancelada; no se escribió nada.");
        break;
    case Outcome::Failed:
        out << QStringLiteral("Error: ") + result.error;
        break;
    }
    return out;
}

} // namespace marcora::import
