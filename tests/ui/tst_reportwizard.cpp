/*
 * Exercises the report wizard and the pieces around it. These are the report catalogue, the
 * per-division choices kept through ConfigTable, and the advice that compares a request with the
 * last analysis. They also cover the wizard's page flow, preview building, cancelling and saving
 * on a worker, and the quick period ranges. Tests that need a database create their own
 * TempInstallation. init() clears the per-user state file before every test function, so a period
 * stored by one test never reaches the next. Messages are collected by ScriptedPrompter rather
 * than shown.
 */
#include "core/cardnumbers.h"
#include "core/sessionstate.h"
#include "core/userstate.h"
#include "reports/reportbuilder.h"
#include "reports/reportcatalog.h"
#include "reports/wizardchoices.h"
#include "storage/configtable.h"
#include "storage/database.h"
#include "storage/dialect.h"
#include "support/scriptedprompter.h"
#include "support/tempinstallation.h"
#include "ui/reports/previewwindow.h"
#include "ui/reports/reportwizard.h"
#include "ui/widgets/datefield.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSemaphore>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <atomic>

using namespace marcora;
using namespace marcora::reports;
using storage::ConfigTable;
using test::TempInstallation;

// Qt Test runs these slots in the order declared: initTestCase once, then init before each test,
// and each _data function before its test.
class TestReportWizard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void catalogue();
    void storedChoices();
    void recommendation_data();
    void recommendation();
    void wizardToPreview();
    void previewWhileBuilding();
    void previewSavesEachForm_data();
    void previewSavesEachForm();
    void periods_data();
    void periods();
    void datesPageShowsWhatRuns();
};

namespace {
// The user's own state, which the temporary installation keeps in its own folder.
void forgetUserState()
{
    // clear() removes every key in the user's state file, including the last period, so a new
    // wizard falls back to the division's stored range.
    QSettings(core::UserState::filePath(), QSettings::IniFormat).clear();
}

// Types a date into a date field the way a user does: the field's whole text, then Tab.
void typeDate(QDateEdit* field, const QString& text)
{
    // Focus and select-all make the typed text replace the whole date rather than insert into it.
    // Tab then leaves the field as a user would before the test reads its value.
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Tab);
}
} // namespace

void TestReportWizard::initTestCase()
{
    // QStandardPaths test mode points the writable locations at test-specific folders, so the user
    // state written here never touches a real profile.
    QStandardPaths::setTestModeEnabled(true);
}

void TestReportWizard::init()
{
    // Runs before every test function, not once per run, because several tests store a user
    // period.
    forgetUserState();
}

void TestReportWizard::catalogue()
{
    // The catalogue has 25 entries, indexed 0 to 24. at(25), one past the last index, still yields
    // an entry, labelled "Ninguno".
    const auto& e = ReportCatalog::entries();
    QCOMPARE(e.size(), 25);
    QCOMPARE(e[1].code, 3000);
    QCOMPARE(e[9].label, QStringLiteral("Reporte de retardos / salida a destiempo"));
    QCOMPARE(e[11].steps, QStringLiteral("010203090699"));
    QCOMPARE(e[24].code, 1000);
    QVERIFY(ReportCatalog::isAvailable(3011));
    QVERIFY(ReportCatalog::isAvailable(5000));
    QVERIFY(ReportCatalog::isAvailable(7000));
    QCOMPARE(ReportCatalog::at(25).label, QStringLiteral("Ninguno"));
}

