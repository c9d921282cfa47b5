/*
 * Table-driven tests of the analysis of one employee-day. Each row gives a schedule fixture, a
 * date, a punch string and an options string, and runDay builds and analyses that day. check then
 * requires the fixture's trace to agree, the record to be saved, and the record to match the
 * expected "Field=value" pairs, plus the Message column unless it is "*". Punches are
 * "HH:MM[:SS]"; a "+" prefix places a time on the next calendar day and "#n" attaches a function
 * code. failures, logLines and logDisplay check instead the log lines a run emits: a level letter
 * with a sequence number, employee ID, date, step label and text.
 */
#include "analysisfixture.h"

#include "core/settings.h"

#include <QTest>

using namespace marcora::analysis;
using marcora::test::runDay;

namespace {
// MON, TUE and WED are consecutive working days, and SAT and SUN fall in the same week; the
// DayName values in the rows (Lun, Dom) depend on these being real weekdays.
const QDate MON(2024, 3, 4);
const QDate TUE(2024, 3, 5);
const QDate WED(2024, 3, 6);
const QDate SAT(2024, 3, 9);
const QDate SUN(2024, 3, 10);
const QString RECESO = QStringLiteral("Receso de comida tomado automáticamente.");
const QString ADEUDA =
    QStringLiteral("Este día el empleado adeuda más horas que las que laboró, se autorizan cero.");
const QString PRIMERO =
    QStringLiteral("El primer evento ha sido encontrado con función, se consideró como de entrada.");
const QString ULTIMO =
    QStringLiteral("El último evento ha sido encontrado con función, se consideró como de salida.");
// The fixed start of the temporary-absence text. Each row appends the ending for the chosen
// policy; the "\r\n" inside shows that parts of a message are joined by CRLF.
const QString TEMPORAL = QStringLiteral("Hay permiso de salida temporal de labores que no puede aplicarse "
                                        "porque hay 3 eventos, \r\nse esperan pares, ");
const QString OPCIONAL = QStringLiteral("Día laborable opcional no laborado, no se asume falta.");
const QString ANY = QStringLiteral("*");
} // namespace

class TstDayAnalysis : public QObject
{
    Q_OBJECT

private:
    // Every _data function except failures_data calls this first, because QTest needs the columns
    // declared before any newRow, and check fetches them in this order and with these types.
    void columns()
    {
        QTest::addColumn<QString>("schedule");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("punches");
        QTest::addColumn<QString>("options");
        QTest::addColumn<QString>("expect");
        QTest::addColumn<QString>("message"); // the Message column; "*" leaves it unchecked
    }

    // Only called from test slots whose _data function used columns(). The order of the checks
    // matters: a trace disagreement fails first; an unsaved day fails next and prints the log
    // lines, which hold the reason; only then are fields compared.
    void check()
    {
        QFETCH(QString, schedule);
        QFETCH(QDate, date);
        QFETCH(QString, punches);
        QFETCH(QString, options);
        QFETCH(QString, expect);
        QFETCH(QString, message);
        const auto out = runDay(schedule, date, punches, options);
        QVERIFY2(out.traceDisagrees.isEmpty(), qPrintable(QStringLiteral("traced: ") + out.traceDisagrees));
        QVERIFY2(out.saved, qPrintable(out.lines.join(QLatin1Char('\n'))));
        const QString bad = marcora::test::mismatches(out.record, expect);
        QVERIFY2(bad.isEmpty(), qPrintable(bad));
        if (message != ANY)
            QCOMPARE(out.record.Message, message);
    }

private slots:
    // Punch gathering: window, rounding, near-duplicates, function punches.
    void gathering_data()
    {
        columns();
        const QString h = QStringLiteral("hours");
        const QString p4 = QStringLiteral("MissHR=4"); // keeps every gathered punch
        // With no punches on an "hours" day nothing is counted, the day counts as not worked, and
        // no message is set.
        QTest::newRow("no punches") << h << MON << "" << p4 << "CTotalEv=0 TTotalEv=0 EWorked=0 MsgStat=0"
                                    << "";
        // CTotalEv counts punches captured and TTotalEv counts those kept: two 40 s apart leave
        // one.
        QTest::newRow("40 s apart is one")
            << h << MON << "08:00:00 08:00:40" << p4 << "CTotalEv=2 TTotalEv=1 Events=8:00"
            << "";
        // The last punch is 100 s after the kept 8:00 but only 50 s after the dropped 8:00:50, so
        // each punch is measured against the one just before it, dropped or not.
        QTest::newRow("a chain collapses to its first")
            << h << MON << "08:00 08:00:50 08:01:40" << p4 << "CTotalEv=3 TTotalEv=1 Events=8:00"
            << "";
        // The default window drops a punch exactly 60 s after the previous one, so the comparison
        // includes its bound. With Proxim=30 in the next row, 40 s is outside the window and both
        // punches stay.
        QTest::newRow("exactly Proxim apart is dropped") << h << MON << "08:00 08:01" << p4 << "Events=8:00"
                                                         << "";
        QTest::newRow("shorter Proxim keeps both") << h << MON << "08:00:00 08:00:40"
                                                   << "MissHR=4 Proxim=30"
                                                   << "Events=8:00,8:00:40"
                                                   << "";
        // A function punch in the middle is counted as captured but not kept: 4 captured, 3 kept,
        // and no message.
        QTest::newRow("function punch in the middle skipped")
            << h << MON << "08:00#0 12:00#5 13:00#1 17:00" << p4
            << "CTotalEv=4 TTotalEv=3 Events=8:00,13:00,17:00 MsgStat=0"
            << "";
        QTest::newRow("last punch with function")
            << h << MON << "08:00 17:00#7" << p4 << "Events=8:00,17:00 MsgStat=1" << ULTIMO;
        // From a trailing run of function punches only the last one is kept as the exit; 12:00#4
        // is dropped.
        QTest::newRow("trailing run of function punches")
            << h << MON << "08:00 12:00#4 12:30#5" << p4 << "Events=8:00,12:30" << ULTIMO;
        QTest::newRow("first punch with function")
            << h << MON << "08:00#3 17:00" << p4 << "Events=8:00,17:00" << PRIMERO;
        QTest::newRow("first and last with function")
            << h << MON << "08:00#3 12:00 17:00#7" << p4 << "Events=8:00,12:00,17:00"
            << QStringLiteral("Tanto el primero como el último eventos han sido encontrado con función, \r\n"
                              "   se consideraron como de entrada/salida.");
        // Rounding goes to the nearest multiple of the step: 08:02:40 is 2:20 short of 8:05 and
        // 2:40 past 8:00, so it becomes 8:05. Row "rounded punches" shows the same with 10: 09:04
        // becomes 9:00 and 18:06 becomes 18:10.
        QTest::newRow("rounding applied") << h << MON << "08:02:40 12:00"
                                          << "MissHR=4 Rounding=5"
                                          << "Events=8:05,12:00"
                                          << "";
        // 23:40 rounded to 60 minutes becomes 24:00. This is kept as the next day's 0:00 rather
        // than wrapping to the same day's midnight, so Worked is 16:00.
        QTest::newRow("rounding to 24:00 stays the end of the day") << h << MON << "08:00 23:40"
                                                                    << "MissHR=4 Rounding=60"
                                                                    << "Events=8:00,+0:00 Worked=16:00"
                                                                    << "";
        // The next-day punch falls outside the normal schedule's capture range, so only two are
        // captured.
        QTest::newRow("other dates ignored") << "normal" << MON << "09:00 18:00 +01:00"
                                             << ""
                                             << "CTotalEv=2" << ANY;
        // The night schedule captures from 20:00 to the next day's 08:00, so 19:59 and +08:01 fall
        // outside. The following row shows both bounds are inclusive.
        QTest::newRow("extended capture range") << "night" << TUE << "19:59 21:58 +06:05 +08:01"
                                                << ""
                                                << "CTotalEv=2 Events=21:58,+6:05" << ANY;
        QTest::newRow("capture range bounds inclusive") << "night" << TUE << "20:00 +08:00"
                                                        << ""
                                                        << "CTotalEv=2 Events=20:00,+8:00" << ANY;
    }
    void gathering() { check(); }

