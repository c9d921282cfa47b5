/*
 * Drives the holiday list window and its detail dialog against a temporary installation on each
 * engine. open() stores one day for division 1 and one for division 2, then sets the session to
 * division 1, so the list shows only the first. Each detail dialog is handled by an onModal
 * handler registered before the button that opens it is clicked. Afterwards the prompter's
 * recorded texts and direct COUNT queries on Inhabil confirm what the windows did.
 */
#include "core/sessionstate.h"
#include "storage/database.h"
#include "support/guidriver.h"
#include "support/scriptedprompter.h"
#include "support/tempinstallation.h"
#include "ui/catalogs/holidaydetailwindow.h"
#include "ui/catalogs/holidayswindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace marcora;
using test::click;
using test::onModal;
using test::savedNotice;
using test::ScriptedPrompter;
using test::TempInstallation;

namespace {
int count(const QString& sql)
{
    QSqlQuery q(storage::Database::connection());
    // Returns -1 when the query fails or yields no row, which keeps a failure distinguishable from
    // a real count of 0.
    return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
}

} // namespace

class TestHolidayWindows : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempInstallation> m_inst;

    void open(TempInstallation::Engine engine)
    {
        m_inst = std::make_unique<TempInstallation>(engine);
        QVERIFY2(m_inst->ok(), qPrintable(m_inst->error()));
        QVERIFY(m_inst->loadSession());
        core::session().CurrentUserLevel = 5;
        core::session().CurrentDivisionId = 1;
        QVERIFY(m_inst->exec(
            "INSERT INTO Inhabil (Emp, InhDay, InhMonth, Name, Obliga) VALUES (1, 25, 12, 'Navidad', ?)",
            {true}));
        // Division 2's day must survive every deletion made through division 1's window.
        QVERIFY(m_inst->exec(
            "INSERT INTO Inhabil (Emp, InhDay, InhMonth, Name, Obliga) VALUES (2, 16, 9, 'Patria', ?)",
            {false}));
    }