// The choices are kept per division; with "Completed" already "1", a run without analysis keeps
// the stored dates and employees; an inconsistent stored range is forgotten as a whole.
void TestReportWizard::storedChoices()
{
    TempInstallation inst;
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    test::ScriptedPrompter p;

    // First visit.
    WizardChoices c = WizardChoices::read(3, p);
    // A division with nothing stored reads report 0, not completed, with no last analysis.
    QCOMPARE(c.report, 0);
    QVERIFY(!c.completed);
    QVERIFY(!c.lastAnalysisKnown());

    WizardRequest r;
    r.report = 3;
    r.analyse = true;
    r.struType = 2;
    r.empFrom = core::cardKey(5);
    r.empTo = core::cardKey(9);
    r.dateFrom = QDate(2024, 3, 1);
    r.dateTo = QDate(2024, 3, 31);
    // Passing false writes Completed as "0". Only the separate storeCompleted call marks the run
    // as finished, so a run interrupted between the two stays unfinished. Dates are stored as
    // dd/MM/yyyy text, as Rep3DateTo shows.
    storeWizardChoices(3, r, false, QDate(2024, 4, 2), p);
    QCOMPARE(ConfigTable::ConfigRead(QStringLiteral("Rep3Completed"), QString(), p), QStringLiteral("0"));
    storeCompleted(3, p);
    QCOMPARE(ConfigTable::ConfigRead(QStringLiteral("Rep3EmpFrom"), QString(), p), core::cardKey(5));
    QCOMPARE(ConfigTable::ConfigRead(QStringLiteral("Rep3DateTo"), QString(), p),
             QStringLiteral("31/03/2024"));

    // Reading back returns the report, structure type, card range and the date the analysis was
    // made, 2 April.
    c = WizardChoices::read(3, p);
    QCOMPARE(c.report, 3);
    QVERIFY(c.lastAnalysisKnown());
    QCOMPARE(c.lastMade, QDate(2024, 4, 2));
    QCOMPARE(c.struType, 2);
    QCOMPARE(c.empTo, core::cardKey(9));
    QCOMPARE(WizardChoices::read(4, p).report, 0); // another division keeps its own

    // Without analysis and with a known analysis: the six values stay.
    WizardRequest other;
    other.report = 1;
    other.struType = 1;
    other.dateFrom = QDate(2024, 5, 1);
    other.dateTo = QDate(2024, 5, 2);
    // With analyse left false and true passed, only the report changes to 1. The stored dates,
    // structure type and lastMade date of the earlier analysis stay.
    storeWizardChoices(3, other, true, QDate(2024, 5, 3), p);
    c = WizardChoices::read(3, p);
    QCOMPARE(c.report, 1);
    QCOMPARE(c.dateFrom, QDate(2024, 3, 1));
    QCOMPARE(c.struType, 2);
    QCOMPARE(c.lastMade, QDate(2024, 4, 2));

    // A stored first card above the last one: the last analysis is forgotten.
    ConfigTable::ConfigWrite(QStringLiteral("Rep3EmpFrom"), core::cardKey(20), p);
    // With the stored first card 20 above the last card 9, read drops the whole analysis silently.
    // Completed turns false, struType is 0, the dates are invalid and empDep is "-1", and no
    // message is produced.
    c = WizardChoices::read(3, p);
    QVERIFY(!c.completed);
    QCOMPARE(c.struType, 0);
    QVERIFY(!c.dateFrom.isValid());
    QCOMPARE(c.empDep, QStringLiteral("-1"));
    QVERIFY(p.entries.isEmpty());
}

void TestReportWizard::recommendation_data()
{
    QTest::addColumn<int>("reqType");
    QTest::addColumn<int>("reqFrom");
    QTest::addColumn<int>("reqTo");
    QTest::addColumn<QDate>("dateFrom");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("start");
    QTest::addColumn<bool>("noEnabled");
    QTest::addColumn<bool>("noSelected");

    // Each row is compared with one last analysis: cards 5 to 9, March 2024, made 2 April. Cards 6
    // to 9 on the same day are inside, so No is enabled and selected. A day later, No is enabled
    // but not selected. Cards 4 to 9, or all employees (type 1), fall outside the range, and 29
    // February is before 1 March.
    const QDate made(2024, 4, 2);
    QTest::newRow("inside, same day")
        << 2 << 6 << 9 << QDate(2024, 3, 2) << made
        << "El rango de los datos solicitados está dentro de la información analizada, la que" << true
        << true;
    QTest::newRow("inside, later")
        << 2 << 5 << 9 << QDate(2024, 3, 1) << made.addDays(1)
        << "El rango de los datos solicitados está dentro de la información analizada, sin" << true << false;
    QTest::newRow("wider range") << 2 << 4 << 9 << QDate(2024, 3, 1) << made
                                 << "El rango de empleados solicitado está fuera" << false << false;
    QTest::newRow("all after a range") << 1 << 0 << 0 << QDate(2024, 3, 1) << made
                                       << "El rango de empleados solicitado está fuera" << false << false;
    QTest::newRow("earlier date") << 2 << 5 << 9 << QDate(2024, 2, 29) << made
                                  << "El rango de fecha solicitado está fuera" << false << false;
}