    // Day context: kind of day, permits, overtime window.
    void context_data()
    {
        columns();
        const QString n = QStringLiteral("normal");
        // A plain working day: DayType 1 and HorType 1 for the normal schedule, with no optional
        // day and no permit.
        QTest::newRow("working Monday") << n << MON << ""
                                        << ""
                                        << "DayType=1 DayName=Lun HorType=1 OptDay=0 Perm=0" << ANY;
        // "Holiday!" marks an obligatory holiday (DayType 3) and plain "Holiday" a non-obligatory
        // one (DayType 2). Both are rest days (D), and nothing is owed on them.
        QTest::newRow("obligatory holiday on Monday")
            << n << MON << ""
            << "Holiday!"
            << "DayType=3 DayName=Lun DayTypeExt=D EWorked=0 ToWork=0:00 OptDay=0"
            << "";
        QTest::newRow("holiday not obligatory") << n << MON << ""
                                                << "Holiday"
                                                << "DayType=2 DayTypeExt=D"
                                                << "";
        // Hours worked on an obligatory holiday are authorised as ordinary hours (4:00), not as
        // overtime.
        QTest::newRow("obligatory holiday worked") << n << MON << "09:00 13:00"
                                                   << "Holiday!"
                                                   << "DayType=3 HoursAut=4:00 Extra=0 DayTypeExt=A"
                                                   << "";
        QTest::newRow("Sunday rest") << n << SUN << ""
                                     << ""
                                     << "DayType=2 DayName=Dom DayTypeExt=D EWorked=0"
                                     << "";
        // ExtraAnt opens the overtime window (InExtra=1) even on a day with no punches.
        QTest::newRow("window open") << n << MON << ""
                                     << "ExtraAnt"
                                     << "InExtra=1" << ANY;
    }
    void context() { check(); }

