/*
 * Backs a multi-page wizard that applies one change to many employees of a division. The static
 * helpers give the list texts, the Horario type a change needs, the text for an empty schedule
 * list and the page count. The check methods validate each page and show their own warnings. run
 * then turns a filled Request into an employee selection and a set of column values, and applies
 * them in one transaction with a before-and-after audit of the division's employees. Every method
 * works on the division fixed at construction.
 */
#include "groupchanges.h"

#include "core/cardnumbers.h"
#include "storage/audit.h"
#include "storage/database.h"
#include "storage/dbaccess.h"
#include "storage/tables/emplea.h"
#include "storage/tables/horario.h"
#include "tableaccess.h"

#include <QVariant>

namespace marcora::catalogs {

using storage::Database;
using storage::DbAccess;
using storage::Dialect;
namespace tables = storage::tables;

namespace {
// Indexed by int(Kind), so this order must follow the enum: Normal is entry 0 and MoveDepartment
// is entry 7.
const char* const kItems[8] = {"Asignar horario normal",   "Asignar horario extendido",
                               "Asignar horario por hora", "Asignar tiempo extra",
                               "Desasignar tiempo extra",  "Cambiar privilegios",
                               "Eliminar empleados",       "Mover empleados a departamento"};
} // namespace

QStringList GroupChanges::items()
{
    QStringList out;
    for (const char* s : kItems)
        out << QString::fromUtf8(s);
    return out;
}

// The list item for ByHours reads "por hora" while its title reads "por horas"; every other kind
// uses its list text unchanged.
QString GroupChanges::title(Kind k)
{
    if (k == Kind::ByHours)
        return QStringLiteral("Asignar horario por horas");
    return QString::fromUtf8(kItems[int(k)]);
}

// These are Horario.Type values, and their order differs from the enum's: Extended is 3 and
// ByHours is 2. Kinds without a schedule page give 0, and pageCount relies on that.
int GroupChanges::scheduleType(Kind k)
{
    switch (k) {
    case Kind::Normal:
        return 1;
    case Kind::Extended:
        return 3;
    case Kind::ByHours:
        return 2;
    case Kind::Overtime:
        return 4;
    default:
        return 0;
    }
}

// Overtime falls to the default branch. Each head text gets the same closing sentence appended.
QString GroupChanges::noSchedulesText(Kind k)
{
    QString head;
    switch (k) {
    case Kind::Normal:
        head = QStringLiteral("No hay horarios normales para ser asignados");
        break;
    case Kind::Extended:
        head = QStringLiteral("No hay horarios extendidos para ser asignados");
        break;
    case Kind::ByHours:
        head = QStringLiteral("No hay horarios por hora para ser asignados");
        break;
    default:
        head = QStringLiteral("No hay horarios de tiempo extra para ser asignados");
        break;
    }
    return head + QStringLiteral("\n\nNo es posible continuar.");
}

int GroupChanges::pageCount(Kind k)
{
    // Example: Privileges and MoveDepartment have schedule type 0 but still get 4 pages. Delete
    // and RemoveOvertime have neither a schedule nor a page of their own, so they get 3.
    const bool ownPage = scheduleType(k) != 0 || k == Kind::Privileges || k == Kind::MoveDepartment;
    return ownPage ? 4 : 3;
}

// Checks run in a fixed order and stop at the first refusal, which shows a warning and sets focus
// to the field to select. r is written only when every check passes, and both texts are trimmed
// first. Example: "10" to "5" parses, but from exceeds to, so it is refused on From.
bool GroupChanges::checkRange(const QString& fromText, const QString& toText, Request& r, Field& focus)
{
    auto refuse = [&](const char* text, Field f) {
        m_prompter.warning(QString::fromUtf8(text));
        focus = f;
        return false;
    };
    const QString from = fromText.trimmed();
    const QString to = toText.trimmed();
    if (from.isEmpty())
        return refuse("Error: Suministre un número para el rango superior.", Field::From);
    if (to.isEmpty())
        return refuse("Error: Suministre un número para el rango inferior.", Field::To);
    const auto f = Employees::parseCard(from);
    if (!f)
        return refuse("Error: Suministre un valor válido para el rango superior.", Field::From);
    const auto t = Employees::parseCard(to);
    if (!t)
        return refuse("Error: Suministre un valor válido para el rango inferior.", Field::To);
    if (*f > *t)
        return refuse("Error: En valor de inicio es superior al valor final.", Field::From);
    focus = Field::None;
    r.from = f->toLongLong();
    r.to = t->toLongLong();
    return true;
}

bool GroupChanges::schedules(int type, QList<NamedId>& out)
{
    // Reads the division's schedules of the given Horario type through readRows, turning each row
    // into a NamedId of its id and name; the result is the helper's.
    return readRows<tables::HorarioName>(
        m_prompter, out,
        [&](QSqlDatabase& db, auto& rows, QString& error) {
            return tables::listHorarioNamesOfType(db, m_division, type, rows, error);
        },
        [](const tables::HorarioName& r) {
            return NamedId{r.id, r.name};
        });
}

// anyExists is checked first so that an empty list gets its own message. A chosen id of zero or
// less means nothing was picked.
bool GroupChanges::checkSchedule(bool anyExists, int chosen)
{
    if (!anyExists) {
        m_prompter.warning(
            QStringLiteral("Error: no es posible continuar, no existe un horario que seleccionar."));
        return false;
    }
    if (chosen <= 0) {
        m_prompter.warning(QStringLiteral("Error: Seleccione un horario para poder continuar."));
        return false;
    }
    return true;
}

bool GroupChanges::checkPrivileges(const Request& r)
{
    // Passes when at least one of the four privileges is set, either way; all four empty would
    // change nothing.
    for (const auto& p : r.privileges)
        if (p.has_value())
            return true;
    m_prompter.warning(
        QStringLiteral("Error: necesita asignar o desasignar cuando menos un privilegio\r\nTodos los "
                       "privilegios están gris (Es decir: A no ser modificados)."));
    return false;
}

bool GroupChanges::checkDestination(const Request& r)
{
    // Only a Department scope can clash. The two optionals are compared directly, so moving "no
    // department" to "no department" is also refused. Range and All scopes never refuse.
    if (r.scope == Scope::Department && r.department == r.destination) {
        m_prompter.warning(QStringLiteral("Error: El departamento de origen y el de destino son el mismo."));
        return false;
    }
    return true;
}

bool GroupChanges::confirmDelete()
{
    return m_prompter.askYesNo(
        QStringLiteral("Confirmación: El sistema requiere que confirme la eliminación de "
                       "empleados.\r\n\r\n¿Está seguro en eliminar empleados de la estructura?"));
}

// affected is reset to 0 first, holds the selected count on success, and goes back to 0 on any
// failure.
bool GroupChanges::run(const Request& r, int& affected, const std::function<void(bool)>& busy)
{
    affected = 0;
    tables::EmpleaSelection sel;
    sel.division = m_division;
    // Scope::All sets nothing beyond the division, so the selection keeps its constructed scope.
    // Range turns both card numbers into keys with core::cardKey.
    if (r.scope == Scope::Department) {
        sel.scope = tables::EmpleaSelection::Scope::Department;
        sel.department = r.department;
    } else if (r.scope == Scope::Range) {
        sel.scope = tables::EmpleaSelection::Scope::Cards;
        sel.fromKey = core::cardKey(r.from);
        sel.toKey = core::cardKey(r.to);
    }

    QList<QPair<QString, QVariant>> sets;
    // The three schedule kinds write Normal. Overtime writes Extra and RemoveOvertime sets Extra
    // to a null value. MoveDepartment writes DepID, or null when there is no destination. Delete
    // adds no columns and takes its own delete call below.
    switch (r.kind) {
    case Kind::Normal:
    case Kind::Extended:
    case Kind::ByHours:
        sets.append({QStringLiteral("Normal"), r.schedule});
        break;
    case Kind::Overtime:
        sets.append({QStringLiteral("Extra"), r.schedule});
        break;
    case Kind::RemoveOvertime:
        sets.append({QStringLiteral("Extra"), QVariant()});
        break;
    case Kind::Privileges: {
        // Index i of Request::privileges maps to the column at the same index. Unset entries add
        // no column, so those privileges keep their stored values.
        static const char* const cols[4] = {"PrivEnt", "PrivSal", "PrivCheck", "PrivRepon"};
        for (int i = 0; i < 4; ++i) {
            if (r.privileges[size_t(i)])
                sets.append({QString::fromLatin1(cols[i]), Dialect::boolean(*r.privileges[size_t(i)])});
        }
        break;
    }
    case Kind::MoveDepartment:
        sets.append({QStringLiteral("DepID"), r.destination ? QVariant(*r.destination) : QVariant()});
        break;
    case Kind::Delete:
        break;
    }

    // busy(true) comes before the connection is opened and busy(false) after the transaction scope
    // ends, so the pair holds on every path, including a closed database.
    if (busy)
        busy(true);
    QString error;
    bool ok = false;
    bool nothing = false;
    QSqlDatabase db = Database::connection(&error);
    if (db.isOpen()) {
        storage::Transaction tx(db);
        ok = tx.ok();
        if (!ok)
            error = tx.error();
        // Counting comes first. With zero matches, nothing is snapshotted, changed or committed,
        // and the caller gets true with an information message.
        if (ok)
            ok = tables::countEmpleados(db, sel, affected, error);
        nothing = ok && affected == 0;
        // Every employee the change reaches gets an entry of its own: the division's employees
        // are read before and after, and each one that differs is recorded.
        QList<storage::audit::Fields> before, after;
        // Both snapshots read the division's rows by Emp, and recordRows compares them by the ID
        // column.
        const QString inDivision = QStringLiteral("Emp = ?");
        // The four steps short-circuit: the first failure leaves its text in error and skips the
        // rest, including the commit.
        if (ok && !nothing) {
            ok = storage::audit::snapshot(db, QStringLiteral("Emplea"), inDivision, {m_division}, before,
                                          error) &&
                 (r.kind == Kind::Delete ? tables::deleteEmpleadosAndRecords(db, sel, error)
                                         : tables::setEmpleadosColumns(db, sel, sets, error)) &&
                 storage::audit::snapshot(db, QStringLiteral("Emplea"), inDivision, {m_division}, after,
                                          error) &&
                 storage::audit::recordRows(db, QStringLiteral("Emplea"), QStringLiteral("ID"), before, after,
                                            true, error);
        }
        if (ok && !nothing)
            ok = tx.commit(&error);
    }
    if (busy)
        busy(false);
    // Any failure, including a closed connection whose text is in error, resets affected to 0 and
    // shows the text as an error.
    if (!ok) {
        affected = 0;
        m_prompter.error(QStringLiteral("Error: ") + error);
        return false;
    }
    if (nothing) {
        m_prompter.info(
            QStringLiteral("Información: En el rango de datos especificado no hay información que "
                           "modificar.\r\nNo se ha hecho ningún cambio en la base de datos."));
        return true;
    }
    m_prompter.info(QStringLiteral("Información: El proceso ha concluído con éxito.\r\n") +
                    QString::number(affected) + QStringLiteral(" registros han sido afectados."));
    return true;
}

} // namespace marcora::catalogs