void TestReportWizard::recommendation()
{
    QFETCH(int, reqType);
    QFETCH(int, reqFrom);
    QFETCH(int, reqTo);
    QFETCH(QDate, dateFrom);
    QFETCH(QDate, today);
    WizardChoices last;
    last.completed = true;
    last.lastMade = QDate(2024, 4, 2);
    last.struType = 2;
    last.empFrom = core::cardKey(5);
    last.empTo = core::cardKey(9);
    last.dateFrom = QDate(2024, 3, 1);
    last.dateTo = QDate(2024, 3, 31);
    WizardRequest r;
    r.struType = reqType;
    // Only type 2 carries a card range; other types leave empFrom and empTo empty.
    if (reqType == 2) {
        r.empFrom = core::cardKey(reqFrom);
        r.empTo = core::cardKey(reqTo);
    }
    r.dateFrom = dateFrom;
    r.dateTo = QDate(2024, 3, 31);
    const Recommendation rec = recommend(last, r, today);
    QFETCH(QString, start);
    QVERIFY2(rec.text.startsWith(start), qPrintable(rec.text));
    QTEST(rec.noEnabled, "noEnabled");
    QTEST(rec.noSelected, "noSelected");
    // A default WizardChoices has no completed analysis, so every row also gets the "no previous
    // analysis" text.
    QVERIFY(recommend(WizardChoices(), r, today)
                .text.startsWith(QStringLiteral("No se ha hecho un análisis de datos previo exitoso.")));
}

