#include "employees.h"

#include "catalognames.h"

#include "core/timehelpers.h"
#include "storage/database.h"
#include "storage/dbaccess.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace marcora::catalogs {

using storage::Database;
using storage::DbAccess;
using storage::Dialect;

namespace {

QVariant nullWhenEmpty(const QString& s)
{
    return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s);
}

QVariant nullableInt(const std::optional<int>& v)
{
    return v ? QVariant(*v) : QVariant(QMetaType(QMetaType::Int));
}

std::optional<int> toOptionalInt(const QVariant& v)
{
    if (v.isNull())
        return std::nullopt;
    return v.toInt();
}

bool allDigits(const QString& s)
{
    if (s.isEmpty())
        return false;
    for (const QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

const QString kAddCols[5] = {QStringLiteral("Add01"), QStringLiteral("Add02"), QStringLiteral("Add03"),
                             QStringLiteral("Add04"), QStringLiteral("Add05")};

} // namespace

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
    if (zero)
        *zero = false;
    const QString t = typed.trimmed();
    // Digits only: a sign would otherwise land inside the zero padding of the stored key, and
    // keys longer than 15 digits would not keep text order equal to number order.
    if (!allDigits(t))
        return std::nullopt;
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    if (!ok || n > 999999999999999LL)
        return std::nullopt;
    if (n == 0) {
        if (zero)
            *zero = true;
        return std::nullopt;
    }
    return Dialect::cardKey(n);
}

bool Employees::list(QList<Employee>& out, const QString& fromKey, const QString& toKey)
{
    return DbAccess::withRetry(m_prompter, [&](QString& error) {
        out.clear();
        QSqlDatabase db = Database::connection(&error);
        if (!db.isOpen())
            return false;
        const Dialect d = Database::dialect();
        QString sql = QStringLiteral("SELECT e.ID, e.Emp, e.ID2, e.Name, e.Pat, e.Mat, e.%1, e.DepID, e.Normal, e.Extra, "
                                     "e.PrivEnt, e.PrivSal, e.PrivCheck, e.PrivRepon, e.Add01, e.Add02, e.Add03, "
                                     "e.Add04, e.Add05, dp.Name, hn.Name, hx.Name FROM Emplea e "
                                     "LEFT JOIN Dep dp ON dp.ID = e.DepID "
                                     "LEFT JOIN Horario hn ON hn.ID = e.Normal "
                                     "LEFT JOIN Horario hx ON hx.ID = e.Extra WHERE e.Emp = ?")
                          .arg(d.id(QStringLiteral("Full")));
        QVariantList values{m_division};
        if (!fromKey.isEmpty() && !toKey.isEmpty()) {
            sql += QStringLiteral(" AND e.ID BETWEEN ? AND ?");
            values << fromKey << toKey;
        }
        sql += QStringLiteral(" ORDER BY e.ID ASC");
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!DbAccess::exec(q, sql, values, error))
            return false;
        while (q.next()) {
            Employee e;
            e.ID = q.value(0).toString();
            e.Emp = q.value(1).toInt();
            e.ID2 = q.value(2).toString();
            e.Name = q.value(3).toString();
            e.Pat = q.value(4).toString();
            e.Mat = q.value(5).toString();
            e.Full = q.value(6).toString();
            e.DepID = toOptionalInt(q.value(7));
            e.Normal = q.value(8).isNull() ? 0 : q.value(8).toInt();
            e.Extra = toOptionalInt(q.value(9));
            e.PrivEnt = Dialect::toBool(q.value(10));
            e.PrivSal = Dialect::toBool(q.value(11));
            e.PrivCheck = Dialect::toBool(q.value(12));
            e.PrivRepon = Dialect::toBool(q.value(13));
            for (int i = 0; i < 5; ++i)
                e.Add[size_t(i)] = q.value(14 + i).toString();
            e.DepName = q.value(19).toString();
            e.NormalName = q.value(20).toString();
            e.ExtraName = q.value(21).toString();
            out.append(e);
        }
        return true;
    });
}

