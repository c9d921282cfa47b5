/*
 * Drives the day explanation window end to end in one Qt Test slot. A temporary SQLite
 * installation is filled with demo catalogs and punches, and an analysis run over the whole demo
 * period stores its results. The clock events browser then opens the explanation for one employee
 * and date, steps to the next day, and exports a PNG and a PDF through a replaced file dialog. The
 * analysis must finish before the browser is built, because the comparison label is expected to
 * report that the stored record matches the analysis.
 */
#include "analysis/analysisrun.h"
#include "catalogs/events.h"
#include "core/sessionstate.h"
#include "demo/demodata.h"
#include "storage/database.h"
#include "support/scriptedprompter.h"
#include "support/tempinstallation.h"
#include "ui/analysis/dayexplanationwindow.h"
#include "ui/analysis/daytimeline.h"
#include "ui/catalogs/eventswindow.h"

#include <QDateEdit>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

using namespace marcora;
using test::TempInstallation;

class TstDayExplanationWindow : public QObject
{
    Q_OBJECT

private slots:
    // From the clock events browser to the explanation of the selected employee and date, then
    // the next day, and the picture and the document saved.
    void fromTheEventsBrowser()
    {
        TempInstallation inst(TempInstallation::Engine::SQLite);
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        QVERIFY(inst.loadSession());
        demo::DemoData demo({10, 7, QDate(2024, 3, 1), 4});
        QSqlDatabase db = storage::Database::connection();
        QString error;
        QVERIFY2(demo.createCatalogs(db, error), qPrintable(error));
        QVERIFY2(demo.insertPunches(db, error), qPrintable(error));
        // Set on the global session before any window exists, so the events browser built below
        // lists this division's employees.
        core::session().CurrentDivisionId = demo.divisionId();
        core::session().CurrentUserLevel = 1;
        {
            test::ScriptedPrompter prompter;
            analysis::AnalysisRun run(core::session().settings, prompter);
            analysis::AnalysisSelection sel;
            sel.division = demo.divisionId();
            sel.firstDate = demo.options().from;
            sel.lastDate = demo.lastDate();
            // prepare must succeed before run; the selection covers the demo from its first date
            // through its last.
            QVERIFY(run.prepare(sel));
            core::CallbackJobContext job;
            QCOMPARE(run.run(job), core::RunOutcome::Completed);
        }

        test::ScriptedPrompter prompter;
        ui::EventsWindow events(prompter);
        auto* employees = events.findChild<QTableView*>(QStringLiteral("grd_Employees"));
        auto* grid = events.findChild<QTableWidget*>(QStringLiteral("grd_Events"));
        // Row 8 of the grid is expected to be the same employee as demo.employees()[8], whose card
        // is checked below.
        employees->setCurrentIndex(employees->model()->index(8, 0)); // a night shift
        const QString monday = catalogs::ClockEvents::dateText(QDate(2024, 3, 4));
        // Finds the row whose first column shows 4 March 2024 in the browser's own date text; row
        // stays -1 if no row matches.
        int row = -1;
        for (int r = 0; r < grid->rowCount() && row < 0; ++r)
            if (grid->item(r, 0)->text() == monday)
                row = r;
        QVERIFY(row >= 0);
        grid->setCurrentCell(row, 0);
        QTest::mouseClick(events.findChild<QPushButton*>(QStringLiteral("btn_Explain")), Qt::LeftButton);

        // The explanation window is created as a child of the browser, which is why findChild on
        // the browser finds it after the click.
        auto* w = events.findChild<ui::DayExplanationWindow*>();
        QVERIFY(w);
        QVERIFY(w->isVisible());
        QVERIFY(w->isLoaded());
        QCOMPARE(w->findChild<QDateEdit*>(QStringLiteral("txt_Date"))->date(), QDate(2024, 3, 4));
        QCOMPARE(w->explanation().trace.card, demo.cardKey(demo.employees()[8].card));
        const auto* comparison = w->findChild<QLabel*>(QStringLiteral("lbl_Comparison"));
        QCOMPARE(comparison->text(), QStringLiteral("El registro guardado coincide con el análisis."));
        const auto* timeline = w->findChild<ui::DayTimeline*>();
        // For this night-shift employee the timeline axis is expected to run 2 × 86400 = 172800
        // seconds, two whole days.
        QCOMPARE(timeline->trace().axisEnd(), 2 * 86400);
        QVERIFY(!timeline->trace().punches.isEmpty());
        QVERIFY(w->findChild<QPlainTextEdit*>(QStringLiteral("txt_Explanation"))
                    ->toPlainText()
                    .contains(QStringLiteral("Registro resultante:")));

        // The same label pointer is checked again, so the window updates its widgets in place for
        // 5 March.
        QTest::mouseClick(w->findChild<QToolButton*>(QStringLiteral("btn_NextDay")), Qt::LeftButton);
        QCOMPARE(w->explanation().trace.date, QDate(2024, 3, 5));
        QCOMPARE(comparison->text(), QStringLiteral("El registro guardado coincide con el análisis."));

        QTemporaryDir dir;
        QStringList asked;
        // Records each dialog title and answers with a fixed name in the temporary directory,
        // chosen by the suggested extension: a name ending in .png gives dia.png, any other gives
        // dia.pdf.
        w->saveFileDialog = [&](const QString& title, const QString&, const QString& suggested) {
            asked << title;
            return dir.filePath(suggested.endsWith(QLatin1String(".png")) ? QStringLiteral("dia.png")
                                                                          : QStringLiteral("dia.pdf"));
        };
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("btn_SavePng")), Qt::LeftButton);
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("btn_SavePdf")), Qt::LeftButton);
        QCOMPARE(asked.size(), 2);
        const QImage picture(dir.filePath(QStringLiteral("dia.png")));
        // The exported picture has a fixed 1400 × 380 size, whatever the window's size.
        QCOMPARE(picture.size(), QSize(1400, 380));
        QFile pdf(dir.filePath(QStringLiteral("dia.pdf")));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        // A PDF file starts with the bytes "%PDF-".
        QVERIFY(pdf.read(5) == "%PDF-");
        // No message of any kind was shown during the whole walk.
        QVERIFY(prompter.entries.isEmpty());

        // Kept for looking at the window by eye.
        const QString shot = qEnvironmentVariable("MARCORA_EXPLAIN_SHOT");
        if (!shot.isEmpty()) {
            w->setDate(QDate(2024, 3, 4));
            w->resize(1100, 760);
            w->grab().save(shot);
        }
        w->close();
    }
};

// QTEST_MAIN builds the application and runs each private slot; the moc include is needed because
// the Q_OBJECT class lives in this .cpp.
QTEST_MAIN(TstDayExplanationWindow)
#include "tst_dayexplanationwindow.moc"