    void normal_data()
    {
        columns();
        const QString n = QStringLiteral("normal");
        // The normal schedule runs 9:00 to 18:00 with a meal from 14:00 to 15:00, 8:00 to work.
        // Arriving at 9:05 gives Worked 7:55 but HoursAut 8:00.
        QTest::newRow("entry within tolerance")
            << n << MON << "09:05 14:00 15:00 18:00"
            << ""
            << "Ent=9:05 MSal=14:00 MEnt=15:00 Sal=18:00 MMade=1:00 ToWork=8:00 Worked=7:55 Delayed=0 "
               "HoursAut=8:00 DayTypeExt=A EWorked=1 ShowTimes=1 TTotalEv=4"
            << "";
        // 9:10 is exactly the tolerance, so the day is not marked late, yet ten minutes come off
        // HoursAut.
        QTest::newRow("lateness equal to tolerance") << n << MON << "09:10 14:00 15:00 18:00"
                                                     << ""
                                                     << "Delayed=0 TDelay=0:00 HoursAut=7:50"
                                                     << "";
        // One minute past the tolerance counts the whole 11 minutes as delay and deducts them:
        // 8:00 - 0:11 = 7:49.
        QTest::newRow("late") << n << MON << "09:11 14:00 15:00 18:00"
                              << ""
                              << "Delayed=1 TDelay=0:11 HoursAut=7:49 IDelay=0 ADelay=0 HoursAutAdj=0"
                              << "";
        // The entry privilege records IDelay=2 and restores the full 8:00 while keeping the late
        // flag.
        QTest::newRow("late with entry privilege") << n << MON << "09:11 14:00 15:00 18:00"
                                                   << "PrivEnt"
                                                   << "Delayed=1 HoursAut=8:00 IDelay=2"
                                                   << "";
        // 09:10:40 is compared as 9:10 and so is not late, but the 40 s still count in the hours:
        // 8:00 - 0:10:40 = 7:49:20.
        QTest::newRow("seconds dropped in the comparison") << n << MON << "09:10:40 14:00 15:00 18:00"
                                                           << ""
                                                           << "Delayed=0 HoursAut=7:49:20"
                                                           << "";
        // With only two punches the meal hour is taken out automatically: 9:00 present, 8:00
        // authorised, and the meal columns stay empty.
        QTest::newRow("automatic meal")
            << n << MON << "09:00 18:00"
            << ""
            << "Worked=9:00 HoursAut=8:00 MSal=- MEnt=- TTotalEv=2 MsgStat=1" << RECESO;
        // Arriving 30 minutes early adds to Worked but earns nothing extra unless ExtraAnt opens
        // the early window, as in the next row.
        QTest::newRow("early arrival removed") << n << MON << "08:30 14:00 15:00 18:00"
                                               << ""
                                               << "Worked=8:30 HoursAut=8:00 Extra=0 ExtraMade=0:00"
                                               << "";
        QTest::newRow("early arrival as authorised overtime")
            << n << MON << "08:30 14:00 15:00 18:00"
            << "ExtraAnt"
            << "HoursAut=8:00 ExtraMade=0:30 ExtraAut=0:30 Extra=1"
            << "";
        // Staying 20 minutes later does not offset arriving 20 minutes late: Worked is 8:00 but
        // HoursAut is 7:40. PrivRepon in the next row allows the make-up.
        QTest::newRow("late and stayed late") << n << MON << "09:20 14:00 15:00 18:20"
                                              << ""
                                              << "Delayed=1 Worked=8:00 HoursAut=7:40"
                                              << "";
        QTest::newRow("late and stayed late, making up") << n << MON << "09:20 14:00 15:00 18:20"
                                                         << "PrivRepon"
                                                         << "Delayed=1 HoursAut=8:00"
                                                         << "";
        // The three-punch text is followed by the automatic-meal text on a new line, because the
        // middle punch is dropped and the meal is then deducted.
        QTest::newRow("three punches, first and last")
            << n << MON << "09:00 14:00 18:00"
            << ""
            << "Ent=9:00 Sal=18:00 MSal=- TTotalEv=2 HoursAut=8:00 DayTypeExt=A"
            << QStringLiteral(
                   "Hay 3 eventos, se esperan 4 o 2, se toma el primer y último evento para calcular.\r\n") +
                   RECESO;
        // The rows below cover the policies for punch counts that do not fit. For too few, MissES:
        // unset means absence (F), 2 not calculated (?), 3 worked in full, 4 distribute, shown
        // under extended. For too many, MissEX: 1 absence, 2 not calculated, 3 worked in full,
        // unset first and last, 9 use all; 5 is the special rule under extended.
        QTest::newRow("one punch is an absence") << n << MON << "09:00"
                                                 << ""
                                                 << "DayTypeExt=F EWorked=0 HoursAut=0:00"
                                                 << "Hay 1 eventos, se esperan 4 o 2, se asume falta.";
        QTest::newRow("no punches is an absence") << n << MON << ""
                                                  << ""
                                                  << "DayTypeExt=F EWorked=0 ToWork=8:00 Ent=-"
                                                  << "Hay 0 eventos, se esperan 4 o 2, se asume falta.";
        // "Opc" turns a working day with no punches into a rest day with OptDay set, not an
        // absence.
        QTest::newRow("optional day not worked") << n << MON << ""
                                                 << "Opc"
                                                 << "DayType=2 DayTypeExt=D EWorked=0 OptDay=1" << OPCIONAL;
        // On a rest day with ExtraFest every hour worked becomes overtime, so HoursAut is 0 and
        // the ADEUDA note is set. Without the option (next row) the 4:00 are ordinary authorised
        // hours.
        QTest::newRow("rest day worked with ExtraFest")
            << n << SUN << "09:00 13:00"
            << "ExtraFest"
            << "DayType=2 Worked=4:00 HoursAut=0:00 ExtraMade=4:00 ExtraAut=4:00 Extra=1 DayTypeExt=A"
            << ADEUDA;
        QTest::newRow("rest day worked outside a window") << n << SUN << "09:00 13:00"
                                                          << ""
                                                          << "HoursAut=4:00 Extra=0 DayTypeExt=A"
                                                          << "";
        // On a rest day a single punch is governed by MissEX against an expected 2. MissEX=3 gives
        // a plain rest day; unset, it gives an absence.
        QTest::newRow("rest day, one punch") << n << SUN << "09:00"
                                             << "MissEX=3"
                                             << "DayTypeExt=D EWorked=0"
                                             << "";
        QTest::newRow("rest day, one punch, MissEX 4 goes on")
            << n << SUN << "09:00"
            << ""
            << "DayTypeExt=F"
            << "Hay 1 eventos, se esperan 2, se asume falta.";
        // A "not calculated" outcome sets DayType 0, DayTypeExt "?" and message status 2.
        QTest::newRow("too few, not calculated") << n << MON << "09:00"
                                                 << "MissES=2"
                                                 << "DayTypeExt=? DayType=0 EWorked=0 MsgStat=2"
                                                 << "Hay 1 eventos, se esperan 4 o 2, no se hace cálculo.";
        // "Worked in full" authorises the whole 8:00 but hides the times (ShowTimes=0), because
        // there is nothing to show.
        QTest::newRow("too few, worked in full")
            << n << MON << "09:00"
            << "MissES=3"
            << "DayTypeExt=A EWorked=1 ShowTimes=0 HoursAut=8:00"
            << "Hay 1 eventos, se esperan 4 o 2, se asume trabajó la jornada completa para el día.";
        QTest::newRow("too many, absence") << n << MON << "09:00 14:00 18:00"
                                           << "MissEX=1"
                                           << "DayTypeExt=F EWorked=0"
                                           << "Hay 3 eventos, se esperan 4 o 2, se asume falta.";
        QTest::newRow("too many, not calculated") << n << MON << "09:00 14:00 18:00"
                                                  << "MissEX=2"
                                                  << "DayTypeExt=? DayType=0" << ANY;
        QTest::newRow("too many, worked in full") << n << MON << "09:00 14:00 18:00"
                                                  << "MissEX=3"
                                                  << "DayTypeExt=A HoursAut=8:00 ShowTimes=0" << ANY;
        // Using all punches, the middle 14:00 cannot be placed as a meal, so Worked is the full
        // 9:00 while HoursAut stays capped at 8:00.
        QTest::newRow("too many, other policy uses all")
            << n << MON << "09:00 14:00 18:00"
            << "MissEX=9"
            << "Ent=9:00 Sal=18:00 MSal=- Worked=9:00 HoursAut=8:00"
            << "";
        // PrivCheck counts a one-punch day as attended for the full 8:00, with its own message.
        QTest::newRow("attendance privilege")
            << n << MON << "09:00"
            << "PrivCheck"
            << "DayTypeExt=A ShowTimes=0 HoursAut=8:00 EWorked=1"
            << "Hay 1 eventos, se esperan 4 o 2, se aplica privilegio de asistir.";
        // MissRE=3 requires the meal to be punched, so two punches become an absence with "se
        // esperan 4".
        QTest::newRow("meal must be punched") << n << MON << "09:00 18:00"
                                              << "MissRE=3"
                                              << "DayTypeExt=F"
                                              << "Hay 2 eventos, se esperan 4, se asume falta.";
        // ExtraMeal pays the unpunched meal hour as overtime: 9:00 worked is 8:00 ordinary plus
        // 1:00 extra.
        QTest::newRow("unpunched meal with meal overtime")
            << n << MON << "09:00 18:00"
            << "ExtraMeal"
            << "Worked=9:00 HoursAut=8:00 ExtraMade=1:00 ExtraAut=1:00" << RECESO;
        // From 8:00 to 21:10, less the meal, is 12:10 worked; 12:10 - 8:00 gives ExtraMade 4:10,
        // and ExtraMax caps the authorised part at 2:00.
        QTest::newRow("overtime maximum") << n << MON << "08:00 14:00 15:00 21:10"
                                          << "ExtraDesp ExtraMax=2:00"
                                          << "Worked=12:10 HoursAut=8:00 ExtraMade=4:10 ExtraAut=2:00 Extra=1"
                                          << "";
        // 45 minutes of overtime is below ExtraMin=1:00, so it is recorded as made but none is
        // authorised.
        QTest::newRow("overtime minimum") << n << MON << "09:00 14:00 15:00 18:45"
                                          << "ExtraDesp ExtraMin=1:00"
                                          << "ExtraMade=0:45 ExtraAut=0:00 Extra=1"
                                          << "";
        QTest::newRow("early to meal") << n << MON << "09:00 13:50 15:00 18:00"
                                       << ""
                                       << "Earlier=1 TEarly=0:10 Worked=7:50 HoursAut=7:50"
                                       << "";
        // Leaving for the meal 10 minutes early is not undone by returning 10 minutes early:
        // Worked is back at 8:00, but HoursAut stays 7:50.
        QTest::newRow("early to meal and back early") << n << MON << "09:00 13:50 14:50 18:00"
                                                      << ""
                                                      << "Earlier=1 TEarly=0:10 Worked=8:00 HoursAut=7:50"
                                                      << "";
        // Returning 15 minutes late from the meal counts as a delay, as an entry does. The next
        // row shows that within tolerance the five minutes are forgiven in HoursAut.
        QTest::newRow("late from meal") << n << MON << "09:00 14:00 15:15 18:00"
                                        << ""
                                        << "Delayed=1 TDelay=0:15 Worked=7:45 HoursAut=7:45 HoursAutAdj=0"
                                        << "";
        QTest::newRow("late from meal within tolerance") << n << MON << "09:00 14:00 15:05 18:00"
                                                         << ""
                                                         << "Delayed=0 Worked=7:55 HoursAut=8:00"
                                                         << "";
        // A 30-minute meal adds 30 minutes to Worked, but HoursAut stays at 8:00 unless ExtraMeal
        // turns them into overtime (next row).
        QTest::newRow("short meal") << n << MON << "09:00 14:00 14:30 18:00"
                                    << ""
                                    << "Worked=8:30 HoursAut=8:00"
                                    << "";
        QTest::newRow("short meal as meal overtime") << n << MON << "09:00 14:00 14:30 18:00"
                                                     << "ExtraMeal"
                                                     << "ExtraMade=0:30 ExtraAut=0:30"
                                                     << "";
        // NoMeal makes the schedule 9:00 straight and expects 2 punches, so four are cut to first
        // and last.
        QTest::newRow("no meal, four punches, first and last")
            << n << MON << "09:00 12:00 13:00 18:00"
            << "NoMeal"
            << "ToWork=9:00 Worked=9:00 HoursAut=9:00 TTotalEv=2"
            << "Hay 4 eventos, se esperan 2, se toma el primer y último evento para calcular.";
        // With MissEX=9 all four are kept, and the 12:00–13:00 gap is recorded as a meal (MMade
        // 1:00) and taken out of Worked.
        QTest::newRow("no meal, four punches kept") << n << MON << "09:00 12:00 13:00 18:00"
                                                    << "NoMeal MissEX=9"
                                                    << "ToWork=9:00 MMade=1:00 Worked=8:00 HoursAut=8:00"
                                                    << "";
        QTest::newRow("rounded punches") << n << MON << "09:04 14:00 15:00 18:06"
                                         << "Rounding=10"
                                         << "Ent=9:00 Sal=18:10 Worked=8:10 HoursAut=8:00"
                                         << "";
        // The record's Message accumulates each step's text: the gathering step sets PRIMERO, and
        // the normal-schedule step repeats it before adding RECESO, all joined by CRLF. logLines
        // shows the two log lines this produces.
        QTest::newRow("gathering text repeated by a later note")
            << n << MON << "09:00#5 18:00"
            << ""
            << "HoursAut=8:00"
            << PRIMERO + QStringLiteral("\r\n") + PRIMERO + QStringLiteral("\r\n") + RECESO;
    }
    void normal() { check(); }