bool Employees::read(const QString& key, Employee& out)
{
    QString error;
    QSqlDatabase db = Database::connection(&error);
    if (db.isOpen()) {
        const Dialect d = Database::dialect();
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (DbAccess::exec(q,
                           QStringLiteral("SELECT ID, Emp, ID2, Name, Pat, Mat, %1, DepID, Normal, Extra, PrivEnt, "
                                          "PrivSal, PrivCheck, PrivRepon, Add01, Add02, Add03, Add04, Add05, Picture "
                                          "FROM Emplea WHERE ID = ?")
                               .arg(d.id(QStringLiteral("Full"))),
                           {key}, error)) {
            if (!q.next())
                return false;
            Employee e;
            e.ID = q.value(0).toString();
            e.Emp = q.value(1).toInt();
            e.ID2 = q.value(2).toString();
            e.Name = q.value(3).toString();
            e.Pat = q.value(4).toString();
            e.Mat = q.value(5).toString();
            e.Full = q.value(6).toString();
            e.DepID = toOptionalInt(q.value(7));
            e.Normal = q.value(8).isNull() ? 0 : q.value(8).toInt();
            e.Extra = toOptionalInt(q.value(9));
            e.PrivEnt = Dialect::toBool(q.value(10));
            e.PrivSal = Dialect::toBool(q.value(11));
            e.PrivCheck = Dialect::toBool(q.value(12));
            e.PrivRepon = Dialect::toBool(q.value(13));
            for (int i = 0; i < 5; ++i)
                e.Add[size_t(i)] = q.value(14 + i).toString();
            e.Picture = q.value(19).toByteArray();
            out = e;
            return true;
        }
    }
    m_prompter.error(QStringLiteral("Error: ") + error);
    return false;
}

bool Employees::readNamed(const QString& sql, QList<NamedId>& out)
{
    return DbAccess::withRetry(m_prompter, [&](QString& error) {
        out.clear();
        QSqlDatabase db = Database::connection(&error);
        if (!db.isOpen())
            return false;
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!DbAccess::exec(q, sql, {m_division}, error))
            return false;
        while (q.next())
            out.append({q.value(0).toInt(), q.value(1).toString()});
        return true;
    });
}

bool Employees::departments(QList<NamedId>& out)
{
    return readNamed(QStringLiteral("SELECT ID, Name FROM Dep WHERE Emp = ?") + QStringLiteral(" ORDER BY ") + Database::dialect().byName(QStringLiteral("Name")) + QStringLiteral(" ASC"), out);
}

bool Employees::workingSchedules(QList<NamedId>& out)
{
    return readNamed(QStringLiteral("SELECT ID, Name FROM Horario WHERE Emp = ? AND Type < 4") + QStringLiteral(" ORDER BY ") + Database::dialect().byName(QStringLiteral("Name")) + QStringLiteral(" ASC"), out);
}

bool Employees::overtimeSchedules(QList<NamedId>& out)
{
    return readNamed(QStringLiteral("SELECT ID, Name FROM Horario WHERE Emp = ? AND Type > 3") + QStringLiteral(" ORDER BY ") + Database::dialect().byName(QStringLiteral("Name")) + QStringLiteral(" ASC"), out);
}

bool Employees::validate(QString& cardTyped, Employee& e, Field& focus) const
{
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
    if (!parseCard(cardTyped, &zero)) {
        if (zero)
            return refuse("Error: Suministre un valor válido para el número de tarjeta.", Field::Card);
        return refuse("Error: Suministre un valor numérico válido para el número de tarjeta.", Field::Card);
    }
    if (e.ID2.isEmpty())
        return refuse("Error: Suministre un valor válido para el número de nómina.", Field::Payroll);
    if (m_settings.IDNNumeric) {
        bool ok = false;
        const qint64 n = e.ID2.toLongLong(&ok);
        if (!ok)
            return refuse("Error: Suministre un valor numérico válido para el número de nómina.", Field::Payroll);
        if (n == 0)
            return refuse("Error: Suministre un valor válido para el número de nómina.", Field::Payroll);
    }
    if (e.Normal <= 0)
        return refuse("Error: Necesita seleccionar un horario hábil válido.", Field::Schedule);
    return true;
}

