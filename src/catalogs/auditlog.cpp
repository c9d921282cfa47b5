/*
 * Reads the audit trail through the storage layer and turns its rows into text for the window, the
 * console and CSV export. list and names run their query inside DbAccess::withRetry, so a closed
 * connection or failed query reaches the prompter. readNames reads once and never prompts.
 * headers, cells and csv share one column order, and csv quotes every cell through quoted and
 * csvLine. readable rewrites a stored before or after text line by line, using fieldLabel and the
 * id-to-name maps that readNames fills.
 */
#include "auditlog.h"

#include "core/cardnumbers.h"
#include "storage/database.h"
#include "storage/dbaccess.h"
#include "storage/tables/dep.h"
#include "storage/tables/empresa.h"
#include "storage/tables/horario.h"

namespace marcora::catalogs {

using storage::Database;
using storage::DbAccess;

bool AuditLog::list(const Filter& filter, QList<Row>& out)
{
    // A new connection is asked for on every attempt. When it is closed, the lambda returns false
    // and connection() has already filled `error`, so the retry prompt has something to show.
    return DbAccess::withRetry(m_prompter, [&](QString& error) {
        QSqlDatabase db = Database::connection(&error);
        return db.isOpen() && storage::tables::listBitacora(db, filter, out, error);
    });
}

bool AuditLog::names(QStringList& users, QStringList& tables)
{
    return DbAccess::withRetry(m_prompter, [&](QString& error) {
        QSqlDatabase db = Database::connection(&error);
        return db.isOpen() && storage::tables::bitacoraNames(db, users, tables, error);
    });
}

QString AuditLog::oneLine(const QString& fields)
{
    // SkipEmptyParts drops blank lines, so "Name: A\n\nDesc: B\n" becomes "Name: A; Desc: B", with
    // no empty segment and no trailing separator.
    return fields.split(QLatin1Char('\n'), Qt::SkipEmptyParts).join(QStringLiteral("; "));
}

QStringList AuditLog::headers()
{
    // There are ten columns. cells() must return its values in this same order, and csv() writes
    // this list as the first line.
    return {QStringLiteral("Fecha y hora"), QStringLiteral("Usuario"), QStringLiteral("Sesión"),
            QStringLiteral("Equipo"),       QStringLiteral("Acción"),  QStringLiteral("Tabla"),
            QStringLiteral("Clave"),        QStringLiteral("Tarjeta"), QStringLiteral("Antes"),
            QStringLiteral("Después")};
}

QStringList AuditLog::cells(const Row& r, const core::Settings& settings)
{
    // A session number of 0 or less leaves its cell empty, and so does an empty card. Only a
    // non-empty card goes through FormatCardNumber with the settings.
    return {r.stamp.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")),
            r.uName,
            r.sessNum > 0 ? QString::number(r.sessNum) : QString(),
            r.host,
            r.action,
            r.tableName,
            r.recKey,
            r.card.isEmpty() ? QString() : core::FormatCardNumber(r.card, settings),
            oneLine(r.valBefore),
            oneLine(r.valAfter)};
}

namespace {
// The apostrophe is added before the quoting check, so "-1,5" becomes "'-1,5" and then, because of
// the comma, "\"'-1,5\"". "=SUM(A1)" becomes "'=SUM(A1)" and stays unquoted.
QString quoted(const QString& value)
{
    QString cell = value;
    // A spreadsheet would run these as formulas; the trail holds whatever users typed.
    if (!cell.isEmpty() && (cell[0] == QLatin1Char('=') || cell[0] == QLatin1Char('+') ||
                            cell[0] == QLatin1Char('-') || cell[0] == QLatin1Char('@')))
        cell.prepend(QLatin1Char('\''));
    // A comma, a double quote, CR or LF forces quoting. Inner quotes are doubled, so a"b becomes
    // "a""b".
    static const QString special = QStringLiteral(",\"\r\n");
    for (const QChar c : cell)
        if (special.contains(c))
            return QLatin1Char('"') + cell.replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
                   QLatin1Char('"');
    return cell;
}

QString csvLine(const QStringList& cells)
{
    QStringList out;
    for (const QString& c : cells)
        out << quoted(c);
    // Every line ends with CRLF, including the last one.
    return out.join(QLatin1Char(',')) + QStringLiteral("\r\n");
}
} // namespace

QString AuditLog::csv(const QList<Row>& rows, const core::Settings& settings)
{
    // The header line comes first, so an empty row list still gives a one-line file.
    QString out = csvLine(headers());
    for (const Row& r : rows)
        out += csvLine(cells(r, settings));
    return out;
}

bool AuditLog::readNames(Names& out)
{
    // The maps are reset before any reading, so a failed connection or listEmpresas call returns
    // with empty maps, as the header promises.
    out = Names();
    QString error;
    QSqlDatabase db = Database::connection(&error);
    QList<storage::tables::EmpresaRow> divisions;
    if (!db.isOpen() || !storage::tables::listEmpresas(db, divisions, error))
        return false;
    // Departments and schedules from every division go into single maps keyed by id alone. A later
    // insert with the same id replaces the earlier name.
    for (const auto& d : divisions) {
        out.divisions.insert(d.id, d.name);
        QList<storage::tables::DepRow> deps;
        QList<storage::tables::HorarioName> schedules;
        if (!storage::tables::listDeps(db, d.id, deps, error) ||
            !storage::tables::listHorarioNames(db, d.id, storage::tables::HorarioKinds::All, schedules,
                                               error)) {
            // Clearing again here means a failure partway through leaves no partial names from the
            // divisions already read.
            out = Names();
            return false;
        }
        for (const auto& dep : deps)
            out.departments.insert(dep.id, dep.name);
        for (const auto& h : schedules)
            out.schedules.insert(h.id, h.name);
    }
    return true;
}

QString AuditLog::tableLabel(const QString& table)
{
    static const QHash<QString, QString> labels = {
        {QStringLiteral("Empresa"), QStringLiteral("Divisiones")},
        {QStringLiteral("Dep"), QStringLiteral("Departamentos")},
        {QStringLiteral("Emplea"), QStringLiteral("Empleados")},
        {QStringLiteral("Horario"), QStringLiteral("Horarios")},
        {QStringLiteral("Inhabil"), QStringLiteral("Días inhábiles")},
        {QStringLiteral("Permiso"), QStringLiteral("Permisos")},
        {QStringLiteral("Event"), QStringLiteral("Eventos de reloj")},
        {QStringLiteral("Proceso"), QStringLiteral("Resultados del análisis")},
        {QStringLiteral("Users"), QStringLiteral("Usuarios")},
        {QStringLiteral("Func"), QStringLiteral("Funciones de reloj")},
        {QStringLiteral("Config"), QStringLiteral("Configuración")},
    };
    // A table missing from the list comes back under its own name.
    return labels.value(table, table);
}

namespace {

// Columns with the same meaning in every table.
const QHash<QString, QString>& commonFields()
{
    // This map is consulted last, after the table's own labels and the schedule day columns.
    static const QHash<QString, QString> f = {
        {QStringLiteral("Emp"), QStringLiteral("División")},
        {QStringLiteral("Name"), QStringLiteral("Nombre")},
        {QStringLiteral("FullName"), QStringLiteral("Nombre completo")},
        {QStringLiteral("Desc"), QStringLiteral("Descripción")},
        {QStringLiteral("DepID"), QStringLiteral("Departamento")},
        {QStringLiteral("Type"), QStringLiteral("Tipo")},
    };
    return f;
}

const QHash<QString, QHash<QString, QString>>& tableFields()
{
    static const QHash<QString, QHash<QString, QString>> f = {
        {QStringLiteral("Empresa"), {{QStringLiteral("ID"), QStringLiteral("Número")}}},
        {QStringLiteral("Dep"), {{QStringLiteral("ID"), QStringLiteral("Número")}}},
        {QStringLiteral("Emplea"),
         {{QStringLiteral("ID"), QStringLiteral("Tarjeta")},
          {QStringLiteral("ID2"), QStringLiteral("Número de nómina")},
          {QStringLiteral("Pat"), QStringLiteral("Apellido paterno")},
          {QStringLiteral("Mat"), QStringLiteral("Apellido materno")},
          {QStringLiteral("Full"), QStringLiteral("Nombre completo")},
          {QStringLiteral("Normal"), QStringLiteral("Horario")},
          {QStringLiteral("Extra"), QStringLiteral("Horario de tiempo extra")},
          {QStringLiteral("PrivEnt"), QStringLiteral("Privilegio Entrar")},
          {QStringLiteral("PrivSal"), QStringLiteral("Privilegio Salir")},
          {QStringLiteral("PrivCheck"), QStringLiteral("Privilegio Asistir")},
          {QStringLiteral("PrivRepon"), QStringLiteral("Privilegio Reponer")},
          {QStringLiteral("Picture"), QStringLiteral("Fotografía")}}},
        {QStringLiteral("Horario"),
         {{QStringLiteral("ID"), QStringLiteral("Número")},
          {QStringLiteral("SMeal"), QStringLiteral("Comida")},
          {QStringLiteral("DetRang"), QStringLiteral("Rango de detección")},
          {QStringLiteral("Tol"), QStringLiteral("Tolerancia")},
          {QStringLiteral("MTol"), QStringLiteral("Tolerancia de comida")},
          {QStringLiteral("HoFrom"), QStringLiteral("Vigente desde")},
          {QStringLiteral("HoTo"), QStringLiteral("Vigente hasta")},
          {QStringLiteral("ExtraMin"), QStringLiteral("Tiempo extra mínimo")},
          {QStringLiteral("ExtraMax"), QStringLiteral("Tiempo extra máximo")}}},
        {QStringLiteral("Inhabil"),
         {{QStringLiteral("InhDay"), QStringLiteral("Día")},
          {QStringLiteral("InhMonth"), QStringLiteral("Mes")},
          {QStringLiteral("Obliga"), QStringLiteral("Obligatorio")}}},
        {QStringLiteral("Permiso"),
         {{QStringLiteral("ID"), QStringLiteral("Tarjeta")},
          {QStringLiteral("PrFrom"), QStringLiteral("Desde")},
          {QStringLiteral("PrTo"), QStringLiteral("Hasta")},
          {QStringLiteral("Autoriza"), QStringLiteral("Autorizó")},
          {QStringLiteral("Ref"), QStringLiteral("Referencia")}}},
        {QStringLiteral("Event"),
         {{QStringLiteral("ID"), QStringLiteral("Tarjeta")},
          {QStringLiteral("EvDate"), QStringLiteral("Fecha")},
          {QStringLiteral("EvTime"), QStringLiteral("Hora")},
          {QStringLiteral("EvType"), QStringLiteral("Origen")},
          {QStringLiteral("EvFunction"), QStringLiteral("Función")}}},
        {QStringLiteral("Users"),
         {{QStringLiteral("UName"), QStringLiteral("Nombre corto")},
          {QStringLiteral("FName"), QStringLiteral("Nombre completo")},
          {QStringLiteral("ULevel"), QStringLiteral("Nivel")}}},
        {QStringLiteral("Func"),
         {{QStringLiteral("FnNum"), QStringLiteral("Número")},
          {QStringLiteral("FnDesc"), QStringLiteral("Descripción")}}},
    };
    return f;
}

// A schedule's per-day columns: a day prefix and what of the day.
QString scheduleDayField(const QString& field)
{
    // The prefixes and the day names are matched by index: prefixes[i] belongs to days[i].
    static const char* const prefixes[7] = {"Lun", "Mar", "Mie", "Jue", "Vie", "Sab", "Dom"};
    static const char* const days[7] = {"Lunes",   "Martes", "Miércoles", "Jueves",
                                        "Viernes", "Sábado", "Domingo"};
    static const QHash<QString, QString> parts = {
        {QStringLiteral("E"), QStringLiteral("entrada")},
        {QStringLiteral("S"), QStringLiteral("salida")},
        {QStringLiteral("MS"), QStringLiteral("salida a comer")},
        {QStringLiteral("ME"), QStringLiteral("regreso de comer")},
        {QStringLiteral("W"), QStringLiteral("laborable")},
        {QStringLiteral("N"), QStringLiteral("salida al día siguiente")},
        {QStringLiteral("RB"), QStringLiteral("inicio del rango")},
        {QStringLiteral("RE"), QStringLiteral("fin del rango")},
        {QStringLiteral("Hor"), QStringLiteral("horas")},
        {QStringLiteral("MealHor"), QStringLiteral("horas de comida")},
        {QStringLiteral("Opc"), QStringLiteral("opcional")},
    };
    for (int i = 0; i < 7; ++i) {
        const QString prefix = QString::fromLatin1(prefixes[i]);
        // The rest after the prefix must be a known part. "LunE" gives "Lunes entrada" and
        // "MarMealHor" gives "Martes horas de comida". "LunX" matches no part, so the result is
        // empty and fieldLabel falls back to the common labels.
        if (field.startsWith(prefix) && parts.contains(field.mid(prefix.size())))
            return QString::fromUtf8(days[i]) + QLatin1Char(' ') + parts.value(field.mid(prefix.size()));
    }
    return QString();
}

} // namespace

QString AuditLog::fieldLabel(const QString& table, const QString& field)
{
    // The table's own label wins over a common one. For example, "ID" in Emplea gives "Tarjeta".
    // Empresa has no own "Name", so it falls through to "Nombre".
    const QString own = tableFields().value(table).value(field);
    if (!own.isEmpty())
        return own;
    // Only Horario columns are tried as per-day fields.
    if (table == QLatin1String("Horario")) {
        const QString day = scheduleDayField(field);
        if (!day.isEmpty())
            return day;
    }
    // A field known nowhere is returned unchanged.
    return commonFields().value(field, field);
}

QString AuditLog::readable(const QString& table, const QString& fields, const Names& names)
{
    QStringList out;
    for (const QString& line : fields.split(QLatin1Char('\n'))) {
        // A line without ": ", or with it at the very start (colon 0), is kept as it is. This
        // covers empty lines.
        const int colon = line.indexOf(QStringLiteral(": "));
        if (colon <= 0) {
            out << line;
            continue;
        }
        const QString field = line.left(colon);
        const QString value = line.mid(colon + 2);
        const QString label = fieldLabel(table, field);
        // Which names a number stands for.
        const QHash<int, QString>* lookup = nullptr;
        // The lookup is chosen by the resulting label, so any table's "Emp" or "DepID" column gets
        // names. Schedules are looked up only for Emplea's Normal and Extra.
        if (label == QStringLiteral("División"))
            lookup = &names.divisions;
        else if (label == QLatin1String("Departamento"))
            lookup = &names.departments;
        else if (table == QLatin1String("Emplea") &&
                 (field == QLatin1String("Normal") || field == QLatin1String("Extra")))
            lookup = &names.schedules;
        bool number = false;
        const int id = value.toInt(&number);
        // The whole value must parse as an integer. For example, "Emp: 3" in Dep with divisions
        // {3: "Norte"} gives "División: 3 (Norte)". An unknown id gives an empty name, so no
        // parenthesis is added.
        const QString name = lookup && number ? lookup->value(id) : QString();
        out << label + QStringLiteral(": ") + value +
                   (name.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(name));
    }
    return out.join(QLatin1Char('\n'));
}

} // namespace marcora::catalogs