    void permits_data()
    {
        columns();
        const QString n = QStringLiteral("normal");
        // Perm codes: 1 late entry, 2 early exit, 3 unpaid leave (S), 4 paid leave (P), 5 sick
        // leave (I), 6 temporary absence, 7 vacation (V). Permits 1 and 2 keep the late or early
        // flag but restore the authorised hours.
        QTest::newRow("1 late entry") << n << MON << "09:11 14:00 15:00 18:00"
                                      << "Perm=1"
                                      << "Delayed=1 ADelay=1 IDelay=1 HoursAut=8:00 Perm=1"
                                      << "";
        QTest::newRow("2 early exit") << n << MON << "09:00 14:00 15:00 17:00"
                                      << "Perm=2"
                                      << "Earlier=1 TEarly=1:00 AEarly=1 IEarly=1 HoursAut=8:00"
                                      << "";
        // Without a permit, leaving an hour early takes the hour off: HoursAut 7:00.
        QTest::newRow("early exit without permit")
            << n << MON << "09:00 14:00 15:00 17:00"
            << ""
            << "Earlier=1 AEarly=0 IEarly=0 HoursAut=7:00 HoursAutAdj=0"
            << "";
        QTest::newRow("early exit with exit privilege") << n << MON << "09:00 14:00 15:00 17:00"
                                                        << "PrivSal"
                                                        << "IEarly=2 HoursAut=8:00"
                                                        << "";
        QTest::newRow("3 unpaid leave") << n << MON << ""
                                        << "Perm=3"
                                        << "DayTypeExt=S EWorked=0 HoursAut=0:00"
                                        << "";
        QTest::newRow("4 paid leave") << n << MON << ""
                                      << "Perm=4"
                                      << "DayTypeExt=P EWorked=1 ShowTimes=0 HoursAut=8:00"
                                      << "";
        QTest::newRow("5 sick leave") << n << MON << ""
                                      << "Perm=5"
                                      << "DayTypeExt=I EWorked=1 HoursAut=8:00"
                                      << "";
        QTest::newRow("7 vacation") << n << MON << ""
                                    << "Perm=7"
                                    << "DayTypeExt=V EWorked=1 HoursAut=8:00"
                                    << "";
        // Punches on a paid-leave day make it an attended day (A), and the permit stays recorded.
        QTest::newRow("paid leave but worked") << n << MON << "09:00 14:00 15:00 18:00"
                                               << "Perm=4"
                                               << "DayTypeExt=A Perm=4 HoursAut=8:00"
                                               << "";
        // With permit 6 the 12:00–13:00 gap is the temporary absence, not a meal, so the meal
        // columns stay empty: 3:00 + 5:00 = 8:00 worked.
        QTest::newRow("6 temporary absence, pairs") << n << MON << "09:00 12:00 13:00 18:00"
                                                    << "Perm=6"
                                                    << "Worked=8:00 MSal=- MEnt=- Sal=18:00 HoursAut=8:00"
                                                    << "";
        // A single pair leaves nothing for a temporary absence, so the permit is cleared and the
        // day is handled as an unpunched meal.
        QTest::newRow("6 with one pair is cleared") << n << MON << "09:00 18:00"
                                                    << "Perm=6"
                                                    << "Perm=0 HoursAut=8:00" << RECESO;
        // An odd count cannot be split into pairs. The outcome follows MissES: unset means
        // absence, 2 not calculated, 3 worked in full, and 9 leaves DayTypeExt empty with only the
        // base text.
        QTest::newRow("6 odd, absence")
            << n << MON << "09:00 12:00 13:00"
            << "Perm=6"
            << "DayTypeExt=F EWorked=0 MsgStat=1" << TEMPORAL + QStringLiteral("Se asume falta.");
        QTest::newRow("6 odd, not calculated")
            << n << MON << "09:00 12:00 13:00"
            << "Perm=6 MissES=2"
            << "DayTypeExt=? DayType=0 MsgStat=1" << TEMPORAL + QStringLiteral("No se hace cálculo.");
        QTest::newRow("6 odd, worked in full")
            << n << MON << "09:00 12:00 13:00"
            << "Perm=6 MissES=3"
            << "DayTypeExt=A HoursAut=8:00 ShowTimes=0"
            << TEMPORAL + QStringLiteral("Se asume laboró jornada completa.");
        QTest::newRow("6 odd, undecided") << n << MON << "09:00 12:00 13:00"
                                          << "Perm=6 MissES=9"
                                          << "DayTypeExt=" << TEMPORAL;
    }
    void permits() { check(); }