bool Employees::save(Employee& e, bool addMode, const QString& cardTyped, Field& focus)
{
    focus = Field::None;
    QString key = e.ID;
    if (addMode || key.isEmpty()) {
        const auto parsed = parseCard(cardTyped);
        if (!parsed) {
            m_prompter.warning(QStringLiteral("Error: Suministre un valor numérico válido para el número de tarjeta."));
            focus = Field::Card;
            return false;
        }
        key = *parsed;
    }
    QString error;
    QSqlDatabase db = Database::connection(&error);
    if (!db.isOpen()) {
        m_prompter.error(QStringLiteral("Error: ") + error);
        return false;
    }
    // Card numbers are unique over every division.
    bool exists = false;
    {
        QSqlQuery find(db);
        if (!DbAccess::exec(find, QStringLiteral("SELECT ID FROM Emplea WHERE ID = ?"), {key}, error)) {
            m_prompter.error(QStringLiteral("Error: ") + error);
            return false;
        }
        exists = find.next();
    }
    if (addMode && exists) {
        m_prompter.warning(QStringLiteral("Error: Ya existe un empleado con el número de tarjeta seleccionado."));
        focus = Field::Card;
        return false;
    }

    e.Full = e.Name + QLatin1Char(' ') + e.Pat + QLatin1Char(' ') + e.Mat;
    e.Emp = m_division;
    const Dialect d = Database::dialect();
    QStringList cols{QStringLiteral("Emp"),      QStringLiteral("ID2"),       QStringLiteral("DepID"),
                     QStringLiteral("Pat"),      QStringLiteral("Mat"),       QStringLiteral("Name"),
                     d.id(QStringLiteral("Full")), QStringLiteral("Normal"),  QStringLiteral("Extra"),
                     QStringLiteral("PrivEnt"),  QStringLiteral("PrivSal"),   QStringLiteral("PrivCheck"),
                     QStringLiteral("PrivRepon")};
    QVariantList values{m_division,
                        nullWhenEmpty(e.ID2),
                        nullableInt(e.DepID),
                        nullWhenEmpty(e.Pat),
                        nullWhenEmpty(e.Mat),
                        e.Name,
                        e.Full,
                        e.Normal,
                        nullableInt(e.Extra),
                        Dialect::boolean(e.PrivEnt),
                        Dialect::boolean(e.PrivSal),
                        Dialect::boolean(e.PrivCheck),
                        Dialect::boolean(e.PrivRepon)};
    // Only the additional fields the editor shows are written; emptying one clears it.
    for (int i = 0; i < 5; ++i) {
        if (m_config.EmpFldName[size_t(i)].trimmed().isEmpty())
            continue;
        e.Add[size_t(i)] = e.Add[size_t(i)].trimmed().left(kAddMax);
        cols << kAddCols[i];
        values << nullWhenEmpty(e.Add[size_t(i)]);
    }
    // Without photographs switched on, a picture stored earlier is kept as it is.
    if (m_config.EmpPicture) {
        cols << QStringLiteral("Picture");
        values << (e.Picture.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(e.Picture));
    }

    QString sql;
    if (exists) {
        QStringList sets;
        for (const QString& c : std::as_const(cols))
            sets << c + QStringLiteral(" = ?");
        sql = QStringLiteral("UPDATE Emplea SET ") + sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ID = ?");
        values << key;
    } else {
        cols.prepend(QStringLiteral("ID"));
        values.prepend(key);
        QStringList marks;
        for (int i = 0; i < cols.size(); ++i)
            marks << QStringLiteral("?");
        sql = QStringLiteral("INSERT INTO Emplea (") + cols.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
              marks.join(QStringLiteral(", ")) + QStringLiteral(")");
    }
    bool ok = false;
    {
        storage::Transaction tx(db);
        if (!tx.ok()) {
            error = tx.error();
        } else {
            QSqlQuery q(db);
            ok = DbAccess::exec(q, sql, values, error);
            if (ok)
                ok = tx.commit(&error);
            else
                tx.rollback(); // before the statement is freed

        }
    }
    if (!ok) {
        m_prompter.error(QStringLiteral("Error: ") + error);
        return false;
    }
    e.ID = key;
    return true;
}

bool Employees::remove(const Employee& e, const std::function<void(bool)>& busy)
{
    if (!m_prompter.askYesNo(QStringLiteral("Al eliminar el empleado serán eliminados sus eventos de tarjeta, permisos y "
                                            "datos analizados.\r\n\r\n¿Está usted seguro en eliminar el empleado ") +
                             cardText(e.ID) + QStringLiteral("?")))
        return false;
    return DbAccess::withRetry(m_prompter, [&](QString& error) {
        if (busy)
            busy(true);
        bool ok = false;
        QSqlDatabase db = Database::connection(&error);
        if (db.isOpen()) {
            storage::Transaction tx(db);
            ok = tx.ok();
            if (!ok)
                error = tx.error();
            // Clock events, permits, day results, then the employee.
            for (const char* table : {"Event", "Permiso", "Proceso", "Emplea"}) {
                if (!ok)
                    break;
                QSqlQuery q(db);
                ok = DbAccess::exec(q, QStringLiteral("DELETE FROM %1 WHERE ID = ?").arg(QLatin1String(table)), {e.ID},
                                    error);
                if (!ok)
                    tx.rollback(); // before the statement is freed
            }
            if (ok)
                ok = tx.commit(&error);
        }
        if (busy)
            busy(false);
        return ok;
    });
}

} // namespace marcora::catalogs