// Through the wizard without analysis to the preview: the range is checked, the choices are
// stored, the report is generated and shown, and a prepared file saved from the preview loads back.
void TestReportWizard::wizardToPreview()
{
    TempInstallation inst;
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    QVERIFY(inst.loadSession());
    // The full-name column's identifier comes from the current engine's dialect through id(), so
    // the same insert works on each engine.
    const storage::Dialect d = storage::Database::dialect();
    QVERIFY(
        inst.exec(QStringLiteral("INSERT INTO Empresa (Name, FullName) VALUES ('Norte', 'Planta Norte')")));
    QVERIFY(
        inst.exec(QStringLiteral("INSERT INTO Emplea (ID, Emp, Name, Pat, %1) VALUES (?, 1, 'Ana', 'Ruiz', "
                                 "'Ana Ruiz')")
                      .arg(d.id("Full")),
                  {core::cardKey(15)}));
    core::session().CurrentDivisionId = 1;
    test::ScriptedPrompter p;
    QWidget main;
    // Parented to main, the wizard is destroyed with it at the end of the test.
    auto* w = new ui::ReportWizard(p, &main);
    w->show();
    auto* list = w->findChild<QListWidget*>(QStringLiteral("lst_Report"));
    auto* next = w->findChild<QPushButton*>(QStringLiteral("btn_Next"));
    QVERIFY(list && next);
    // An entry can be chosen exactly when this version can produce it.
    for (int i = 0; i < list->count(); ++i)
        QCOMPARE(bool(list->item(i)->flags() & Qt::ItemIsEnabled), reports::ReportCatalog::at(i).available);
    // Row 1 is "Reporte de labores detallado", whose flow has five steps, so the step label reads
    // "Paso 1 de 5".
    list->setCurrentRow(1);
    QCOMPARE(w->findChild<QLabel*>(QStringLiteral("lbl_Report"))->text(),
             QStringLiteral("Reporte de labores detallado"));
    QCOMPARE(w->findChild<QLabel*>(QStringLiteral("lbl_Step"))->text(), QStringLiteral("Paso 1 de 5"));
    next->click();
    QCOMPARE(w->currentPage(), QStringLiteral("02"));
    w->findChild<QRadioButton*>(QStringLiteral("opt_Range"))->setChecked(true);
    w->findChild<QLineEdit*>(QStringLiteral("txt_From"))->setText(QStringLiteral("20"));
    w->findChild<QLineEdit*>(QStringLiteral("txt_To"))->setText(QStringLiteral("10"));
    // A first card above the last is refused and the wizard stays on page "02".
    next->click();
    QCOMPARE(p.texts(), QStringList{QStringLiteral("Error: En valor de inicio es superior al valor final.")});
    QCOMPARE(w->currentPage(), QStringLiteral("02"));
    // Cards of up to 15 digits (IDDigits 15) are numbers too, beyond the 32-bit range.
    p.clear();
    // Widening both fields to 15 characters lets ten-digit cards be typed. 3000000001 against
    // 3000000000 is still refused, so the cards are compared as numbers beyond the 32-bit range.
    for (const char* name : {"txt_From", "txt_To"})
        w->findChild<QLineEdit*>(QLatin1String(name))->setMaxLength(15);
    w->findChild<QLineEdit*>(QStringLiteral("txt_From"))->setText(QStringLiteral("3000000001"));
    w->findChild<QLineEdit*>(QStringLiteral("txt_To"))->setText(QStringLiteral("3000000000"));
    next->click();
    QCOMPARE(p.texts(), QStringList{QStringLiteral("Error: En valor de inicio es superior al valor final.")});
    QCOMPARE(w->currentPage(), QStringLiteral("02"));
    w->findChild<QLineEdit*>(QStringLiteral("txt_From"))->setText(QStringLiteral("15"));
    w->findChild<QLineEdit*>(QStringLiteral("txt_To"))->setText(QStringLiteral("15"));
    // A valid one-card range, 15 to 15, moves on to the dates page "03".
    next->click();
    QCOMPARE(w->currentPage(), QStringLiteral("03"));
    // A last date before the first is refused with a message that says so.
    p.clear();
    w->findChild<QDateEdit*>(QStringLiteral("cal_From"))->setDate(QDate(2024, 3, 31));
    w->findChild<QDateEdit*>(QStringLiteral("cal_To"))->setDate(QDate(2024, 3, 1));
    // 31 March to 1 March is refused with its own message and the wizard stays on page "03".
    next->click();
    QCOMPARE(p.texts(), QStringList{QStringLiteral("Error: La fecha final es anterior a la fecha inicial.")});
    QCOMPARE(w->currentPage(), QStringLiteral("03"));
    w->findChild<QDateEdit*>(QStringLiteral("cal_From"))->setDate(QDate(2024, 3, 1));
    w->findChild<QDateEdit*>(QStringLiteral("cal_To"))->setDate(QDate(2024, 3, 31));
    next->click();
    // After the dates comes page "06", the analysis question. With no earlier analysis, "opt_No"
    // starts disabled.
    QCOMPARE(w->currentPage(), QStringLiteral("06"));
    QVERIFY(w->findChild<QLabel*>(QStringLiteral("lbl_Recommend"))
                ->text()
                .startsWith(QStringLiteral("No se ha hecho un análisis de datos previo exitoso.")));
    QVERIFY(!w->findChild<QRadioButton*>(QStringLiteral("opt_No"))->isEnabled());
    // Printing without analysis is still possible once the choice is made by hand.
    w->findChild<QRadioButton*>(QStringLiteral("opt_No"))->setEnabled(true);
    w->findChild<QRadioButton*>(QStringLiteral("opt_No"))->setChecked(true);
    // The last page "99" renames Next to "&Finalizar".
    next->click();
    QCOMPARE(w->currentPage(), QStringLiteral("99"));
    QCOMPARE(next->text(), QStringLiteral("&Finalizar"));
    p.clear();
    ui::PreviewWindow* preview = nullptr;
    // The lambda keeps the preview window the wizard emits, so it can be checked after the wizard
    // hides.
    connect(w, &ui::ReportWizard::previewOpened, this,
            [&](QWidget* pw) { preview = qobject_cast<ui::PreviewWindow*>(pw); });
    // Finishing hides the wizard and opens the preview. Any messages become the failure text if no
    // preview arrived.
    next->click();
    QVERIFY(!w->isVisible());
    QVERIFY2(preview, qPrintable(p.texts().join('|')));
    // The selection holds the chosen card key and the full name from the division's Empresa row.
    QCOMPARE(w->selection().firstCard, core::cardKey(15));
    QCOMPARE(w->selection().divisionFullName, QStringLiteral("Planta Norte"));
    QVERIFY(preview->document().allTexts().contains(QStringLiteral("Empleado 00015")));
    // One page: the page field is disabled and the caption is the title and " (Listo)".
    QCOMPARE(preview->windowTitle(), QStringLiteral("Marcora : Reporte de labores detallado (Listo)"));
    QVERIFY(!preview->findChild<QSpinBox*>(QStringLiteral("spn_Page"))->isEnabled());

    QTemporaryDir dir;
    // Filter 0 writes the native form and adds ".qrp" to the name given.
    QVERIFY(preview->saveFile(dir.filePath(QStringLiteral("informe")), 0));
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("informe.qrp"))));
    // Loading the saved file back changes the title to a page count, "- 1 página", instead of
    // "(Listo)".
    QVERIFY(preview->loadFile(dir.filePath(QStringLiteral("informe.qrp"))));
    QCOMPARE(preview->windowTitle(), QStringLiteral("Marcora : Reporte de labores detallado - 1 página"));
    // A missing file makes loadFile return false and report the full path through the prompter.
    QVERIFY(!preview->loadFile(dir.filePath(QStringLiteral("falta.qrp"))));
    QCOMPARE(p.texts().last(),
             QStringLiteral("No es posible leer el archivo: ") + dir.filePath(QStringLiteral("falta.qrp")));

    // Stored for the division; re-initialising shows the stored range and the report again.
    WizardChoices c = WizardChoices::read(1, p);
    // The finished run is stored under division 1 with its report, range type 2 and completion.
    QCOMPARE(c.report, 1);
    QVERIFY(c.completed);
    QCOMPARE(c.struType, 2);
    // initialize returns to step 1 and refills the fields from what is stored: the card shows
    // padded as "00015" and the list reselects row 1.
    w->initialize();
    QCOMPARE(w->step(), 1);
    QCOMPARE(w->findChild<QLineEdit*>(QStringLiteral("txt_From"))->text(), QStringLiteral("00015"));
    QCOMPARE(list->currentRow(), 1);

    // An analysis that did not complete: no analysis is known, but the frame still shows what was stored.
    ConfigTable::ConfigWrite(QStringLiteral("Rep1Completed"), QStringLiteral("0"), p);
    ConfigTable::ConfigWrite(QStringLiteral("Rep1LastMade"), QStringLiteral("02/04/2024"), p);
    // With Completed "0" but a LastMade date present, the frame still shows the stored date, cards
    // and period.
    w->initialize();
    QCOMPARE(w->findChild<QLabel*>(QStringLiteral("lbl_LastDate"))->text(),
             QStringLiteral("martes 2 de abril de 2024"));
    QCOMPARE(w->findChild<QLabel*>(QStringLiteral("lbl_LastEmp"))->text(),
             QStringLiteral("Empleado 00015 al 00015"));
    QVERIFY(
        w->findChild<QLabel*>(QStringLiteral("lbl_LastFrom"))->text().endsWith(QStringLiteral(" de 2024")));
    QVERIFY(w->findChild<QLabel*>(QStringLiteral("lbl_LastTo"))->text().startsWith(QStringLiteral("31 de ")));
    // The preview is a separate top-level window, so it is closed here rather than left open after
    // the test.
    preview->close();
}