    void hours_data()
    {
        columns();
        const QString h = QStringLiteral("hours");
        // The hours schedule (HorType 2) authorises at most its 8:00: 4:00 + 4:30 = 8:30 worked.
        // ExtraDesp in the next row turns the 0:30 into overtime.
        QTest::newRow("capped at the hours")
            << h << MON << "08:00 12:00 13:00 17:30"
            << ""
            << "HorType=2 ToWork=8:00 Worked=8:30 HoursAut=8:00 Ent=8:00 Sal=17:30 Extra=0 DayTypeExt=A"
            << "";
        QTest::newRow("excess as overtime") << h << MON << "08:00 12:00 13:00 17:30"
                                            << "ExtraDesp"
                                            << "ExtraMade=0:30 ExtraAut=0:30 Extra=1 ExtraAutAdj=0"
                                            << "";
        // MissHR decides what happens to an odd count on an hours day: unset drops the last punch,
        // 2 means absence, and 3 means not calculated. A single punch is never calculated.
        QTest::newRow("odd, last dropped")
            << h << MON << "08:00 12:00 13:00"
            << ""
            << "TTotalEv=2 Worked=4:00 Sal=12:00 MsgStat=1"
            << "Hay 3 eventos, se esperan pares, se elimina el último evento para calcular.";
        QTest::newRow("one punch") << h << MON << "08:00"
                                   << ""
                                   << "DayType=0 DayTypeExt=? EWorked=0 MsgStat=2"
                                   << "Hay sólo un evento, se esperan pares, no se hace cálculo.";
        QTest::newRow("odd, absence") << h << MON << "08:00 12:00 13:00"
                                      << "MissHR=2"
                                      << "DayTypeExt=F EWorked=0"
                                      << "Hay 3 eventos, se esperan pares, se asume falta.";
        QTest::newRow("odd, not calculated") << h << MON << "08:00 12:00 13:00"
                                             << "MissHR=3"
                                             << "DayTypeExt=? DayType=0 MsgStat=2"
                                             << "Hay 3 eventos, se esperan pares, no se hace cálculo.";
        // With MissHR removed, MissES=2 supplies the policy, which here gives an absence. With
        // neither set, the step fails, as in failures.
        QTest::newRow("policy from MissES") << h << MON << "08:00 12:00 13:00"
                                            << "MissHR=- MissES=2"
                                            << "DayTypeExt=F" << ANY;
        // On a rest day, hours worked outside an overtime window are recorded but not authorised
        // (HoursAut 0), unlike the normal schedule, which authorises them.
        QTest::newRow("rest day outside a window") << h << SUN << "08:00 12:00"
                                                   << ""
                                                   << "Worked=4:00 HoursAut=0:00 Extra=0 DayTypeExt=A"
                                                   << "";
        QTest::newRow("rest day with ExtraFest") << h << SUN << "08:00 12:00"
                                                 << "ExtraFest"
                                                 << "HoursAut=0:00 ExtraMade=4:00 ExtraAut=4:00"
                                                 << "";
        // 2:20 + 2:50 = 5:10. That is 5.1666… hours, not a whole number of hundredths, and the row
        // fixes the correction recorded for it (-0.01); with Precision=2 it is 0.
        QTest::newRow("decimal pairs") << h << MON << "08:00 10:20 11:00 13:50"
                                       << ""
                                       << "Worked=5:10 HoursAut=5:10 HoursAutAdj=-0.01"
                                       << "";
        QTest::newRow("decimal pairs truncated") << h << MON << "08:00 10:20 11:00 13:50"
                                                 << "Precision=2"
                                                 << "HoursAutAdj=0"
                                                 << "";
        // 9:10 worked splits into an exact 8:00 ordinary, with no correction, and 1:10 extra,
        // where the -0.01 correction now falls.
        QTest::newRow("decimal correction moves to overtime")
            << h << MON << "08:00 10:20 11:00 17:50"
            << "ExtraDesp"
            << "Worked=9:10 HoursAut=8:00 HoursAutAdj=0 ExtraMade=1:10 ExtraAut=1:10 ExtraAutAdj=-0.01"
            << "";
        QTest::newRow("no punches") << h << MON << ""
                                    << ""
                                    << "DayTypeExt=F EWorked=0 MsgStat=0"
                                    << "";
        // Paid leave on an hours day authorises the full 8:00 and, unlike worked-in-full outcomes,
        // keeps the times shown.
        QTest::newRow("no punches, paid leave") << h << MON << ""
                                                << "Perm=4"
                                                << "DayTypeExt=P EWorked=1 HoursAut=8:00 ShowTimes=1"
                                                << "";
        QTest::newRow("no punches, unpaid leave") << h << MON << ""
                                                  << "Perm=3"
                                                  << "DayTypeExt=S"
                                                  << "";
        QTest::newRow("no punches, optional") << h << MON << ""
                                              << "Opc"
                                              << "DayTypeExt=D DayType=2" << OPCIONAL;
        // "Hor" switches a normal schedule to be analysed by hours on that day (HorType 2).
        QTest::newRow("normal schedule, Wednesday by hours")
            << "normal" << WED << "08:00 12:00 13:00 17:00"
            << "Hor"
            << "HorType=2 Worked=8:00 HoursAut=8:00 ToWork=8:00"
            << "";
        // From 21:00 to the next day's 05:00 is 8:00 worked, exact, so no decimal correction is
        // recorded.
        QTest::newRow("extended day by hours across midnight")
            << "night" << TUE << "21:00 +05:00"
            << "Hor"
            << "HorType=2 Worked=8:00 HoursAut=8:00 HoursAutAdj=0"
            << "";
    }
    void hours() { check(); }

