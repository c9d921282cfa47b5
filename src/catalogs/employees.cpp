/*
 * Implements one division's employee catalog over the Emplea table: converting between storage
 * rows and Employee, display texts, the editor's lists and checks, saving and deleting. The editor
 * calls validate first, which trims the texts and checks them, and then save, which turns the
 * typed card into the stored key, checks that key across every division and writes inside a
 * transaction with an audit record before and after. List reads go through readRows with the
 * shared prompter, while read and save show a single "Error: " message themselves. remove asks
 * first, then repeats its transaction through DbAccess::withRetry.
 */
#include "employees.h"

#include "catalognames.h"

#include "core/cardnumbers.h"
#include "storage/audit.h"
#include "storage/database.h"
#include "storage/dbaccess.h"
#include "storage/tables/dep.h"
#include "storage/tables/emplea.h"
#include "storage/tables/horario.h"
#include "tableaccess.h"

#include <QStringList>
#include <QVariant>

namespace marcora::catalogs {

using storage::Database;
using storage::DbAccess;
using storage::Dialect;
namespace tables = storage::tables;

namespace {

// Copies every stored column; the display names (DepName, NormalName, ExtraName) stay empty, and
// only list fills them from the joined row.
Employee fromRow(const tables::EmpleaRow& r)
{
    Employee e;
    e.ID = r.id;
    e.Emp = r.emp;
    e.ID2 = r.id2;
    e.Name = r.name;
    e.Pat = r.pat;
    e.Mat = r.mat;
    e.Full = r.full;
    e.DepID = r.depId;
    e.Normal = r.normal;
    e.Extra = r.extra;
    e.PrivEnt = r.privEnt;
    e.PrivSal = r.privSal;
    e.PrivCheck = r.privCheck;
    e.PrivRepon = r.privRepon;
    e.Add = r.add;
    e.Picture = r.picture;
    return e;
}

// The display-only names are not carried over; save then overwrites id with the parsed key,
// because e.ID is empty while adding.
tables::EmpleaRow toRow(const Employee& e)
{
    tables::EmpleaRow r;
    r.id = e.ID;
    r.emp = e.Emp;
    r.id2 = e.ID2;
    r.name = e.Name;
    r.pat = e.Pat;
    r.mat = e.Mat;
    r.full = e.Full;
    r.depId = e.DepID;
    r.normal = e.Normal;
    r.extra = e.Extra;
    r.privEnt = e.PrivEnt;
    r.privSal = e.PrivSal;
    r.privCheck = e.PrivCheck;
    r.privRepon = e.PrivRepon;
    r.add = e.Add;
    r.picture = e.Picture;
    return r;
}

// An empty text returns false, so a blank card is refused. Only ASCII 0-9 pass, so "+12", "-5" and
// "1 2" all fail.
bool allDigits(const QString& s)
{
    if (s.isEmpty())
        return false;
    for (const QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

} // namespace

// Words are joined in a fixed order with '/': ent and check give "Entrar/Asistir", and no
// privileges give an empty text.
QString Employees::privilegesText(bool ent, bool sal, bool check, bool repon)
{
    QStringList words;
    if (ent)
        words << QStringLiteral("Entrar");
    if (sal)
        words << QStringLiteral("Salir");
    if (check)
        words << QStringLiteral("Asistir");
    if (repon)
        words << QStringLiteral("Reponer");
    return words.join(QLatin1Char('/'));
}

QString Employees::cardText(const QString& stored) const
{
    return core::FormatCardNumber(stored, m_settings);
}

QString Employees::payrollText(const QString& stored) const
{
    return core::FormatPayrollNumber(stored, m_settings);
}

std::optional<QString> Employees::parseCard(const QString& typed, bool* zero)
{
    // The flag is reset on every call, so a caller that reuses one flag for several calls reads
    // only the latest result.
    if (zero)
        *zero = false;
    const QString t = typed.trimmed();
    // Digits only: a sign would otherwise land inside the zero padding of the stored key, and
    // keys longer than 15 digits would not keep text order equal to number order.
    if (!allDigits(t))
        return std::nullopt;
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    // The bound is 15 nines. "1234567890123456" (16 digits) is above it, and a longer run of
    // digits makes toLongLong report failure, so both are refused.
    if (!ok || n > 999999999999999LL)
        return std::nullopt;
    // "0" and "000" are refused like bad text but set `zero`, so callers can show the "valor
    // válido" message instead of the numeric one.
    if (n == 0) {
        if (zero)
            *zero = true;
        return std::nullopt;
    }
    return core::cardKey(n);
}

bool Employees::list(QList<Employee>& out, const QString& fromKey, const QString& toKey)
{
    // The list is limited to m_division, and the empty default keys are passed on unchanged to
    // listEmpleados. Each entry also takes the department and schedule names that come back with
    // the row.
    return readRows<tables::EmpleaListed>(
        m_prompter, out,
        [&](QSqlDatabase& db, auto& rows, QString& error) {
            return tables::listEmpleados(db, m_division, fromKey, toKey, rows, error);
        },
        [](const tables::EmpleaListed& r) {
            Employee e = fromRow(r.row);
            e.DepName = r.depName;
            e.NormalName = r.normalName;
            e.ExtraName = r.extraName;
            return e;
        });
}

bool Employees::read(const QString& key, Employee& out)
{
    QString error;
    QSqlDatabase db = Database::connection(&error);
    if (db.isOpen()) {
        tables::EmpleaRow row;
        bool found = false;
        // The lookup is by card key alone, so it finds employees of any division. Not found
        // returns false with no message; only a connection or query error is shown.
        if (tables::findEmpleado(db, key, row, found, error)) {
            if (!found)
                return false;
            out = fromRow(row);
            return true;
        }
    }
    m_prompter.error(QStringLiteral("Error: ") + error);
    return false;
}

bool Employees::departments(QList<NamedId>& out)
{
    return readRows<tables::DepRow>(
        m_prompter, out,
        [&](QSqlDatabase& db, auto& rows, QString& error) {
            return tables::listDeps(db, m_division, rows, error);
        },
        [](const tables::DepRow& r) {
            return NamedId{r.id, r.name};
        });
}

bool Employees::schedules(int kinds, QList<NamedId>& out)
{
    // kinds travels as an int and is cast back to HorarioKinds; workingSchedules and
    // overtimeSchedules pass the Working and Overtime values.
    return readRows<tables::HorarioName>(
        m_prompter, out,
        [&](QSqlDatabase& db, auto& rows, QString& error) {
            return tables::listHorarioNames(db, m_division, tables::HorarioKinds(kinds), rows, error);
        },
        [](const tables::HorarioName& r) {
            return NamedId{r.id, r.name};
        });
}

bool Employees::workingSchedules(QList<NamedId>& out)
{
    return schedules(int(tables::HorarioKinds::Working), out);
}

bool Employees::overtimeSchedules(QList<NamedId>& out)
{
    return schedules(int(tables::HorarioKinds::Overtime), out);
}

bool Employees::validate(QString& cardTyped, Employee& e, Field& focus) const
{
    // The trimming writes back into the caller's objects, so save later works on the trimmed card,
    // names and payroll number.
    focus = Field::None;
    cardTyped = cardTyped.trimmed();
    e.ID2 = e.ID2.trimmed();
    e.Pat = e.Pat.trimmed();
    e.Mat = e.Mat.trimmed();
    e.Name = e.Name.trimmed();
    auto refuse = [&](const char* text, Field f) {
        m_prompter.warning(QString::fromUtf8(text));
        focus = f;
        return false;
    };
    // The order of these checks decides which message and focus win: with both card and name
    // blank, the card is reported.
    if (cardTyped.isEmpty())
        return refuse("Error: Suministre un número de tarjeta.", Field::Card);
    if (e.Name.isEmpty())
        return refuse("Error: Suministre el nombre del empleado.", Field::Name);
    if (hasControlChars(e.Name) || hasControlChars(e.Pat) || hasControlChars(e.Mat)) {
        m_prompter.warning(controlCharsMessage());
        focus = Field::Name;
        return false;
    }
    bool zero = false;
    // "0" gives the "valor válido" message, while "12a" or a 16-digit number gives "valor numérico
    // válido"; both focus the card.
    if (!parseCard(cardTyped, &zero)) {
        if (zero)
            return refuse("Error: Suministre un valor válido para el número de tarjeta.", Field::Card);
        return refuse("Error: Suministre un valor numérico válido para el número de tarjeta.", Field::Card);
    }
    if (e.ID2.isEmpty())
        return refuse("Error: Suministre un valor válido para el número de nómina.", Field::Payroll);
    // With numeric payroll numbers, "007" passes as 7, while "0" and "12b" are refused.
    if (m_settings.IDNNumeric) {
        bool ok = false;
        const qint64 n = e.ID2.toLongLong(&ok);
        if (!ok)
            return refuse("Error: Suministre un valor numérico válido para el número de nómina.",
                          Field::Payroll);
        if (n == 0)
            return refuse("Error: Suministre un valor válido para el número de nómina.", Field::Payroll);
    }
    // Normal is 0 while no working schedule is chosen, so an employee cannot be saved without one.
    if (e.Normal <= 0)
        return refuse("Error: Necesita seleccionar un horario hábil válido.", Field::Schedule);
    return true;
}

SaveOutcome<Employees::Field> Employees::save(Employee& e, bool addMode, const QString& cardTyped)
{
    QString key = e.ID;
    // In modify mode the stored e.ID is the key and cardTyped is ignored; a missing ID falls back
    // to parsing the typed card.
    if (addMode || key.isEmpty()) {
        const auto parsed = parseCard(cardTyped);
        if (!parsed) {
            m_prompter.warning(
                QStringLiteral("Error: Suministre un valor numérico válido para el número de tarjeta."));
            return SaveOutcome<Field>::refused(Field::Card);
        }
        key = *parsed;
    }
    QString error;
    QSqlDatabase db = Database::connection(&error);
    if (!db.isOpen()) {
        m_prompter.error(QStringLiteral("Error: ") + error);
        return SaveOutcome<Field>::failed();
    }
    // Card numbers are unique over every division.
    bool exists = false;
    // exists also picks update or insert below, so in modify mode a row that has disappeared is
    // inserted again under the same key.
    if (!tables::empleadoExists(db, key, exists, error)) {
        m_prompter.error(QStringLiteral("Error: ") + error);
        return SaveOutcome<Field>::failed();
    }
    if (addMode && exists) {
        m_prompter.warning(
            QStringLiteral("Error: Ya existe un empleado con el número de tarjeta seleccionado."));
        return SaveOutcome<Field>::refused(Field::Card);
    }

    // Built from the trimmed parts with single spaces, e.g. "Ana" "López" "Ruiz" gives "Ana López
    // Ruiz".
    e.Full = e.Name + QLatin1Char(' ') + e.Pat + QLatin1Char(' ') + e.Mat;
    // Emp always takes this catalog's division, whatever division the row was read from.
    e.Emp = m_division;
    // ID is not in the column list; the key reaches the statement through row.id.
    QStringList cols{QStringLiteral("Emp"),      QStringLiteral("ID2"),     QStringLiteral("DepID"),
                     QStringLiteral("Pat"),      QStringLiteral("Mat"),     QStringLiteral("Name"),
                     QStringLiteral("Full"),     QStringLiteral("Normal"),  QStringLiteral("Extra"),
                     QStringLiteral("PrivEnt"),  QStringLiteral("PrivSal"), QStringLiteral("PrivCheck"),
                     QStringLiteral("PrivRepon")};
    // Only the additional fields the editor shows are written; emptying one clears it.
    for (int i = 0; i < 5; ++i) {
        // An additional field whose configured label is blank is skipped, so its stored column is
        // left untouched.
        if (m_config.EmpFldName[size_t(i)].trimmed().isEmpty())
            continue;
        // Each shown field is trimmed and cut to kAddMax characters, so 60 typed characters keep
        // the first 50.
        e.Add[size_t(i)] = e.Add[size_t(i)].trimmed().left(kAddMax);
        cols << tables::empleaAddColumn(i);
    }
    // Without photographs switched on, a picture stored earlier is kept as it is.
    if (m_config.EmpPicture)
        cols << QStringLiteral("Picture");

    tables::EmpleaRow row = toRow(e);
    row.id = key;
    bool ok = false;
    {
        // The transaction lives only inside this block, so it has gone before any error message is
        // shown.
        storage::Transaction tx(db);
        if (!tx.ok()) {
            error = tx.error();
        } else {
            storage::audit::Change change(db, QStringLiteral("Emplea"), key);
            // The && chain records the row as it was, writes it, then records it again; the first
            // false stops the chain with `error` set, and commit runs only when all three
            // succeeded.
            ok = change.before(QStringLiteral("ID = ?"), {key}, error) &&
                 (exists ? tables::updateEmpleado(db, row, cols, error)
                         : tables::insertEmpleado(db, row, cols, error)) &&
                 change.after(key, QStringLiteral("ID = ?"), {key}, error);
            if (ok)
                ok = tx.commit(&error);
        }
    }
    if (!ok) {
        m_prompter.error(QStringLiteral("Error: ") + error);
        return SaveOutcome<Field>::failed();
    }
    // e.ID takes the key only after a successful commit, so a failed add still has an empty ID and
    // stays an add.
    e.ID = key;
    return SaveOutcome<Field>::saved();
}

RemoveOutcome Employees::remove(const Employee& e, const std::function<void(bool)>& busy)
{
    // The question shows the formatted card; Declined returns before any database work.
    if (!m_prompter.askYesNo(
            QStringLiteral("Al eliminar el empleado serán eliminados sus eventos de tarjeta, permisos y "
                           "datos analizados.\r\n\r\n¿Está usted seguro en eliminar el empleado ") +
            cardText(e.ID) + QStringLiteral("?")))
        return RemoveOutcome::Declined;
    // The lambda may run once per retry; busy(true) and busy(false) bracket every attempt,
    // including failed ones, because ok is returned only after busy(false).
    const bool removed = DbAccess::withRetry(m_prompter, [&](QString& error) {
        if (busy)
            busy(true);
        bool ok = false;
        QSqlDatabase db = Database::connection(&error);
        if (db.isOpen()) {
            storage::Transaction tx(db);
            ok = tx.ok();
            if (!ok)
                error = tx.error();
            // One entry for the employee; the rows that go with it are named in the question.
            storage::audit::Change change(db, QStringLiteral("Emplea"), e.ID);
            if (ok)
                ok = change.before(QStringLiteral("ID = ?"), {e.ID}, error) &&
                     tables::deleteEmpleadoAndRecords(db, e.ID, error) && change.removed(e.ID, error);
            if (ok)
                ok = tx.commit(&error);
        }
        if (busy)
            busy(false);
        return ok;
    });
    return removed ? RemoveOutcome::Removed : RemoveOutcome::Failed;
}

} // namespace marcora::catalogs