// The preview opens with the first finished page and says it is still loading; "Cancelar" stops
// the build and the window goes; left alone, the build ends with every page and "(Listo)". The
// build runs on a worker that holds at its first page until the window has been looked at, so the
// cancel lands at a known page.
void TestReportWizard::previewWhileBuilding()
{
    test::ScriptedPrompter p;
    ui::PreviewWindow* opened = nullptr;
    QString captionWhileLoading;
    bool printWhileLoading = true;
    // Atomic because the worker thread writes the page count while the test thread reads it.
    std::atomic<int> built{0};
    // The worker waits on this after the first page until onOpened releases it. This fixes the
    // page at which a cancel is seen.
    QSemaphore looked;
    bool cancel = false;
    // Runs when the window first appears: it records the caption and print state while loading,
    // optionally presses Cancel, and then lets the worker continue.
    const auto onOpened = [&](ui::PreviewWindow* w) {
        opened = w;
        captionWhileLoading = w->windowTitle();
        printWhileLoading = w->findChild<QToolButton*>(QStringLiteral("btn_Print"))->isEnabled();
        if (cancel)
            QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("btn_Cancel")), Qt::LeftButton);
        looked.release();
    };
    // Called by build with a page hook. After each page the hook's answer is returned to the
    // builder, and a build stopped with ReportCancelled yields no document.
    const ui::PreviewWindow::Generate generate = [&](const ui::PreviewWindow::PageHook& hook,
                                                     core::Prompter&) -> std::optional<ReportDocument> {
        BuildOptions o;
        o.onPage = [&](const ReportDocument& d) {
            const bool go = hook(d);
            built = d.pageCount();
            if (d.pageCount() == 1)
                looked.acquire();
            return go;
        };
        try {
            ReportBuilder b(QStringLiteral("Marcora : Prueba"), false, o);
            // 400 bands 12 units high are enough for more than five pages.
            for (int i = 0; i < 400; ++i) {
                Band line(12);
                line.text(0, 0, 100, 12, QStringLiteral("Línea %1").arg(i + 1));
                b.add(line);
            }
            return b.finish();
        } catch (const ReportCancelled&) {
            return std::nullopt;
        }
    };
    cancel = true;
    // A cancelled build returns a null pointer, and the opened window deletes itself afterwards,
    // which QTRY_VERIFY waits for.
    QPointer<ui::PreviewWindow> shown = ui::PreviewWindow::build(generate, p, nullptr, onOpened);
    QVERIFY(!shown);
    QVERIFY(opened);
    QVERIFY2(captionWhileLoading.endsWith(QStringLiteral("(Cargando...)")), qPrintable(captionWhileLoading));
    QVERIFY(!printWhileLoading);
    // Released after page 1, the worker finishes page 2 and only there does its hook report the
    // cancel, so exactly two pages are built.
    QCOMPARE(built.load(), 2); // stopped at the next page
    QPointer<ui::PreviewWindow> gone(opened);
    QTRY_VERIFY(gone.isNull());

    opened = nullptr;
    cancel = false;
    // Left alone, build returns the same window it opened, with every page, the "(Listo)" caption
    // and printing and paging enabled.
    shown = ui::PreviewWindow::build(generate, p, nullptr, onOpened);
    QVERIFY(shown);
    QCOMPARE(shown.data(), opened);
    QVERIFY(shown->document().pageCount() > 5);
    QCOMPARE(shown->windowTitle(),
             QStringLiteral("Marcora : Prueba - %1 páginas (Listo)").arg(shown->document().pageCount()));
    QVERIFY(shown->findChild<QToolButton*>(QStringLiteral("btn_Print"))->isEnabled());
    QVERIFY(shown->findChild<QSpinBox*>(QStringLiteral("spn_Page"))->isEnabled());
    shown->close();
    QVERIFY(p.entries.isEmpty());
}