    void extended_data()
    {
        columns();
        const QString x = QStringLiteral("night");
        const QString xl = QStringLiteral("nightlen");
        // The night schedule (HorType 3) has 7:30 to work. 21:55 to +2:00 is 4:05 and +2:30 to
        // +6:00 is 3:30, so 7:35 worked, capped at 7:30.
        QTest::newRow("night shift with its break") << x << TUE << "21:55 +02:00 +02:30 +06:00"
                                                    << ""
                                                    << "Events=21:55,+2:00,+2:30,+6:00 Ent=21:55 Sal=+6:00 "
                                                       "ToWork=7:30 Worked=7:35 HoursAut=7:30 HorType=3"
                                                    << "";
        // An unpunched break on the extended schedule gets its own "Receso" text, not the meal
        // text.
        QTest::newRow("night shift, break not punched")
            << x << TUE << "22:00 +06:05"
            << ""
            << "Worked=8:05 HoursAut=7:30" << QStringLiteral("Receso tomado automáticamente.");
        // In "nightlen" the break is a length, not fixed times. A 45-minute break overruns it by
        // 0:15, which counts as delay; a 25-minute break (next row) costs nothing and is not paid
        // back either.
        QTest::newRow("break as a length, overrun")
            << xl << TUE << "22:00 +01:00 +01:45 +06:00"
            << ""
            << "ToWork=7:30 Delayed=1 TDelay=0:15 Worked=7:15 HoursAut=7:15"
            << "";
        QTest::newRow("break as a length, short") << xl << TUE << "22:00 +01:00 +01:25 +06:00"
                                                  << ""
                                                  << "Delayed=0 Worked=7:35 HoursAut=7:30"
                                                  << "";
        // MissEX=5 applies the special rule. On a working day, six punches keep the first four,
        // and three keep the first and last with an automatic break. On a rest day the text says
        // "inhabil" and three punches keep the first and last.
        QTest::newRow("special rule, six punches")
            << x << TUE << "22:00 +01:00 +01:30 +03:00 +03:10 +06:00"
            << "MissEX=5"
            << "TTotalEv=4 Ent=22:00 MSal=+1:00 MEnt=+1:30 Sal=+3:00 DayTypeExt=A"
            << "Regla Bravane habil: Hay 6 eventos, se esperan 2, se toman los primeros 4 eventos para "
               "calcular.";
        QTest::newRow("special rule, three punches")
            << x << TUE << "22:00 +02:00 +06:00"
            << "MissEX=5"
            << "TTotalEv=2 HoursAut=7:30"
            << QStringLiteral("Regla Bravane habil: Hay 3 eventos, se esperan 2, se toma el primero y último "
                              "para calcular.\r\n"
                              "Receso tomado automáticamente.");
        QTest::newRow("special rule, rest day") << x << SAT << "21:00 +01:00 +05:00"
                                                << "MissEX=5"
                                                << "DayType=2 TTotalEv=2 Worked=8:00 HoursAut=8:00"
                                                << "Regla Bravane inhabil: Hay 3 eventos, se esperan 2, se "
                                                   "toma el primer y último evento para calcular.";
        // With NoMeal the special rule still keeps exactly four punches, and the 30-minute gap is
        // subtracted silently: 8:00 - 0:30 = 7:30, MsgStat 0.
        QTest::newRow("special rule, exactly four without a meal")
            << x << TUE << "22:00 +01:00 +01:30 +06:00"
            << "MissEX=5 NoMeal"
            << "TTotalEv=4 ToWork=8:00 Worked=7:30 HoursAut=7:30 MsgStat=0"
            << "";
        // MissES=4 distributes the punches over the schedule's slots. A single punch becomes Ent
        // and the day is attended but not calculated.
        QTest::newRow("distribute one punch")
            << x << TUE << "22:00"
            << "MissES=4"
            << "DayType=0 EWorked=1 DayTypeExt=A Ent=22:00 HoursAut=7:30"
            << "Hay 1 eventos, se esperan 4 o 2, se distribuyen tiempos, no se hace cálculo.";
        // Three distributed punches fill Ent, MSal and Sal. The too-many policy then decides:
        // MissEX=1 gives an absence, and unset (next row) falls back to first and last.
        QTest::newRow("distribute three punches, absence")
            << x << TUE << "22:00 +02:00 +06:00"
            << "MissES=4 MissEX=1"
            << "Ent=22:00 MSal=+2:00 Sal=+6:00 DayTypeExt=F"
            << "Hay 3 eventos, se esperan 4 o 2, se asume falta.";
        QTest::newRow("distribute three punches, then first and last")
            << x << TUE << "22:00 +02:00 +06:00"
            << "MissES=4"
            << "Ent=22:00 MSal=- MEnt=- Sal=+6:00 TTotalEv=2 HoursAut=7:30 DayTypeExt=A" << ANY;
        // PrivCheck and paid leave keep the times shown; every worked-in-full outcome below hides
        // them.
        QTest::newRow("attendance privilege keeps times shown")
            << x << TUE << "22:00"
            << "PrivCheck"
            << "DayTypeExt=A ShowTimes=1 HoursAut=7:30" << ANY;
        QTest::newRow("too few, worked in full hides times")
            << x << TUE << "22:00"
            << "MissES=3"
            << "DayTypeExt=A EWorked=1 ShowTimes=0 HoursAut=7:30" << ANY;
        QTest::newRow("too many, worked in full hides times")
            << x << TUE << "22:00 +02:00 +06:00"
            << "MissEX=3"
            << "DayTypeExt=A ShowTimes=0 HoursAut=7:30" << ANY;
        QTest::newRow("temporary absence odd, worked in full hides times")
            << x << TUE << "22:00 +02:00 +06:00"
            << "Perm=6 MissES=3"
            << "DayTypeExt=A ShowTimes=0 HoursAut=7:30"
            << QStringLiteral("Hay permiso de salida temporal de labores que no puede aplicarse porque hay 3 "
                              "eventos, \r\nse esperan pares, Se asume laboró jornada completa.");
        QTest::newRow("paid leave keeps times shown") << x << TUE << ""
                                                      << "Perm=4"
                                                      << "DayTypeExt=P ShowTimes=1"
                                                      << "";
        // 15 minutes late on the night shift comes straight off the 7:30.
        QTest::newRow("late entry") << x << TUE << "22:15 +02:00 +02:30 +06:00"
                                    << ""
                                    << "Delayed=1 TDelay=0:15 HoursAut=7:15"
                                    << "";
    }
    void extended() { check(); }

