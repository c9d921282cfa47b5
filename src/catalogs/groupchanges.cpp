#include "groupchanges.h"

#include "storage/database.h"
#include "storage/dbaccess.h"

#include <QSqlQuery>
#include <QVariant>

namespace marcora::catalogs {

using storage::Database;
using storage::DbAccess;
using storage::Dialect;

namespace {
const char* const kItems[8] = {"Asignar horario normal", "Asignar horario extendido", "Asignar horario por hora",
                               "Asignar tiempo extra",   "Desasignar tiempo extra",   "Cambiar privilegios",
                               "Eliminar empleados",     "Mover empleados a departamento"};
} // namespace

QStringList GroupChanges::items()
{
    QStringList out;
    for (const char* s : kItems)
        out << QString::fromUtf8(s);
    return out;
}

QString GroupChanges::title(Kind k)
{
    if (k == Kind::ByHours)
        return QStringLiteral("Asignar horario por horas");
    return QString::fromUtf8(kItems[int(k)]);
}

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
    const bool ownPage = scheduleType(k) != 0 || k == Kind::Privileges || k == Kind::MoveDepartment;
    return ownPage ? 4 : 3;
}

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
    return DbAccess::withRetry(m_prompter, [&](QString& error) {
        out.clear();
        QSqlDatabase db = Database::connection(&error);
        if (!db.isOpen())
            return false;
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!DbAccess::exec(q, QStringLiteral("SELECT ID, Name FROM Horario WHERE Emp = ? AND Type = ?") + QStringLiteral(" ORDER BY ") + Database::dialect().byName(QStringLiteral("Name")) + QStringLiteral(" ASC"),
                            {m_division, type}, error))
            return false;
        while (q.next())
            out.append({q.value(0).toInt(), q.value(1).toString()});
        return true;
    });
}

bool GroupChanges::checkSchedule(bool anyExists, int chosen)
{
    if (!anyExists) {
        m_prompter.warning(QStringLiteral("Error: no es posible continuar, no existe un horario que seleccionar."));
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
    for (const auto& p : r.privileges)
        if (p.has_value())
            return true;
    m_prompter.warning(QStringLiteral("Error: necesita asignar o desasignar cuando menos un privilegio\r\nTodos los "
                                      "privilegios están gris (Es decir: A no ser modificados)."));
    return false;
}

bool GroupChanges::checkDestination(const Request& r)
{
    if (r.scope == Scope::Department && r.department == r.destination) {
        m_prompter.warning(QStringLiteral("Error: El departamento de origen y el de destino son el mismo."));
        return false;
    }
    return true;
}

bool GroupChanges::confirmDelete()
{
    return m_prompter.askYesNo(QStringLiteral("Confirmación: El sistema requiere que confirme la eliminación de "
                                              "empleados.\r\n\r\n¿Está seguro en eliminar empleados de la estructura?"));
}

bool GroupChanges::run(const Request& r, int& affected, const std::function<void(bool)>& busy)
{
    affected = 0;
    // The selection, its values bound in order.
    QString cond = QStringLiteral(" WHERE Emp = ?");
    QVariantList condValues{m_division};
    if (r.scope == Scope::Department) {
        if (r.department) {
            cond += QStringLiteral(" AND DepID = ?");
            condValues << *r.department;
        } else {
            cond += QStringLiteral(" AND DepID IS NULL");
        }
    } else if (r.scope == Scope::Range) {
        cond += QStringLiteral(" AND ID BETWEEN ? AND ?");
        condValues << Dialect::cardKey(r.from) << Dialect::cardKey(r.to);
    }

    struct Statement
    {
        QString sql;
        QVariantList values;
    };
    QList<Statement> work;
    auto withCond = [&](const QString& head, QVariantList values) {
        values += condValues;
        work.append({head + cond, values});
    };
    switch (r.kind) {
    case Kind::Normal:
    case Kind::Extended:
    case Kind::ByHours:
        withCond(QStringLiteral("UPDATE Emplea SET Normal = ?"), {r.schedule});
        break;
    case Kind::Overtime:
        withCond(QStringLiteral("UPDATE Emplea SET Extra = ?"), {r.schedule});
        break;
    case Kind::RemoveOvertime:
        withCond(QStringLiteral("UPDATE Emplea SET Extra = NULL"), {});
        break;
    case Kind::Privileges: {
        static const char* const cols[4] = {"PrivEnt", "PrivSal", "PrivCheck", "PrivRepon"};
        QStringList sets;
        QVariantList values;
        for (int i = 0; i < 4; ++i) {
            if (!r.privileges[size_t(i)])
                continue;
            sets << QString::fromLatin1(cols[i]) + QStringLiteral(" = ?");
            values << Dialect::boolean(*r.privileges[size_t(i)]);
        }
        withCond(QStringLiteral("UPDATE Emplea SET ") + sets.join(QStringLiteral(", ")), values);
        break;
    }
    case Kind::MoveDepartment:
        if (r.destination)
            withCond(QStringLiteral("UPDATE Emplea SET DepID = ?"), {*r.destination});
        else
            withCond(QStringLiteral("UPDATE Emplea SET DepID = NULL"), {});
        break;
    case Kind::Delete:
        // The selected employees' rows elsewhere first, the employees last.
        for (const char* table : {"Event", "Permiso", "Proceso"})
            work.append({QStringLiteral("DELETE FROM %1 WHERE ID IN (SELECT ID FROM Emplea%2)")
                             .arg(QLatin1String(table), cond),
                         condValues});
        withCond(QStringLiteral("DELETE FROM Emplea"), {});
        break;
    }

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
        if (ok) {
            QSqlQuery count(db);
            ok = DbAccess::exec(count, QStringLiteral("SELECT COUNT(*) FROM Emplea") + cond, condValues, error);
            if (ok)
                affected = count.next() ? count.value(0).toInt() : 0;
        }
        nothing = ok && affected == 0;
        for (const Statement& s : std::as_const(work)) {
            if (!ok || nothing)
                break;
            QSqlQuery q(db);
            ok = DbAccess::exec(q, s.sql, s.values, error);
            if (!ok)
                tx.rollback(); // before the statement is freed
        }
        if (ok && !nothing)
            ok = tx.commit(&error);
    }
    if (busy)
        busy(false);
    if (!ok) {
        affected = 0;
        m_prompter.error(QStringLiteral("Error: ") + error);
        return false;
    }
    if (nothing) {
        m_prompter.info(QStringLiteral("Información: En el rango de datos especificado no hay información que "
                                       "modificar.\r\nNo se ha hecho ningún cambio en la base de datos."));
        return true;
    }
    m_prompter.info(QStringLiteral("Información: El proceso ha concluído con éxito.\r\n") + QString::number(affected) +
                    QStringLiteral(" registros han sido afectados."));
    return true;
}

} // namespace marcora::catalogs
