#include "employeeimportrun.h"

#include "employeeline.h"
#include "linereader.h"
#include "lockedtransaction.h"

#include "storage/database.h"
#include "storage/dialect.h"
#include "storage/engineerror.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>

#include <sys/stat.h>

namespace marcora::import {

namespace {

QVariant textOrNull(const QString& s)
{
    return s.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(s);
}

QVariant intOrNull(std::optional<int> v)
{
    return v ? QVariant(*v) : QVariant(QMetaType::fromType<int>());
}

} // namespace

bool EmployeeImportRun::sameFile(const QString& a, const QString& b)
{
    auto key = [](const QString& p) { return QFileInfo(p.trimmed()).absoluteFilePath().toLower(); };
    if (key(a) == key(b))
        return true;
    // A symbolic or hard link names the same file under another path: only the device and the
    // inode tell.
    struct stat sa {}, sb {};
    if (::stat(QFile::encodeName(a.trimmed()).constData(), &sa) != 0 ||
        ::stat(QFile::encodeName(b.trimmed()).constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

EmployeeImportRun::EmployeeImportRun(EmployeeImportOptions options, core::Prompter& prompter)
    : m_opt(std::move(options)), m_prompter(prompter)
{
}

QString EmployeeImportRun::summary() const
{
    return QStringLiteral("El proceso de importación ha concluído.\r\n\r\nde %1 registros, %2 han sido importados del "
                          "archivo: %3")
        .arg(m_counters.processed)
        .arg(m_counters.accepted)
        .arg(m_opt.sourcePath);
}

QString EmployeeImportRun::checkChoices(const QString& sourcePath, const QString& reportPath, bool scheduleChosen)
{
    if (sourcePath.trimmed().isEmpty())
        return QStringLiteral("Error: Debe suministar un archivo de texto de origen.");
    if (reportPath.trimmed().isEmpty())
        return QStringLiteral("Error: Debe suministar un nombre de archivo para el informe de importación.");
    if (!scheduleChosen)
        return QStringLiteral("Error: Necesita seleccionar un horario hábil válido.");
    if (sameFile(sourcePath, reportPath))
        return QStringLiteral("Error: El archivo de origen de empleados y el de informe no pueden ser el mismo.");
    return QString();
}

EmployeeImportRun::Outcome EmployeeImportRun::fail(const QString& text)
{
    m_prompter.error(QStringLiteral("Error: ") + storage::EngineError::describe(text));
    return Outcome::Failed;
}

EmployeeImportRun::Outcome EmployeeImportRun::run(core::JobContext& job)
{
    m_counters = ImportCounters();
    m_updated = 0;
    const QFileInfo info(m_opt.sourcePath);
    m_counters.fileSize = info.exists() ? info.size() : -1;

    QFile source(m_opt.sourcePath);
    if (!source.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("No es posible abrir el archivo %1: %2").arg(m_opt.sourcePath, source.errorString()));
    if (sameFile(m_opt.sourcePath, m_opt.reportPath))
        return fail(QStringLiteral("El archivo de origen de empleados y el de informe no pueden ser el mismo."));
    // The report is written beside its target and takes its place only when the run commits, so
    // a failed or cancelled run leaves whatever file was there untouched.
    QSaveFile report(m_opt.reportPath);
    if (!report.open(QIODevice::WriteOnly | QIODevice::Text))
        return fail(QStringLiteral("No es posible crear el archivo de informe %1: %2")
                        .arg(m_opt.reportPath, report.errorString()));
    auto dropReport = [&report]() { report.cancelWriting(); };

    LineReader reader(source);
    auto nextLine = [&reader]() {
        LineReader::Status st;
        while ((st = reader.next()) == LineReader::Status::Line && reader.lineLength() == 0) {
        }
        return st;
    };
    const QString readError = QStringLiteral("No es posible leer el archivo %1: ").arg(m_opt.sourcePath);
    LineReader::Status st = nextLine();
    if (st != LineReader::Status::Line) {
        dropReport();
        return fail(st == LineReader::Status::End ? QStringLiteral("El archivo seleccionado está vacío.")
                                                  : readError + reader.errorString());
    }

    QString error;
    QSqlDatabase db = storage::Database::connection(&error);
    if (!db.isOpen()) {
        dropReport();
        return fail(error);
    }
    LockedTransaction tx(db);
    while (!tx.begin(QStringLiteral("Emplea"), error)) {
        if (!m_prompter.askRetry(QStringLiteral("Error: ") + storage::EngineError::describe(error), core::Prompter::Icon::Warning)) {
            dropReport();
            return Outcome::Failed;
        }
    }
    auto abandon = [&](const QString& text) {
        job.progress(m_counters.bytesRead, m_counters.fileSize,
                     QStringLiteral("Cancelando el proceso de importación..."));
        tx.rollback();
        dropReport();
        if (!text.isEmpty())
            m_prompter.error(QStringLiteral("Error: ") + storage::EngineError::describe(text));
    };

    const storage::Dialect d = storage::Dialect::of(db);
    QSqlQuery find(db), insert(db), update(db);
    const bool prepared =
        find.prepare(QStringLiteral("SELECT Emp FROM Emplea WHERE ID = ?")) &&
        insert.prepare(QStringLiteral("INSERT INTO Emplea (ID, Emp, ID2, Name, Pat, Mat, %1, Normal, Extra, PrivEnt, "
                                      "PrivSal, PrivCheck, PrivRepon, Add01, Add02, Add03, Add04, Add05, Picture, DepID) "
                                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                           .arg(d.id(QStringLiteral("Full")))) &&
        // A field the line leaves empty keeps what the employee has: a short file must not erase
        // surnames or additional fields typed in by hand. The full name follows the result.
        update.prepare(QStringLiteral("UPDATE Emplea SET ID2 = ?, Name = ?, Pat = COALESCE(?, Pat), "
                                      "Mat = COALESCE(?, Mat), %1 = CAST(? AS TEXT) || ' ' || COALESCE(?, Pat, '') || ' ' || "
                                      "COALESCE(?, Mat, ''), Add01 = COALESCE(?, Add01), Add02 = COALESCE(?, Add02), "
                                      "Add03 = COALESCE(?, Add03), Add04 = COALESCE(?, Add04), "
                                      "Add05 = COALESCE(?, Add05), Picture = COALESCE(?, Picture) WHERE ID = ?")
                           .arg(d.id(QStringLiteral("Full"))));
    if (!prepared) {
        const QSqlQuery* bad = find.lastError().isValid() ? &find : insert.lastError().isValid() ? &insert : &update;
        abandon(bad->lastError().text());
        return Outcome::Failed;
    }
    const QVariant noPicture(QMetaType::fromType<QByteArray>());
    const QString sourceFolder = info.absolutePath();

    // Lines are numbered as in the file, from 0, so blank lines passed over still count.
    auto writeReport = [&](const QString& line, const QString& reason) {
        const QString text = QStringLiteral("Linea %1:").arg(reader.lineNumber() - 1) + line + QLatin1Char('\n') +
                             reason + QLatin1Char('\n');
        return report.write(text.toUtf8()) >= 0;
    };
    auto refresh = [&]() {
        m_counters.bytesRead = reader.bytesConsumed();
        job.progress(m_counters.bytesRead, m_counters.fileSize, m_counters.countersLine());
    };
    job.progress(0, m_counters.fileSize, m_counters.countersLine());

    for (;;) {
        if (job.cancelRequested()) {
            if (job.confirmCancel(cancelQuestion())) {
                abandon(QString());
                return Outcome::Cancelled;
            }
            job.clearCancel();
        }

        QString line, reason;
        EmployeeRecord rec;
        if (reader.overlong()) {
            line = QStringLiteral("(línea de %1 caracteres)").arg(reader.lineLength());
            reason = QStringLiteral("La línea es demasiado larga para ser un empleado.");
        } else {
            line = decodeText(reader.line());
            reason = EmployeeLine::validate(EmployeeLine::split(line), m_opt.fieldLabels, sourceFolder, rec);
            if (reason.isEmpty() && !rec.picturePath.isEmpty() && onPicture)
                onPicture(rec.picturePath);
        }

        bool accepted = false;
        if (reason.isEmpty()) {
            find.addBindValue(rec.card);
            if (!find.exec()) {
                abandon(find.lastError().text());
                return Outcome::Failed;
            }
            const bool exists = find.next();
            const int division = exists ? find.value(0).toInt() : 0;
            find.finish();
            const QVariant picture = m_opt.pictures && !rec.picture.isEmpty() ? QVariant(rec.picture) : noPicture;
            if (!exists) {
                const QVariantList values{rec.card,
                                          m_opt.divisionId,
                                          rec.payroll,
                                          rec.name,
                                          textOrNull(rec.pat),
                                          textOrNull(rec.mat),
                                          rec.full(),
                                          m_opt.normal,
                                          intOrNull(m_opt.extra),
                                          storage::Dialect::boolean(false),
                                          storage::Dialect::boolean(false),
                                          storage::Dialect::boolean(false),
                                          storage::Dialect::boolean(false),
                                          textOrNull(rec.add[0]),
                                          textOrNull(rec.add[1]),
                                          textOrNull(rec.add[2]),
                                          textOrNull(rec.add[3]),
                                          textOrNull(rec.add[4]),
                                          picture,
                                          intOrNull(m_opt.department)};
                for (const QVariant& v : values)
                    insert.addBindValue(v);
                if (!insert.exec()) {
                    abandon(insert.lastError().text());
                    return Outcome::Failed;
                }
                accepted = true;
            } else if (m_opt.updateExisting && division == m_opt.divisionId) {
                for (const QVariant& v :
                     QVariantList{rec.payroll, rec.name, textOrNull(rec.pat), textOrNull(rec.mat), rec.name,
                                  textOrNull(rec.pat), textOrNull(rec.mat), textOrNull(rec.add[0]), textOrNull(rec.add[1]), textOrNull(rec.add[2]),
                                  textOrNull(rec.add[3]), textOrNull(rec.add[4]), picture, rec.card})
                    update.addBindValue(v);
                if (!update.exec()) {
                    abandon(update.lastError().text());
                    return Outcome::Failed;
                }
                accepted = true;
                ++m_updated;
                if (!writeReport(line, QStringLiteral("El empleado con número de tarjeta %1 ha sido actualizado.")
                                           .arg(rec.card))) {
                    abandon(report.errorString());
                    return Outcome::Failed;
                }
            } else {
                reason = QStringLiteral("El empleado con número de tarjeta %1 ya existe en la base de datos.")
                             .arg(rec.card);
            }
        }
        if (!accepted && !writeReport(line, reason)) {
            abandon(report.errorString());
            return Outcome::Failed;
        }
        ++(accepted ? m_counters.accepted : m_counters.rejected);
        ++m_counters.processed;
        refresh();

        st = nextLine();
        if (st == LineReader::Status::End)
            break;
        if (st == LineReader::Status::Error) {
            abandon(readError + reader.errorString());
            return Outcome::Failed;
        }
    }

    job.progress(m_counters.bytesRead, m_counters.fileSize, QStringLiteral("Finalizando el proceso de importación..."));
    if (!report.flush() || report.error() != QFileDevice::NoError) {
        abandon(report.errorString());
        return Outcome::Failed;
    }
    if (!tx.commit(error)) {
        abandon(error);
        return Outcome::Failed;
    }
    // The rows are in: a report that cannot take its place is said, but the run stands.
    if (!report.commit())
        m_prompter.warning(QStringLiteral("Error: No es posible escribir el archivo de informe %1: %2")
                               .arg(m_opt.reportPath, report.errorString()));
    m_prompter.info(summary());
    return Outcome::Completed;
}

} // namespace marcora::import