void TestReportWizard::previewSavesEachForm_data()
{
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("file");
    QTest::newRow("qrp") << 0 << QStringLiteral("informe.qrp");
    QTest::newRow("pdf") << 1 << QStringLiteral("informe.pdf");
    QTest::newRow("txt") << 2 << QStringLiteral("informe.txt");
    QTest::newRow("csv") << 3 << QStringLiteral("informe.csv");
    QTest::newRow("xlsx") << 4 << QStringLiteral("informe.xlsx");
}

// Saves run on a worker while the window stays up: a report long enough to show its progress
// comes out whole in every form, and the window's buttons come back afterwards.
void TestReportWizard::previewSavesEachForm()
{
    QFETCH(int, filter);
    QFETCH(QString, file);
    // Each of the 3000 bands also records one row in a number column, so the table forms (csv,
    // xlsx) have data as well as the page forms.
    ReportBuilder b(QStringLiteral("Marcora : Prueba"), false);
    b.setColumns({{QStringLiteral("Línea"), CellType::Number}});
    for (int i = 0; i < 3000; ++i) {
        Band line(12);
        line.text(0, 0, 100, 12, QStringLiteral("Línea %1").arg(i + 1));
        b.add(line);
        b.record({QString::number(i + 1)});
    }
    const ReportDocument doc = b.finish();
    QVERIFY(doc.pageCount() > 50);
    test::ScriptedPrompter p;
    ui::PreviewWindow w(doc, p);
    // The window lives on the stack, so delete-on-close must be off or closing it would free it a
    // second time.
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.show();
    QTemporaryDir dir;
    // saveFile returns only after the file is written, so its size can be checked on the next
    // line. No message and buttons re-enabled show the worker has finished.
    QVERIFY(w.saveFile(dir.filePath(QStringLiteral("informe")), filter));
    QVERIFY(p.entries.isEmpty());
    QVERIFY(QFileInfo(dir.filePath(file)).size() > 1000);
    QVERIFY(w.findChild<QToolButton*>(QStringLiteral("btn_Save"))->isEnabled());
    QVERIFY(w.findChild<QPushButton*>(QStringLiteral("btn_Close"))->isEnabled());
    // The csv holds the last record number, 3000, so no rows were cut off.
    if (filter == 3) {
        QFile csv(dir.filePath(file));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        QVERIFY(csv.readAll().contains("3000"));
    }
}

