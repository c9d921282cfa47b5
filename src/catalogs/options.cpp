/*
 * Converts the options window between its form and the session. fromSession fills an OptionsForm
 * from the current settings and configuration, and Verify checks it page by page and reports the
 * first bad field. store writes the settings file, then the configuration values, then the
 * function codes together with one audit entry comparing old and new option values. A failed
 * settings-file write stops before the other two. settingsValues and optionFields give the textual
 * form used both for the file and for the audit images.
 */
#include "options.h"

#include "core/timehelpers.h"
#include "settingswriter.h"
#include "storage/audit.h"
#include "storage/configtable.h"
#include "storage/database.h"
#include "storage/dbaccess.h"
#include "storage/tables/func.h"

#include <QVariant>

namespace marcora::catalogs {

using storage::Database;
using storage::DbAccess;

const QList<int>& OptionsForm::roundingValues()
{
    // Minutes of rounding offered by the form. roundingIndex is a position in this list, and a
    // stored value not in it is shown as index 0.
    static const QList<int> v = {0, 5, 10, 15, 20, 30, 60};
    return v;
}

namespace {

// Booleans are stored as "1" and "0" both in the settings file and in the configuration table.
QString flag(bool b)
{
    return b ? QStringLiteral("1") : QStringLiteral("0");
}

// The settings the options window writes, as the file holds them.
SettingsWriter::Values settingsValues(const core::Settings& s)
{
    // Proxim is held in seconds and written as hours, minutes and seconds. Example: 3725 is
    // written "01:02:05".
    SettingsWriter::Values v = {
        {QStringLiteral("Logo"), flag(s.Logo)},
        {QStringLiteral("IDDigits"), QString::number(s.IDDigits)},
        {QStringLiteral("IDFormat"), flag(s.IDFormat)},
        {QStringLiteral("IDNDigits"), QString::number(s.IDNDigits)},
        {QStringLiteral("IDNNumeric"), flag(s.IDNNumeric)},
        {QStringLiteral("IDNFormat"), flag(s.IDNFormat)},
        {QStringLiteral("Print12Hour"), flag(s.Print12Hour)},
        {QStringLiteral("PrintDecimalHour"), flag(s.PrintDecimalHour)},
        {QStringLiteral("PrintDecimalHourPrecision"), QString::number(s.PrintDecimalHourPrecision)},
        {QStringLiteral("FitDecimalTimes"), flag(s.FitDecimalTimes)},
        {QStringLiteral("AnalisisDet"), flag(s.AnalisisDet)},
        {QStringLiteral("AnalisisMsg"), flag(s.AnalisisMsg)},
        {QStringLiteral("AnalisisWrn"), flag(s.AnalisisWrn)},
        {QStringLiteral("AnalisisErr"), flag(s.AnalisisErr)},
        {QStringLiteral("AnalisisContinue"), flag(s.AnalisisContinue)},
        {QStringLiteral("Rounding"), QString::number(s.Rounding)},
        {QStringLiteral("Proxim"),
         QString::asprintf("%02d:%02d:%02d", s.Proxim / 3600, (s.Proxim / 60) % 60, s.Proxim % 60)},
        {QStringLiteral("ImportAuto"), flag(s.ImportAuto)},
        {QStringLiteral("ImportAutoType"), QString::number(s.ImportAutoType)},
    };
    // The fixed-position import layout is written only when automatic import is off; otherwise
    // those keys are left out of the written values.
    if (!s.ImportAuto) {
        v += {{QStringLiteral("ImportIDPos"), QString::number(s.ImportIDPos)},
              {QStringLiteral("ImportIDLen"), QString::number(s.ImportIDLen)},
              {QStringLiteral("ImportDayPos"), QString::number(s.ImportDayPos)},
              {QStringLiteral("ImportMonthPos"), QString::number(s.ImportMonthPos)},
              {QStringLiteral("ImportYearPos"), QString::number(s.ImportYearPos)},
              {QStringLiteral("ImportYearLen"), QString::number(s.ImportYearLen)},
              {QStringLiteral("ImportHourPos"), QString::number(s.ImportHourPos)},
              {QStringLiteral("ImportMinPos"), QString::number(s.ImportMinPos)},
              {QStringLiteral("ImportFuncPos"), QString::number(s.ImportFuncPos)},
              {QStringLiteral("ImportFuncLen"), QString::number(s.ImportFuncLen)}};
    }
    // NomipaqPath is always written; store clears it when UseNomipaq is off.
    v += {{QStringLiteral("NomipaqPath"), s.NomipaqPath}};
    return v;
}

// The options as the audit trail shows them: settings, configuration and function codes.
storage::audit::Fields optionFields(const core::Settings& s, const core::ConfigOptions& c,
                                    const QStringList& functions)
{
    // Settings come first, in file order, then the configuration values, then the function list
    // joined with ", ". The before and after images are built the same way, so their fields come
    // in the same order.
    storage::audit::Fields out;
    for (const auto& [name, value] : settingsValues(s))
        out.append({name, value});
    out.append({QStringLiteral("ShowRegName"), flag(c.ShowRegName)});
    for (int i = 0; i < 5; ++i)
        out.append({QStringLiteral("EmpFldName%1").arg(i + 1), c.EmpFldName[i]});
    out.append({QStringLiteral("EmpPicture"), flag(c.EmpPicture)});
    out.append({QStringLiteral("UseNomipaq"), flag(c.UseNomipaq)});
    out.append({QStringLiteral("NomiInc"), c.NomiInc});
    out.append({QStringLiteral("NomiFal"), c.NomiFal});
    out.append({QStringLiteral("Func"), functions.join(QStringLiteral(", "))});
    return out;
}

// A position or length as the fixed-position checks want it: non-empty, not "0", a whole number.
bool positionValue(const QString& text, int& value)
{
    // Only an empty text or exactly "0" is refused before parsing. Any other text must parse as an
    // int; "a", for example, fails and leaves value at 0.
    const QString t = text.trimmed();
    if (t.isEmpty() || t == QLatin1String("0"))
        return false;
    bool ok = false;
    value = t.toInt(&ok);
    return ok;
}

int wholeNumber(const QString& text, bool& ok)
{
    return text.trimmed().toInt(&ok);
}

QString hhmm(int seconds)
{
    // Seconds are dropped and hours wrap at 24. Example: 3725 gives "01:02", and 90000 gives
    // "01:00".
    return QString::asprintf("%02d:%02d", (seconds / 3600) % 24, (seconds / 60) % 60);
}

} // namespace

// Several stored values map onto indexes. A precision of 1 is index 0 and any other precision is
// 1. An ImportAutoType other than 1 shows as 0. A year length of 4 is index 1, and a function
// length of 2 is index 1.
OptionsForm Options::fromSession(const core::SessionState& session)
{
    const core::Settings& s = session.settings;
    const core::ConfigOptions& c = session.config;
    OptionsForm f;
    f.Logo = s.Logo;
    f.Print12Hour = s.Print12Hour;
    f.PrintDecimalHour = s.PrintDecimalHour;
    f.precisionIndex = s.PrintDecimalHourPrecision == 1 ? 0 : 1;
    f.FitDecimalTimes = s.FitDecimalTimes;
    f.ShowRegName = c.ShowRegName;
    f.IDDigits = QString::number(s.IDDigits);
    f.IDFormat = s.IDFormat;
    f.IDNDigits = QString::number(s.IDNDigits);
    f.IDNNumeric = s.IDNNumeric;
    f.IDNFormat = s.IDNFormat;
    f.labels = c.EmpFldName;
    f.EmpPicture = c.EmpPicture;
    // indexOf gives -1 for a value missing from roundingValues, which max turns into 0.
    f.roundingIndex = std::max<qsizetype>(0, OptionsForm::roundingValues().indexOf(s.Rounding));
    f.proxim = hhmm(s.Proxim);
    f.AnalisisDet = s.AnalisisDet;
    f.AnalisisMsg = s.AnalisisMsg;
    f.AnalisisWrn = s.AnalisisWrn;
    f.AnalisisErr = s.AnalisisErr;
    f.AnalisisContinue = s.AnalisisContinue;
    f.UseNomipaq = c.UseNomipaq;
    f.NomipaqPath = s.NomipaqPath;
    f.NomiInc = c.NomiInc;
    f.NomiFal = c.NomiFal;
    f.ImportAuto = s.ImportAuto;
    f.ImportAutoType = s.ImportAutoType == 1 ? 1 : 0;
    // With automatic import on, the position fields stay empty. The function position is filled
    // only when a function length is stored.
    if (!s.ImportAuto) {
        f.idPos = QString::number(s.ImportIDPos);
        f.idLen = QString::number(s.ImportIDLen);
        f.dayPos = QString::number(s.ImportDayPos);
        f.monthPos = QString::number(s.ImportMonthPos);
        f.yearPos = QString::number(s.ImportYearPos);
        f.hourPos = QString::number(s.ImportHourPos);
        f.minPos = QString::number(s.ImportMinPos);
        f.useFunction = s.ImportFuncLen > 0;
        if (f.useFunction)
            f.funcPos = QString::number(s.ImportFuncPos);
    }
    f.yearLenIndex = s.ImportYearLen == 4 ? 1 : 0;
    f.funcLenIndex = s.ImportFuncLen == 2 ? 1 : 0;
    return f;
}

// Each row becomes a two-digit number, a space and its description; for example, 7 "Comida" gives
// "07 Comida". addFunction and saveFunctions rely on this layout. On failure out stays empty and
// the error is shown.
bool Options::loadFunctions(QStringList& out)
{
    out.clear();
    QString error;
    QSqlDatabase db = Database::connection(&error);
    if (db.isOpen()) {
        QList<storage::tables::FuncRow> rows;
        if (storage::tables::listFuncs(db, rows, error)) {
            for (const storage::tables::FuncRow& r : std::as_const(rows))
                out << QString::asprintf("%02d ", r.fnNum) + r.fnDesc;
            return true;
        }
    }
    m_prompter.error(QStringLiteral("Error: ") + error);
    return false;
}

// Shows the text as a warning, records the page and field for the window to focus, and returns
// false so callers can return its result directly.
bool Options::refuse(Failure& failure, Page page, Field field, const QString& text)
{
    m_prompter.warning(text);
    failure = {page, field};
    return false;
}

// Builds each field's inclusive character range from the form's positions, then looks for any
// range whose start or end falls inside another. message, when given, names both fields.
// Non-numeric text counts as position 0.
Options::Field Options::overlapOf(const OptionsForm& f, QString* message)
{
    struct Range
    {
        Field field;
        const char* name;
        int from;
        int to;
    };
    auto pos = [](const QString& t) { return t.trimmed().toInt(); };
    QList<Range> r;
    // The card number spans idLen characters. Hour, minutes, day and month take two each, the year
    // takes 2 or 4 by yearLenIndex, and the function takes 1 or 2 by funcLenIndex.
    r.append({Field::CardPos, "del número de tarjeta", pos(f.idPos), pos(f.idPos) + pos(f.idLen) - 1});
    r.append({Field::HourPos, "de la hora", pos(f.hourPos), pos(f.hourPos) + 1});
    r.append({Field::MinPos, "de los minutos", pos(f.minPos), pos(f.minPos) + 1});
    r.append({Field::DayPos, "del día", pos(f.dayPos), pos(f.dayPos) + 1});
    r.append({Field::MonthPos, "del mes", pos(f.monthPos), pos(f.monthPos) + 1});
    const int yearLen = f.yearLenIndex == 1 ? 4 : 2;
    r.append({Field::YearPos, "del año", pos(f.yearPos), pos(f.yearPos) + yearLen - 1});
    if (f.useFunction) {
        const int funcLen = f.funcLenIndex == 1 ? 2 : 1;
        r.append({Field::FuncPos, "de la función", pos(f.funcPos), pos(f.funcPos) + funcLen - 1});
    }
    // Every ordered pair is tested, so a range that encloses another is still caught once the
    // roles are swapped. Example: a card at 1 with length 5 covers 1..5, and an hour at 5 covers
    // 5..6. The hour's start lies inside the card's range, so HourPos is returned.
    for (int j = 0; j < r.size(); ++j) {
        for (int k = 0; k < r.size(); ++k) {
            if (k == j)
                continue;
            const bool startInside = r[k].from >= r[j].from && r[k].from <= r[j].to;
            const bool endInside = r[k].to >= r[j].from && r[k].to <= r[j].to;
            if (startInside || endInside) {
                if (message)
                    *message = QStringLiteral("El valor para la posición ") + QString::fromUtf8(r[k].name) +
                               QStringLiteral(" se cruza con la posición ") + QString::fromUtf8(r[j].name) +
                               QStringLiteral(".");
                return r[k].field;
            }
        }
    }
    return Field::None;
}

// Checks run in window order and stop at the first failure, which leaves failure naming the page
// and field. failure is reset first, so success leaves it empty.
bool Options::Verify(const OptionsForm& f, Failure& failure)
{
    failure = {};
    bool ok = false;
    // ok is reused; each check reads it right after its own parse.
    const int idDigits = wholeNumber(f.IDDigits, ok);
    if (!ok || idDigits < 3 || idDigits > 15)
        return refuse(
            failure, Page::General, Field::IDDigits,
            QStringLiteral("Error: Suministre un valor válido para el número de dígitos del número de "
                           "tarjeta (debe ser entre 3 y 15)."));
    const int idnDigits = wholeNumber(f.IDNDigits, ok);
    if (!ok || idnDigits < 4 || idnDigits > 30)
        return refuse(
            failure, Page::General, Field::IDNDigits,
            QStringLiteral("Error: Suministre un valor válido para el número de dígitos del número de "
                           "nómina (debe ser entre 4 y 30)."));
    for (int i = 0; i < 5; ++i) {
        // A bad label focuses Label1 plus its index, which relies on the five label fields being
        // consecutive in Field.
        if (!core::IsValidLabel(f.labels[i]))
            return refuse(
                failure, Page::Empleados, Field(int(Field::Label1) + i),
                QStringLiteral("Error: El campo adicional %1 tiene caracteres inválidos (use únicamente "
                               "letras y números para las etiquetas).")
                    .arg(i + 1));
    }
    // Labels are compared after trimming and empty ones are skipped; the later of two equal labels
    // gets the focus.
    for (int i = 0; i < 5; ++i) {
        const QString a = f.labels[i].trimmed();
        if (a.isEmpty())
            continue;
        for (int j = i + 1; j < 5; ++j) {
            if (a == f.labels[j].trimmed())
                return refuse(
                    failure, Page::Empleados, Field(int(Field::Label1) + j),
                    QStringLiteral("Error: Uno de los campos adicionales tiene una descripción duplicada."));
        }
    }
    // Detailed analysis needs at least one of messages, warnings or errors.
    if (f.AnalisisDet && !f.AnalisisMsg && !f.AnalisisWrn && !f.AnalisisErr)
        return refuse(
            failure, Page::Calculo, Field::AnalisisDet,
            QStringLiteral("Error: Seleccione cuando menos un tipo de información de análisis a mostrar."));
    if (!core::ParseTime(f.proxim.trimmed()))
        return refuse(failure, Page::Calculo, Field::Proxim,
                      QStringLiteral("Error: El valor de tiempo suministrado es incorrecto."));
    // With a manual layout, every position must pass positionValue before overlaps are checked,
    // since overlapOf reads the same texts. With automatic import of type 1, only the card digits
    // are checked, and they must be exactly 3.
    if (!f.ImportAuto) {
        struct Check
        {
            const QString* text;
            Field field;
            const char* message;
        };
        QList<Check> checks = {
            {&f.idPos, Field::CardPos,
             "El valor para la posición del número de tarjeta suministrado es incorrecto."},
            {&f.idLen, Field::CardLen,
             "El valor para la longitud del número de tarjeta suministrado es incorrecto."},
            {&f.hourPos, Field::HourPos, "El valor para la posición de la hora suministrado es incorrecto."},
            {&f.minPos, Field::MinPos,
             "El valor para la posición de los minutos suministrado es incorrecto."},
            {&f.dayPos, Field::DayPos, "El valor para la posición del día suministrado es incorrecto."},
            {&f.monthPos, Field::MonthPos, "El valor para la posición del mes suministrado es incorrecto."},
            {&f.yearPos, Field::YearPos, "El valor para la posición del año suministrado es incorrecto."},
        };
        if (f.useFunction)
            checks.append(
                {&f.funcPos, Field::FuncPos, "El valor para la posición de la función es incorrecto."});
        for (const Check& c : checks) {
            int v = 0;
            if (!positionValue(*c.text, v))
                return refuse(failure, Page::Reloj, c.field, QString::fromUtf8(c.message));
        }
        QString message;
        const Field overlap = overlapOf(f, &message);
        if (overlap != Field::None)
            return refuse(failure, Page::Reloj, overlap, message);
    } else if (f.ImportAutoType == 1 && idDigits != 3) {
        return refuse(
            failure, Page::Reloj, Field::ClockKind,
            QStringLiteral("Error: Si el reloj a importar es TopData, el número de credencial debe ser "
                           "de 3 dígitos."));
    }
    if (f.UseNomipaq) {
        if (f.NomipaqPath.trimmed().isEmpty())
            return refuse(
                failure, Page::Nomina, Field::NomipaqPath,
                QStringLiteral("Debe suministrar una ubicación para el directorio de la empresa a usar en "
                               "NomiPaq."));
        // The directory check shows its own message, so failure is set directly instead of through
        // refuse.
        if (!storage::CheckNomipaqDirectory(f.NomipaqPath, m_prompter)) {
            failure = {Page::Nomina, Field::NomipaqPath};
            return false;
        }
        const QString codeMessage =
            QStringLiteral("Debe suministrar una clave para Incapacidades de NomiPaq.");
        if (f.NomiInc.trimmed().isEmpty())
            return refuse(failure, Page::Nomina, Field::NomiInc, codeMessage);
        if (f.NomiFal.trimmed().isEmpty())
            return refuse(failure, Page::Nomina, Field::NomiFal, codeMessage);
    }
    return true;
}

bool Options::addFunction(QStringList& list, int number, const QString& name)
{
    // Duplicates are found by the first two characters of each entry, so 7 matches an entry
    // starting "07".
    const QString nn = QString::asprintf("%02d", number);
    for (const QString& e : list) {
        if (e.left(2) == nn) {
            m_prompter.warning(
                QStringLiteral("Error: El número de función ") + nn +
                QStringLiteral(" ya está asignado.\r\n\r\nPara cambiar el nombre de una función, "
                               "elimínela primero."));
            return false;
        }
    }
    // The new entry keeps the "NN name" layout and is appended at the end.
    list << nn + QLatin1Char(' ') + name.trimmed();
    return true;
}

bool Options::saveFunctions(const QStringList& list, const storage::audit::Entry* entry)
{
    QString error;
    QSqlDatabase db = Database::connection(&error);
    if (db.isOpen()) {
        storage::Transaction tx(db);
        bool ok = tx.ok();
        if (!ok)
            error = tx.error();
        QList<storage::tables::FuncRow> rows;
        for (const QString& e : list)
            rows.append({e.left(2).toInt(), e.mid(3)});
        // replaceFuncs and the audit entry run in the same transaction, and the commit comes only
        // after both. When entry is null, no audit entry is written.
        if (ok)
            ok = storage::tables::replaceFuncs(db, rows, error);
        if (ok && entry)
            ok = storage::audit::record(db, *entry, error);
        if (ok && tx.commit(&error))
            return true;
    }
    m_prompter.warning(QStringLiteral("Error: ") + error);
    return false;
}

bool Options::store(const OptionsForm& f, core::SessionState& session)
{
    // The old functions feed only the before image. If loading fails, its error is shown and the
    // before image gets an empty function list.
    QStringList oldFunctions;
    loadFunctions(oldFunctions);
    const storage::audit::Fields before = optionFields(session.settings, session.config, oldFunctions);
    core::Settings s = session.settings;
    bool ok = false;
    s.Logo = f.Logo;
    // A digit count that does not parse falls back to 5.
    s.IDDigits = f.IDDigits.trimmed().toInt(&ok);
    if (!ok)
        s.IDDigits = 5;
    s.IDFormat = f.IDFormat;
    s.IDNDigits = f.IDNDigits.trimmed().toInt(&ok);
    if (!ok)
        s.IDNDigits = 5;
    s.IDNNumeric = f.IDNNumeric;
    // The payroll format is kept only for numeric payroll numbers, and the three analysis kinds
    // below are kept only with detailed analysis.
    s.IDNFormat = f.IDNNumeric && f.IDNFormat;
    s.Print12Hour = f.Print12Hour;
    s.PrintDecimalHour = f.PrintDecimalHour;
    // A stored value the form cannot show (a precision of 3 or 4, seconds in the distance
    // between events) is kept unless its field was changed.
    const OptionsForm shown = fromSession(session);
    // Index 0 stores precision 1 and index 1 stores 2.
    if (f.precisionIndex != shown.precisionIndex)
        s.PrintDecimalHourPrecision = f.precisionIndex + 1;
    s.FitDecimalTimes = f.FitDecimalTimes;
    s.AnalisisDet = f.AnalisisDet;
    s.AnalisisMsg = f.AnalisisDet && f.AnalisisMsg;
    s.AnalisisWrn = f.AnalisisDet && f.AnalisisWrn;
    s.AnalisisErr = f.AnalisisDet && f.AnalisisErr;
    s.AnalisisContinue = f.AnalisisContinue;
    // value returns 0 for an index outside the list.
    s.Rounding = OptionsForm::roundingValues().value(f.roundingIndex, 0);
    // Text that fails to parse keeps the previous value.
    if (f.proxim.trimmed() != shown.proxim)
        s.Proxim = core::ParseTime(f.proxim.trimmed()).value_or(s.Proxim);
    s.ImportAuto = f.ImportAuto;
    if (f.ImportAuto) {
        s.ImportAutoType = f.ImportAutoType == 1 ? 1 : 0;
    } else {
        // A manual layout clears the automatic type. Positions are stored as parsed, and a form
        // without a function stores position and length 0.
        s.ImportAutoType = 0;
        s.ImportIDPos = f.idPos.trimmed().toInt();
        s.ImportIDLen = f.idLen.trimmed().toInt();
        s.ImportDayPos = f.dayPos.trimmed().toInt();
        s.ImportMonthPos = f.monthPos.trimmed().toInt();
        s.ImportYearPos = f.yearPos.trimmed().toInt();
        s.ImportYearLen = f.yearLenIndex == 1 ? 4 : 2;
        s.ImportHourPos = f.hourPos.trimmed().toInt();
        s.ImportMinPos = f.minPos.trimmed().toInt();
        s.ImportFuncPos = f.useFunction ? f.funcPos.trimmed().toInt() : 0;
        s.ImportFuncLen = f.useFunction ? (f.funcLenIndex == 1 ? 2 : 1) : 0;
    }
    s.NomipaqPath = f.UseNomipaq ? f.NomipaqPath.trimmed() : QString();

    const SettingsWriter::Values v = settingsValues(s);
    // The settings file is written first. On failure the session, configuration and functions stay
    // unchanged, and the session takes the new settings only after the write succeeds.
    if (!SettingsWriter::write(session.settingsFile, v)) {
        m_prompter.error(SettingsWriter::failureText());
        return false;
    }
    session.settings = s;

    core::ConfigOptions c = session.config;
    c.ShowRegName = f.ShowRegName;
    for (int i = 0; i < 5; ++i)
        c.EmpFldName[i] = f.labels[i].trimmed();
    c.EmpPicture = f.EmpPicture;
    c.UseNomipaq = f.UseNomipaq;
    c.NomiInc = f.UseNomipaq ? f.NomiInc.trimmed() : QString();
    c.NomiFal = f.UseNomipaq ? f.NomiFal.trimmed() : QString();
    using storage::ConfigTable;
    // Each configuration value is written through ConfigTable with the prompter; the session then
    // takes the new configuration.
    ConfigTable::ConfigWrite(QStringLiteral("ShowRegName"), flag(c.ShowRegName), m_prompter);
    for (int i = 0; i < 5; ++i)
        ConfigTable::ConfigWrite(QStringLiteral("EmpFldName%1").arg(i + 1), c.EmpFldName[i], m_prompter);
    ConfigTable::ConfigWrite(QStringLiteral("EmpPicture"), flag(c.EmpPicture), m_prompter);
    ConfigTable::ConfigWrite(QStringLiteral("UseNomipaq"), flag(c.UseNomipaq), m_prompter);
    ConfigTable::ConfigWrite(QStringLiteral("NomiInc"), c.NomiInc, m_prompter);
    ConfigTable::ConfigWrite(QStringLiteral("NomiFal"), c.NomiFal, m_prompter);
    session.config = c;

    // One entry for the whole window, written with the function codes.
    const storage::audit::Entry entry = storage::audit::change(
        QStringLiteral("Config"), QStringLiteral("Opciones"), before, optionFields(s, c, f.functions));
    // The result is that of saving the function codes with the audit entry; by then the settings
    // and configuration are already stored.
    return saveFunctions(f.functions, &entry);
}

} // namespace marcora::catalogs
