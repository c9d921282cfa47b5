/*
 * Drives the analysis window end to end against a SQLite installation filled with demo data. Each
 * window test builds a Fixture, hands the window a selection, settings and a ScriptedPrompter,
 * calls prepare, shows it and waits for isDone. It then checks labels, the log, the prompter's
 * records and the Proceso table. Settings decide whether the run waits for Continuar or continues
 * alone and whether the detailed log is shown. The cancel note is checked directly on counters,
 * without a run.
 */
#include "core/cardnumbers.h"
#include "demo/demodata.h"
#include "storage/database.h"
#include "storage/dialect.h"
#include "support/scriptedprompter.h"
#include "support/tempinstallation.h"
#include "ui/analysis/analyzewindow.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

using namespace marcora;
using analysis::AnalysisRun;
using demo::DemoData;
using test::TempInstallation;
using ui::AnalyzeWindow;

namespace {

struct Fixture
{
    // The demo's first two options agree with the checks below: cards 1001 to 1012 and 12 * 10
    // Proceso rows over 1 to 10 March 2024.
    Fixture() : demo({12, 10, QDate(2024, 3, 1), 5})
    {
        QVERIFY(inst.ok());
        QSqlDatabase db = storage::Database::connection();
        QString error;
        QVERIFY2(demo.createCatalogs(db, error), qPrintable(error));
        QVERIFY2(demo.insertPunches(db, error), qPrintable(error));
    }
    analysis::AnalysisSelection selection() const
    {
        analysis::AnalysisSelection s;
        s.division = demo.divisionId();
        s.firstDate = demo.options().from;
        s.lastDate = demo.lastDate();
        return s;
    }
    // Returns -1 when the count yields no row, a value no comparison below accepts.
    int rows() const
    {
        QSqlQuery q(storage::Database::connection());
        q.exec(QStringLiteral("SELECT COUNT(*) FROM Proceso"));
        return q.next() ? q.value(0).toInt() : -1;
    }
    // Declared before demo, so the installation is built first and destroyed last.
    TempInstallation inst{TempInstallation::Engine::SQLite};
    DemoData demo;
};

// Finds a descendant by object name; null when no child has that name.
template <typename T> T* child(QWidget& w, const char* name)
{
    return w.findChild<T*>(QString::fromLatin1(name));
}

} // namespace

class TstAnalyzeWindow : public QObject
{
    Q_OBJECT

private slots:
    void runsAndContinues()
    {
        Fixture f;
        core::Settings settings;
        // With AnalisisContinue off the run waits for Continuar, which stays disabled until the
        // analysis ends.
        settings.AnalisisContinue = false;
        settings.AnalisisMsg = true;
        test::ScriptedPrompter prompter;
        AnalyzeWindow w(settings, f.selection(), prompter);
        QVERIFY(w.prepare());
        QCOMPARE(child<QLabel>(w, "lbl_Range")->text(),
                 QStringLiteral("Del 01/03/2024 al 10/03/2024, Todos los empleados."));
        QCOMPARE(child<QPushButton>(w, "btn_Continue")->text(), QStringLiteral("C&ontinuar..."));
        QVERIFY(!child<QPushButton>(w, "btn_Continue")->isEnabled());
        QVERIFY(w.minimumWidth() == 445 && w.minimumHeight() == 363);
        w.show();
        // The analysis runs while the event loop turns; QTRY keeps processing events and polls for
        // up to 20 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(w.isDone(), 20000);
        QCOMPARE(child<QLabel>(w, "lbl_Action")->text(), QStringLiteral("Análisis Concluído"));
        QCOMPARE(child<QProgressBar>(w, "pg_Progress")->value(), 100);
        QVERIFY(child<QPlainTextEdit>(w, "txt_Log")->isEnabled());
        const QString log = child<QPlainTextEdit>(w, "txt_Log")->toPlainText();
        // Cards appear as the settings show them, not as stored keys.
        bool cardShown = false;
        // Each card is formatted through the settings and wrapped in spaces, so a stored key
        // appearing in the log would not count.
        for (int card = 1001; card <= 1012; ++card)
            cardShown = cardShown || log.contains(QLatin1Char(' ') +
                                                  core::FormatCardNumber(core::cardKey(card), settings) +
                                                  QLatin1Char(' '));
        QVERIFY2(cardShown, qPrintable(log));
        const analysis::MessageLog& counts = w.analysisRun().log();
        QCOMPARE(child<QLabel>(w, "lbl_Messages")->text(), counts.caption(1));
        QCOMPARE(child<QLabel>(w, "lbl_Lines")->text(), counts.linesCaption());
        // Shown message lines start with M, A or E and three digits; their count must equal the
        // number the message log reports as shown.
        QCOMPARE(log.count(QRegularExpression(QStringLiteral("^[MAE]\\d{3} "),
                                              QRegularExpression::MultilineOption)),
                 counts.shownLines());
        QVERIFY(w.isVisible());
        QTest::mouseClick(child<QPushButton>(w, "btn_Continue"), Qt::LeftButton);
        QVERIFY(w.completed());
        QVERIFY(!w.isVisible());
        // After Continuar the run is saved: one Proceso row for each of the 12 employees on each
        // of the 10 days.
        QCOMPARE(f.rows(), 12 * 10);
    }