void TestReportWizard::periods_data()
{
    using P = ui::PeriodButtons::Period;
    QTest::addColumn<P>("period");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    // Previous fortnight from the 16th gives the 1st to the 15th of the same month. From the 15th
    // it gives the 16th to the end of the month before. Previous week is the Monday-to-Sunday week
    // before the one holding today, so Monday the 11th and Sunday the 17th both give 4 to 10
    // March.
    QTest::newRow("previous month, leap February")
        << P::PreviousMonth << QDate(2024, 3, 15) << QDate(2024, 2, 1) << QDate(2024, 2, 29);
    QTest::newRow("previous month across the year")
        << P::PreviousMonth << QDate(2024, 1, 10) << QDate(2023, 12, 1) << QDate(2023, 12, 31);
    QTest::newRow("first fortnight ended")
        << P::PreviousFortnight << QDate(2024, 3, 16) << QDate(2024, 3, 1) << QDate(2024, 3, 15);
    QTest::newRow("on the 15th, the month before's second half")
        << P::PreviousFortnight << QDate(2024, 3, 15) << QDate(2024, 2, 16) << QDate(2024, 2, 29);
    QTest::newRow("second fortnight across the year")
        << P::PreviousFortnight << QDate(2024, 1, 5) << QDate(2023, 12, 16) << QDate(2023, 12, 31);
    QTest::newRow("previous week from a Wednesday")
        << P::PreviousWeek << QDate(2024, 3, 13) << QDate(2024, 3, 4) << QDate(2024, 3, 10);
    QTest::newRow("previous week from a Monday")
        << P::PreviousWeek << QDate(2024, 3, 11) << QDate(2024, 3, 4) << QDate(2024, 3, 10);
    QTest::newRow("previous week from a Sunday")
        << P::PreviousWeek << QDate(2024, 3, 17) << QDate(2024, 3, 4) << QDate(2024, 3, 10);
    QTest::newRow("this month up to today")
        << P::ThisMonth << QDate(2024, 3, 20) << QDate(2024, 3, 1) << QDate(2024, 3, 20);
}

void TestReportWizard::periods()
{
    QFETCH(ui::PeriodButtons::Period, period);
    QFETCH(QDate, today);
    // range is a pure function of the period and the given day, so the calendar is checked without
    // the real clock.
    const auto [from, to] = ui::PeriodButtons::range(period, today);
    QTEST(from, "from");
    QTEST(to, "to");
}

