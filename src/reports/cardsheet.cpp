/*
 * Supplies the data behind card and label sheets: it finds the template file for each kind, reads
 * it while tolerating a missing file, loads employees from the database as rows of named values,
 * and wraps rows and template into a CardDocument. load is the only member that needs the session
 * and the prompter; the others are static. fieldNames lists the same keys that load inserts, in
 * the same order, so a template designer offers exactly the fields that rows carry. Each export
 * can be recorded in the audit trail afterwards.
 */
#include "cardsheet.h"

#include "barcode.h"

#include "core/cardnumbers.h"
#include "core/userfiles.h"
#include "storage/audit.h"
#include "storage/database.h"
#include "storage/dbaccess.h"
#include "storage/dialect.h"
#include "storage/queries/reportqueries.h"

#include <QDir>
#include <QSqlQuery>

namespace marcora::reports {

CardSheet::CardSheet(const core::SessionState& session, core::Prompter& prompter)
    : m_session(session), m_prompter(prompter)
{
}

QString CardSheet::templatePath(const QString& folder, bool completeCard)
{
    // Complete cards use R1000 and label sheets use R1001, both inside `folder`.
    return QDir(folder).filePath((completeCard ? QStringLiteral("R1000") : QStringLiteral("R1001")) +
                                 QStringLiteral(".rtm"));
}

bool CardSheet::readTemplate(const QString& path, QByteArray& json, bool& missing, QString& error)
{
    json.clear();
    // readUserFile applies the card template size limit and sets `missing` when the file does not
    // exist.
    if (core::readUserFile(path, core::InputLimits::CardTemplate, json, error, &missing))
        return true;
    // A missing file counts as success with empty json and no error. Any other read failure
    // returns false and keeps the message.
    if (missing)
        error.clear();
    return missing;
}

QString CardSheet::missingTemplateText(const QString& path)
{
    return QStringLiteral("No se ha encontrado el archivo con el reporte:\r\n") + path +
           QStringLiteral("\r\nEl reporte aparecerá vacío, será necesario editar un nuevo reporte.");
}

void CardSheet::recordExport(const QString& file, int cards)
{
    // The file is written; an entry that cannot be added is no reason to call it failed.
    QString ignored;
    storage::audit::recordAlone(
        storage::audit::run(storage::audit::Action::Exportacion, QStringLiteral("Emplea"),
                            {{QStringLiteral("Archivo"), file}, {QStringLiteral("Credenciales"), cards}}),
        ignored);
}

QString CardSheet::title(bool completeCard)
{
    return completeCard ? QStringLiteral("Marcora : Identificaciones con código de barras")
                        : QStringLiteral("Marcora : Etiquetas con código de barras");
}

bool CardSheet::load(const ReportSelection& sel, bool checkDigit, int version, QList<Row>& out)
{
    out.clear();
    const storage::queries::Statement read =
        storage::queries::ReportQueries::cardEmployees(sel.employeeScope());
    QSqlQuery q;
    if (!storage::DbAccess::openQuery(m_prompter, q, read.sql, read.values))
        return false;
    const core::Settings& st = m_session.settings;
    while (q.next()) {
        // Every column is read as trimmed text, so padded database values compare and print
        // without spaces.
        auto v = [&q](int i) { return q.value(i).toString().trimmed(); };
        Row row;
        QMap<QString, QString>& r = row.values;
        r.insert(QStringLiteral("Numero de Tarjeta"), v(0));
        r.insert(QStringLiteral("Numero de Nomina"), v(1));
        r.insert(QStringLiteral("Nombre"), v(2));
        r.insert(QStringLiteral("Apellido Paterno"), v(3));
        r.insert(QStringLiteral("Apellido Materno"), v(4));
        r.insert(QStringLiteral("Nombre Completo"), v(5));
        // Columns 6 to 10 are the five configurable employee fields, keyed by their labels. A
        // blank label drops its column. A label equal to an earlier key replaces that key's value,
        // because QMap::insert overwrites.
        for (int i = 0; i < 5; ++i) {
            const QString label = m_session.config.EmpFldName[size_t(i)].trimmed();
            if (!label.isEmpty())
                r.insert(label, v(6 + i));
        }
        r.insert(QStringLiteral("Nombre de Horario"), v(11));
        r.insert(QStringLiteral("Empresa Corto"), v(12));
        r.insert(QStringLiteral("Empresa Nombre"), v(13));
        r.insert(QStringLiteral("Empresa Descripcion"), v(14));
        r.insert(QStringLiteral("Departamento"), v(15));
        r.insert(QStringLiteral("Numero Tarjeta con Formato"), core::FormatCardNumber(v(0), st));
        r.insert(QStringLiteral("Numero Nomina con Formato"), core::FormatPayrollNumber(v(1), st));
        // A null card number gives "00", an even count of digits that the barcode can still
        // encode.
        r.insert(QStringLiteral("Numero Codigo de Barras"),
                 q.value(0).isNull() ? QStringLiteral("00")
                                     : core::BuildBarcodeNumber(v(0), checkDigit, version, st));
        // Kept as stored and decoded only when drawn, at the size of its frame.
        row.photoData = q.value(16).toByteArray();
        out.append(row);
    }
    return true;
}

CardDocument CardSheet::build(const QByteArray& templateJson, const QList<Row>& rows, const QString& title,
                              QString* error)
{
    CardDocument doc;
    doc.title = title;
    doc.rows = rows;
    CardTemplate t;
    // A template that fails to parse is replaced by a default-constructed one, and fromJson has
    // already written the reason to `error`.
    if (!templateJson.isEmpty() && !CardTemplate::fromJson(templateJson, t, error)) {
        t = CardTemplate();
    } else if (templateJson.isEmpty()) {
        // An empty template keeps the default page and card sizes but has no elements, so the
        // cards come out blank.
        t.items.clear();
    }
    doc.layout = t;
    return doc;
}

QStringList CardSheet::fieldNames(const core::SessionState& session)
{
    QStringList out{QStringLiteral("Numero de Tarjeta"),
                    QStringLiteral("Numero de Nomina"),
                    QStringLiteral("Nombre"),
                    QStringLiteral("Apellido Paterno"),
                    QStringLiteral("Apellido Materno"),
                    QStringLiteral("Nombre Completo")};
    // Labels are taken in configuration order, and blank or repeated ones are skipped so the list
    // has no duplicates.
    for (int i = 0; i < 5; ++i) {
        const QString label = session.config.EmpFldName[size_t(i)].trimmed();
        if (!label.isEmpty() && !out.contains(label))
            out << label;
    }
    out << QStringLiteral("Nombre de Horario") << QStringLiteral("Empresa Corto")
        << QStringLiteral("Empresa Nombre") << QStringLiteral("Empresa Descripcion")
        << QStringLiteral("Departamento") << QStringLiteral("Numero Tarjeta con Formato")
        << QStringLiteral("Numero Nomina con Formato") << QStringLiteral("Numero Codigo de Barras");
    return out;
}

} // namespace marcora::reports