    void decimalCorrection_data()
    {
        columns();
        const QString n = QStringLiteral("normal");
        // Leaving 11 minutes early after arriving 11 minutes late leaves 7:38. 7:38 is not a whole
        // number of hundredths of an hour either, and the row fixes its correction at +0.01.
        QTest::newRow("late and early") << n << MON << "09:11 14:00 15:00 17:49"
                                        << ""
                                        << "HoursAut=7:38 HoursAutAdj=0.01 ExtraAutAdj=0"
                                        << "";
        QTest::newRow("forgiven lateness is not missing") << n << MON << "09:11 14:00 15:00 18:00"
                                                          << "PrivEnt"
                                                          << "HoursAut=8:00 HoursAutAdj=0"
                                                          << "";
        // An absence records no decimal correction at all.
        QTest::newRow("absence") << n << MON << "09:00"
                                 << ""
                                 << "HoursAutAdj=0 ExtraAutAdj=0" << ANY;
    }
    void decimalCorrection() { check(); }

    // Failing steps abandon the day and log one error under the step's label.
    void failures_data()
    {
        // failures uses its own columns, because it checks the single log line, not a record.
        QTest::addColumn<QString>("schedule");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("options");
        QTest::addColumn<QString>("line");
        // Each option breaks one input the step needs. The day is then abandoned unsaved with
        // exactly one E001 line. For the schedule step the text after the label is empty.
        QTest::newRow("missing schedule") << "normal" << MON << "NoSchedule"
                                          << "E001 000000000000042 04/03/2024 Horarios:";
        QTest::newRow("not a working schedule") << "normal" << MON << "Type=4"
                                                << "E001 000000000000042 04/03/2024 Horarios:";
        QTest::newRow("no capture range") << "night" << TUE << "NoRange"
                                          << "E001 000000000000042 05/03/2024 Eventos de reloj:El horario no "
                                             "tiene definido el rango de captura de eventos "
                                             "del día Mar.";
        QTest::newRow("no policy for odd punches") << "hours" << MON << "MissHR=-"
                                                   << "E001 000000000000042 04/03/2024 Horario Por Horas:El "
                                                      "horario no indica qué hacer cuando falta un evento de "
                                                      "entrada o salida.";
    }
    void failures()
    {
        QFETCH(QString, schedule);
        QFETCH(QDate, date);
        QFETCH(QString, options);
        QFETCH(QString, line);
        // The punches are fixed at a plain full day, so only the options decide why the step
        // fails.
        const auto out = runDay(schedule, date, QStringLiteral("09:00 18:00"), options);
        QVERIFY(!out.saved);
        QCOMPARE(out.lines, QStringList{line});
    }