    void autoContinueWithoutWarnings()
    {
        Fixture f;
        core::Settings settings;
        settings.AnalisisContinue = true;
        settings.AnalisisDet = false;
        test::ScriptedPrompter prompter;
        analysis::AnalysisSelection sel = f.selection();
        // One card over three days, a span on which the run logs nothing of kinds 2 and 3, so
        // AutoContinuar proceeds without stopping.
        sel.lastDate = sel.firstDate.addDays(2); // Friday to Sunday of office staff
        sel.firstCard = DemoData::cardKey(1002);
        sel.lastCard = sel.firstCard;
        AnalyzeWindow w(settings, sel, prompter);
        QVERIFY(w.prepare());
        // With AnalisisDet off the window is the compact 445 by 168 and the log stays hidden.
        QCOMPARE(w.size(), QSize(445, 168));
        QVERIFY(!child<QPlainTextEdit>(w, "txt_Log")->isVisibleTo(&w));
        QCOMPARE(child<QPushButton>(w, "btn_Continue")->text(), QStringLiteral("AutoC&ontinuar"));
        w.show();
        QTRY_VERIFY_WITH_TIMEOUT(w.isDone(), 20000);
        QCOMPARE(w.analysisRun().log().count(2) + w.analysisRun().log().count(3), 0);
        // AutoContinuar closes the window by itself once done, so its visibility is polled as
        // well.
        QTRY_VERIFY(!w.isVisible());
        QVERIFY(w.completed());
    }

    void cancelAskedAndAnswered()
    {
        Fixture f;
        core::Settings settings;
        test::ScriptedPrompter prompter;
        // The single true answers the cancel question with Yes.
        prompter.answers = {true};
        AnalyzeWindow w(settings, f.selection(), prompter);
        QVERIFY(w.prepare());
        // Out of reach while the run writes to it, yet its text keeps the colour it has when enabled.
        auto* log = child<QPlainTextEdit>(w, "txt_Log");
        QVERIFY(!log->isEnabled());
        QCOMPARE(log->palette().color(QPalette::Disabled, QPalette::Text),
                 log->palette().color(QPalette::Active, QPalette::Text));
        QCOMPARE(log->palette().color(QPalette::Disabled, QPalette::Base),
                 log->palette().color(QPalette::Active, QPalette::Base));
        // Cancelled before the worker reaches its first day: the question, then the window closes
        // with a note that nothing was kept.
        w.show();
        // Clicked straight after show, before any day is analysed, so the note reports nothing
        // kept.
        QTest::mouseClick(child<QPushButton>(w, "btn_Cancel"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(w.isDone(), 20000);
        QVERIFY(!w.completed());
        QCOMPARE(w.outcome(), int(core::RunOutcome::Cancelled));
        QCOMPARE(prompter.texts(), (QStringList{AnalysisRun::cancelQuestion(),
                                                QStringLiteral("Cancelado: no se guardó nada.")}));
        QVERIFY(!w.isVisible());
    }

    void cancelNoteSaysWhatWasKept_data()
    {
        // Zero, one and 62 written rows pick the three wordings; the employee position comes from
        // employeesStarted out of employeeCount.
        QTest::addColumn<qint64>("written");
        QTest::addColumn<QString>("note");
        QTest::newRow("nada") << qint64(0) << "Cancelado: no se guardó nada.";
        QTest::newRow("un día") << qint64(1)
                                << "Cancelado: se guardó el día ya analizado (empleado 3 de 10); los demás "
                                   "quedaron como estaban.";
        QTest::newRow("varios días")
            << qint64(62)
            << "Cancelado: se guardaron los 62 días ya analizados (empleado 3 de 10); los "
               "demás quedaron como estaban.";
    }
    void cancelNoteSaysWhatWasKept()
    {
        QFETCH(qint64, written);
        QFETCH(QString, note);
        AnalysisRun::Counters c;
        c.employeesStarted = 3;
        c.employeeCount = 10;
        c.rowsWritten = written;
        QCOMPARE(AnalyzeWindow::cancelNote(c), note);
    }

    void emptySelectionIsNotShown()
    {
        Fixture f;
        core::Settings settings;
        test::ScriptedPrompter prompter;
        analysis::AnalysisSelection sel = f.selection();
        // A department and division matching no employee make prepare fail before the window is
        // shown; the one message is the empty-selection text after Error: .
        sel.department = QStringLiteral("-1");
        sel.division = 999;
        AnalyzeWindow w(settings, sel, prompter);
        QVERIFY(!w.prepare());
        QCOMPARE(prompter.texts(),
                 QStringList{QStringLiteral("Error: ") + AnalysisRun::emptySelectionText()});
        QVERIFY(!w.completed());
    }
};

QTEST_MAIN(TstAnalyzeWindow)
#include "tst_analyzewindow.moc"
