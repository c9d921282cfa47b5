/*
 * Checks that every catalogue refuses a name holding a tab, line feed, carriage return or escape
 * character, and that each one shows the same fixed message. The data function crosses seven
 * catalogues with four such names, and each row runs against a fresh SQLite installation.
 * Divisions, departments and users are saved; each save must point focus at the offending field
 * and leave its table empty. Employees are only validated, and the three schedule forms return
 * their message directly. The expected text is then read either from the form's result or from the
 * last text the scripted prompter showed.
 */
#include "catalogs/departments.h"
#include "catalogs/divisions.h"
#include "catalogs/employees.h"
#include "catalogs/overtimeform.h"
#include "catalogs/schedulehoursform.h"
#include "catalogs/schedulenormalform.h"
#include "catalogs/users.h"
#include "core/sessionstate.h"
#include "storage/database.h"
#include "support/scriptedprompter.h"
#include "support/tempinstallation.h"

#include <QSqlQuery>
#include <QTest>

using namespace marcora;
using namespace marcora::catalogs;
using test::TempInstallation;

namespace {

// Exact text every catalogue must produce; it is compared whole, so any change to the wording
// fails all 28 rows.
const QString kRefused = QStringLiteral(
    "Error: Los nombres no admiten tabuladores, saltos de línea ni otros caracteres de control.");

int rows(const QString& table)
{
    // Counts rows through the shared connection; -1 means the query gave no row, and -1 never
    // equals the expected 0.
    QSqlQuery q(storage::Database::connection());
    q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + table);
    return q.next() ? q.value(0).toInt() : -1;
}

} // namespace

// Names end up in tab-separated lists: a tab, a line break or another control character inside
// one is refused by every catalogue, and nothing is stored.
class TstCatalogNames : public QObject
{
    Q_OBJECT

private slots:
    void controlCharactersRefused_data()
    {
        QTest::addColumn<QString>("catalogue");
        QTest::addColumn<QString>("name");
        const QStringList catalogues{QStringLiteral("division"), QStringLiteral("department"),
                                     QStringLiteral("user"),     QStringLiteral("employee"),
                                     QStringLiteral("normal"),   QStringLiteral("hours"),
                                     QStringLiteral("overtime")};
        // Each pair is a row label and a name; the label is joined to the catalogue name, giving
        // rows such as "division tab".
        const QList<QPair<const char*, QString>> names{{"tab", QStringLiteral("Uno\tDos")},
                                                       {"line feed", QStringLiteral("Uno\nDos")},
                                                       {"carriage return", QStringLiteral("Uno\rDos")},
                                                       {"escape", QStringLiteral("\x1b[2J")}};
        for (const QString& c : catalogues)
            for (const auto& n : names)
                QTest::newRow(qPrintable(c + QLatin1Char(' ') + QLatin1String(n.first))) << c << n.second;
    }
    void controlCharactersRefused()
    {
        QFETCH(QString, catalogue);
        QFETCH(QString, name);
        TempInstallation inst(TempInstallation::Engine::SQLite);
        QVERIFY(inst.ok());
        test::ScriptedPrompter prompter;
        core::SessionState session;
        QString problem;
        // Catalogues that save report the refusal through the prompter and leave problem empty;
        // the forms return it in their result instead.
        if (catalogue == QLatin1String("division")) {
            Division d;
            d.Name = name;
            QCOMPARE(Divisions(prompter).save(d, session).focus, Divisions::Field::Name);
            QCOMPARE(rows(QStringLiteral("Empresa")), 0);
        } else if (catalogue == QLatin1String("department")) {
            Department d;
            d.Name = name;
            QCOMPARE(Departments(prompter, 1).save(d).focus, Departments::Field::Name);
            QCOMPARE(rows(QStringLiteral("Dep")), 0);
        } else if (catalogue == QLatin1String("user")) {
            Users::SaveInput in;
            in.name = QStringLiteral("ana");
            in.password = in.confirmation = QStringLiteral("secreta");
            in.fullName = name;
            // The bad full name is caught while the login name is still valid, and then the bad
            // login name is caught with a valid full name; neither save may write a row.
            QCOMPARE(Users(prompter).save(in, session).focus, Users::Field::FullName);
            in.name = name;
            in.fullName = QStringLiteral("Ana");
            QCOMPARE(Users(prompter).save(in, session).focus, Users::Field::Name);
            QCOMPARE(rows(QStringLiteral("Users")), 0);
        } else if (catalogue == QLatin1String("employee")) {
            core::Settings settings;
            core::ConfigOptions config;
            Employees employees(prompter, 1, settings, config);
            Employee e;
            e.Name = QStringLiteral("Ana");
            // The control character sits in Pat, yet focus is expected on the Name field.
            e.Pat = name;
            e.ID2 = QStringLiteral("1");
            e.Normal = 1;
            QString card = QStringLiteral("5");
            Employees::Field focus = Employees::Field::None;
            QVERIFY(!employees.validate(card, e, focus));
            QCOMPARE(focus, Employees::Field::Name);
        } else if (catalogue == QLatin1String("normal")) {
            NormalScheduleForm f;
            f.name = name;
            problem = f.validate().message;
        } else if (catalogue == QLatin1String("hours")) {
            HoursScheduleForm f;
            f.name = name;
            problem = f.validate().message;
        } else {
            OvertimeForm f;
            f.name = name;
            problem = f.validate().message;
        }
        // An empty problem means the text came from the prompter; if the prompter showed nothing,
        // value() at index -1 yields an empty string and the comparison fails.
        if (problem.isEmpty())
            QCOMPARE(prompter.texts().value(prompter.texts().size() - 1), kRefused);
        else
            QCOMPARE(problem, kRefused);
    }
};

QTEST_GUILESS_MAIN(TstCatalogNames)
#include "tst_catalognames.moc"