    void logLines()
    {
        // Each step that sets a message logs its own numbered line: M001 from the clock-event step
        // and M002 from the normal-schedule step. The record keeps message status 1, the highest
        // level seen.
        auto out = runDay(QStringLiteral("normal"), MON, QStringLiteral("09:00#5 18:00"), QString());
        QCOMPARE(out.lines,
                 (QStringList{
                     QStringLiteral("M001 000000000000042 04/03/2024 Eventos de reloj:") + PRIMERO,
                     QStringLiteral("M002 000000000000042 04/03/2024 Análisis de Horario Normal:") + PRIMERO +
                         QStringLiteral("\r\n") + RECESO,
                 }));
        QCOMPARE(out.record.MsgStat, 1);

        // A "not calculated" outcome logs at warning level, with the letter A and its own count
        // starting at 001.
        out = runDay(QStringLiteral("normal"), MON, QStringLiteral("09:00"), QStringLiteral("MissES=2"));
        QCOMPARE(out.lines,
                 QStringList{QStringLiteral("A001 000000000000042 04/03/2024 Análisis de Horario Normal:"
                                            "Hay 1 eventos, se esperan 4 o 2, no se hace cálculo.")});
    }

    // Shows how display settings filter the log: level 1 (messages) is hidden but counted, while
    // levels 2 (A) and 3 (E) are printed, so four calls give two lines. MsgStat keeps the highest
    // level seen, 3.
    void logDisplay()
    {
        marcora::core::Settings s;
        s.AnalisisDet = true;
        s.AnalisisMsg = false;
        s.AnalisisWrn = true;
        s.AnalisisErr = true;
        MessageLog log(MessageLog::displayOf(s));
        QStringList lines;
        log.onLine = [&](const QString& l) { lines << l; };
        DayRecord r;
        r.reset(QStringLiteral("000000000000007"), MON);
        for (int level : {1, 1, 2, 3}) {
            r.setMessage(level, QStringLiteral("t%1").arg(level));
            log.process(r);
        }
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[0].startsWith(QLatin1String("A001 ")));
        QVERIFY(lines[1].startsWith(QLatin1String("E001 ")));
        QCOMPARE(log.caption(1), QStringLiteral("2 Mensajes (no mostrados)"));
        QCOMPARE(log.caption(2), QStringLiteral("1 Advertencias"));
        QCOMPARE(log.linesCaption(), QStringLiteral("2 Líneas"));
        QCOMPARE(r.Message, QStringLiteral("t1\r\nt1\r\nt2")); // errors are not kept
        QCOMPARE(r.MsgStat, 3);

        // With every level switched off, nothing is printed and linesCaption counts 0, but counts
        // and captions still reflect what was processed.
        s.AnalisisMsg = s.AnalisisWrn = s.AnalisisErr = false; // the detail log goes off with them
        MessageLog quiet(MessageLog::displayOf(s));
        lines.clear();
        quiet.onLine = [&](const QString& l) { lines << l; };
        r.setMessage(2, QStringLiteral("x"));
        quiet.process(r);
        QVERIFY(lines.isEmpty());
        QCOMPARE(quiet.count(2), 1);
        QCOMPARE(quiet.caption(2), QStringLiteral("1 Advertencias"));
        QCOMPARE(quiet.linesCaption(), QStringLiteral("0 Líneas"));
    }
};

QTEST_APPLESS_MAIN(TstDayAnalysis)
#include "tst_dayanalysis.moc"