// The dates page shows the dates a run uses as text that can be typed; a calendar moved to another
// month without a click changes nothing; the quick periods fill both fields; the last page says
// the period; a new wizard starts with the period this user last asked for.
void TestReportWizard::datesPageShowsWhatRuns()
{
    TempInstallation inst;
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    QVERIFY(inst.loadSession());
    QVERIFY(
        inst.exec(QStringLiteral("INSERT INTO Empresa (Name, FullName) VALUES ('Norte', 'Planta Norte')")));
    core::session().CurrentDivisionId = 1;
    test::ScriptedPrompter p;
    QWidget main;
    auto* w = new ui::ReportWizard(p, &main);
    w->show();
    auto* next = w->findChild<QPushButton*>(QStringLiteral("btn_Next"));
    // Row 3, then Next twice, goes from the list through the default employee page to the dates
    // page "03".
    w->findChild<QListWidget*>(QStringLiteral("lst_Report"))->setCurrentRow(3);
    next->click();
    next->click();
    QCOMPARE(w->currentPage(), QStringLiteral("03"));
    auto* from = w->findChild<QDateEdit*>(QStringLiteral("cal_From"));
    auto* to = w->findChild<QDateEdit*>(QStringLiteral("cal_To"));
    QVERIFY(from && to);

    typeDate(from, QStringLiteral("01/06/2024"));
    typeDate(to, QStringLiteral("01/07/2024"));
    QCOMPARE(from->date(), QDate(2024, 6, 1));
    QCOMPARE(to->text(), QStringLiteral("01/07/2024"));
    // Browsing the pop-up to August without clicking a day leaves the date as it is shown.
    to->calendarWidget()->setCurrentPage(2024, 8);
    QCOMPARE(to->date(), QDate(2024, 7, 1));
    QCOMPARE(to->text(), QStringLiteral("01/07/2024"));

    const QDate today = QDate::currentDate();
    // The previous-month button works from the real current date: the first of last month to the
    // day before the first of this month.
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("btn_PreviousMonth")), Qt::LeftButton);
    QCOMPARE(from->date(), QDate(today.year(), today.month(), 1).addMonths(-1));
    QCOMPARE(to->date(), QDate(today.year(), today.month(), 1).addDays(-1));

    typeDate(from, QStringLiteral("01/08/2024"));
    typeDate(to, QStringLiteral("31/08/2024"));
    next->click();
    QCOMPARE(w->currentPage(), QStringLiteral("06"));
    w->findChild<QRadioButton*>(QStringLiteral("opt_No"))->setEnabled(true);
    w->findChild<QRadioButton*>(QStringLiteral("opt_No"))->setChecked(true);
    // Same shortcut as in wizardToPreview: "opt_No" is enabled by hand so the final page can be
    // reached without an analysis.
    next->click();
    QCOMPARE(w->currentPage(), QStringLiteral("99"));
    // The day count includes both ends: 1 to 31 August is 31 days.
    QCOMPARE(w->findChild<QLabel*>(QStringLiteral("lbl_Period"))->text(),
             QStringLiteral("Del 01/08/2024 al 31/08/2024 (31 días)"));
    // Finishing stores this user's period, 1 to 31 August 2024, as well as the selection.
    next->click();
    QCOMPARE(w->selection().firstDate, QDate(2024, 8, 1));
    QCOMPARE(w->selection().lastDate, QDate(2024, 8, 31));

    // The division's stored analysis range is older: this user's last period wins.
    ConfigTable::ConfigWrite(QStringLiteral("Rep1DateFrom"), QStringLiteral("01/01/2023"), p);
    ConfigTable::ConfigWrite(QStringLiteral("Rep1DateTo"), QStringLiteral("31/01/2023"), p);
    ui::ReportWizard again(p, &main);
    QCOMPARE(again.findChild<QDateEdit*>(QStringLiteral("cal_From"))->date(), QDate(2024, 8, 1));
    QCOMPARE(again.findChild<QDateEdit*>(QStringLiteral("cal_To"))->date(), QDate(2024, 8, 31));
    // Without it, the division's range.
    forgetUserState();
    // With the user state cleared, initialize falls back to the division's January 2023 range.
    again.initialize();
    QCOMPARE(again.findChild<QDateEdit*>(QStringLiteral("cal_From"))->date(), QDate(2023, 1, 1));
    // The preview opened by finishing is a top-level window, so it is closed here; main is a stack
    // object and is left to go out of scope.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top != &main && top->isVisible())
            top->close();
}

// Creates the QApplication and runs the slots. The moc include is needed for the Q_OBJECT class
// declared in this file.
QTEST_MAIN(TestReportWizard)
#include "tst_reportwizard.moc"