private slots:
    void cleanup() { m_inst.reset(); }

    // engineRows supplies the engine column, so the test runs once per engine.
    void addModifyAndDeleteThroughTheWindows_data() { TempInstallation::engineRows(); }
    void addModifyAndDeleteThroughTheWindows()
    {
        QFETCH(TempInstallation::Engine, engine);
        open(engine);
        ScriptedPrompter p;
        ui::HolidaysWindow w(p);
        w.show();
        QCOMPARE(w.windowTitle(), QString("Marcora"));
        auto* grid = w.findChild<QTableWidget*>("grd_Inhabil");
        QCOMPARE(grid->rowCount(), 1);

        onModal([&](QDialog* d) {
            QCOMPARE(d->objectName(), QString("frm_InhDet"));
            auto* name = d->findChild<QLineEdit*>("txt_Name");
            auto* date = d->findChild<QDateEdit*>("txt_Date");
            auto* obliga = d->findChild<QCheckBox*>("chk_Obliga");
            QCOMPARE(name->maxLength(), 30);
            QCOMPARE(date->date(), QDate::currentDate());
            // A blank name is refused with the first expected message, and focus returns to the
            // name field.
            name->setText("   ");
            click(d, "btn_Ok");
            QCOMPARE(d->focusWidget(), name);
            name->setText(" Año Nuevo ");
            date->setDate(QDate(2030, 1, 1));
            obliga->setChecked(true);
            // OkNew saves the day and clears the fields for another entry without closing the
            // dialog.
            click(d, "btn_OkNew");
            // Cleared for the next day.
            QVERIFY(d->isVisible());
            QCOMPARE(savedNotice(d), QString("Los datos han sido guardados en la base de datos."));
            QCOMPARE(name->text(), QString());
            QCOMPARE(date->date(), QDate::currentDate());
            QVERIFY(!obliga->isChecked());
            name->setText("Otra Navidad");
            date->setDate(QDate(2031, 12, 25));
            // 2031-12-25 has the same day and month as Navidad (25/12); only those are compared,
            // so the second message appears and focus moves to the date.
            click(d, "btn_Ok");
            QVERIFY(d->isVisible());
            QCOMPARE(d->focusWidget(), date);
            click(d, "btn_Cancel");
        });
        click(&w, "btn_Add");
        QCOMPARE(p.texts(),
                 QStringList({"Error: Suministre un nombre corto para el día festivo.",
                              "Error: Ya existe un día inhábil dado de alta con la fecha seleccionada"}));
        // Cancelled after a save: the list still shows the new day, in month order.
        QCOMPARE(grid->rowCount(), 2);
        // Año Nuevo, month 1, now sorts ahead of Navidad, month 12.
        QCOMPARE(grid->item(0, 0)->text(), QString("Año Nuevo"));
        QCOMPARE(grid->item(0, 1)->text(), QString("1"));
        QCOMPARE(grid->item(1, 2)->text(), QString("25"));
        // The query matches on day, month and flag only, with no year column, and Obliga is stored
        // as checked.
        QCOMPARE(
            count("SELECT COUNT(*) FROM Inhabil WHERE Emp = 1 AND InhDay = 1 AND InhMonth = 1 AND Obliga = "
                  "true"),
            1);

        // Modifying keeps the date and changes name and flag; the row stays selected.
        p.clear();
        grid->setCurrentCell(1, 0);
        onModal([&](QDialog* d) {
            auto* date = d->findChild<QDateEdit*>("txt_Date");
            QVERIFY(!date->isEnabled());
            // The dialog shows the stored day and month in the current year, with the date locked.
            QCOMPARE(date->date(), QDate(QDate::currentDate().year(), 12, 25));
            QVERIFY(!d->findChild<QPushButton*>("btn_OkNew")->isEnabled());
            QVERIFY(d->findChild<QCheckBox*>("chk_Obliga")->isChecked());
            d->findChild<QLineEdit*>("txt_Name")->setText("Nochebuena");
            d->findChild<QCheckBox*>("chk_Obliga")->setChecked(false);
            click(d, "btn_Ok");
            QCOMPARE(d->result(), int(QDialog::Accepted));
        });
        click(&w, "btn_Modify");
        // entries is empty, so no message of any kind was shown for the modification.
        QVERIFY(p.entries.isEmpty());
        QCOMPARE(grid->currentRow(), 1);
        QCOMPARE(grid->item(1, 0)->text(), QString("Nochebuena"));
        QCOMPARE(count("SELECT COUNT(*) FROM Inhabil WHERE Emp = 1 AND InhDay = 25 AND Obliga = false"), 1);

        // Delete after the question; the other division keeps its day.
        p.answers = {true};
        click(&w, "btn_Delete");
        QCOMPARE(p.texts(), QStringList{"Está usted seguro en eliminar el día inhábil: Nochebuena?"});
        QCOMPARE(grid->rowCount(), 1);
        // The two remaining rows are division 1's Año Nuevo and division 2's Patria.
        QCOMPARE(count("SELECT COUNT(*) FROM Inhabil"), 2);
        p.answers = {true};
        click(&w, "btn_Delete");
        QCOMPARE(grid->rowCount(), 0);
        // With the list empty, Modify and Delete are disabled.
        QVERIFY(!w.findChild<QPushButton*>("btn_Modify")->isEnabled());
        QVERIFY(!w.findChild<QPushButton*>("btn_Delete")->isEnabled());
        QCOMPARE(count("SELECT COUNT(*) FROM Inhabil WHERE Emp = 2"), 1);
    }

    void readOnlyLevelsSeeTheListOnly_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("visible");
        // Levels 1 and 2 hide the editing controls, while level 3 shows them.
        QTest::newRow("1") << 1 << false;
        QTest::newRow("2") << 2 << false;
        QTest::newRow("3") << 3 << true;
    }
    void readOnlyLevelsSeeTheListOnly()
    {
        QFETCH(int, level);
        QFETCH(bool, visible);
        open(TempInstallation::Engine::SQLite);
        core::session().CurrentUserLevel = level;
        ScriptedPrompter p;
        ui::HolidaysWindow w(p);
        w.show();
        for (const char* name : {"btn_Add", "btn_Modify", "btn_Delete"})
            QCOMPARE(w.findChild<QPushButton*>(name)->isVisible(), visible);
        QCOMPARE(w.findChild<QFrame*>("bvl_Line")->isVisible(), visible);
        QVERIFY(w.findChild<QPushButton*>("btn_Close")->isVisible());
        // Without the buttons a double click opens nothing.
        if (!visible) {
            auto* grid = w.findChild<QTableWidget*>("grd_Inhabil");
            // The signal is emitted directly, so no mouse position over the cell is needed.
            emit grid->cellDoubleClicked(0, 0);
            // No detail dialog opened.
            QVERIFY(!QApplication::activeModalWidget());
        }
    }
};

QTEST_MAIN(TestHolidayWindows)
#include "tst_holidaywindows.moc"
