/*
 * Turns a day trace into text for people and into JSON. Axis times are seconds from the analysed
 * day's midnight, shown with "+" for the next day and "-N " for days before, while stored times
 * fold back onto one clock day. rowFields walks the Proceso column table and gives each column the
 * text its storedText overload produces, the same text DayExplainer compares. explanationLines
 * prints the heading, the notes grouped by phase in phase order, the punch table after the punch
 * notes, then the failure or the resulting record; explanationJson gives the same content under
 * keys.
 */
#include "daytrace.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>

namespace marcora::analysis {

namespace {

// Hours are not wrapped at 24 and seconds appear only when non-zero: 3600 gives "01:00", 3661
// gives "01:01:01", 90000 gives "25:00".
QString clock(int s)
{
    const int h = s / 3600;
    const int m = (s / 60) % 60;
    const int sec = s % 60;
    QString t = QStringLiteral("%1:%2").arg(h, 2, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0'));
    if (sec)
        t += QStringLiteral(":%1").arg(sec, 2, 10, QLatin1Char('0'));
    return t;
}

// The stored form of a time: the next day folded back onto the clock.
QString storedTime(std::optional<int> t)
{
    if (!t)
        return QString();
    // The remainder keeps the sign of a negative time, hence the correction: 93600 gives
    // "02:00:00" and -3600 gives "23:00:00".
    int s = *t % 86400;
    if (s < 0)
        s += 86400;
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg((s / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

QString flag(bool b)
{
    return b ? QStringLiteral("1") : QStringLiteral("0");
}

QString real(double v)
{
    // Fifteen significant digits, the format DayExplainer::storedText also uses for doubles.
    return QString::number(v, 'g', 15);
}

// Keys for the JSON "fase" field; the empty fallback is reached only by a value outside the enum.
const char* phaseKey(TracePhase p)
{
    switch (p) {
    case TracePhase::Schedule:
        return "horario";
    case TracePhase::Context:
        return "contexto";
    case TracePhase::Punches:
        return "eventos";
    case TracePhase::Expected:
        return "esperados";
    case TracePhase::Policy:
        return "politica";
    case TracePhase::Times:
        return "tiempos";
    case TracePhase::Lateness:
        return "retardos";
    case TracePhase::Authorised:
        return "autorizadas";
    case TracePhase::Overtime:
        return "extra";
    case TracePhase::Result:
        return "resultado";
    }
    return "";
}

const char* fateKey(PunchFate f)
{
    switch (f) {
    case PunchFate::Kept:
        return "tomado";
    case PunchFate::Repeated:
        return "repetido";
    case PunchFate::Function:
        return "funcion";
    case PunchFate::BeforeRange:
        return "antes";
    case PunchFate::AfterRange:
        return "despues";
    case PunchFate::Discarded:
        return "descartado";
    }
    return "";
}

const char* spanKey(TraceSpan::Kind k)
{
    switch (k) {
    case TraceSpan::Kind::Schedule:
        return "horario";
    case TraceSpan::Kind::Meal:
        return "comida";
    case TraceSpan::Kind::CaptureRange:
        return "rango";
    case TraceSpan::Kind::Worked:
        return "laborado";
    case TraceSpan::Kind::Delay:
        return "retardo";
    case TraceSpan::Kind::Early:
        return "salida_anticipada";
    case TraceSpan::Kind::BeforeEntry:
        return "antes_de_entrada";
    case TraceSpan::Kind::AfterExit:
        return "despues_de_salida";
    }
    return "";
}

} // namespace

// The index counts the day's taken events; eventPunch maps it to the traced punch, and an index
// out of range is ignored.
void DayTrace::discardEvent(int index, const QString& reason)
{
    if (index < 0 || index >= eventPunch.size())
        return;
    TracedPunch& p = punches[eventPunch[index]];
    p.fate = PunchFate::Discarded;
    p.reason = reason;
}

// The axis is one day unless a span, or a placed punch dated no later than the next day and not
// after the range, ends past midnight; a span ending at 93600 gives 172800, shown in JSON as 48
// hours.
int DayTrace::axisEnd() const
{
    int end = 86400;
    for (const TraceSpan& s : spans)
        end = std::max(end, s.to);
    for (const TracedPunch& p : punches)
        if (p.position >= 0 && p.date <= date.addDays(1) && p.fate != PunchFate::AfterRange)
            end = std::max(end, p.position);
    return end > 86400 ? 2 * 86400 : 86400;
}

QString phaseTitle(TracePhase phase)
{
    switch (phase) {
    case TracePhase::Schedule:
        return QStringLiteral("Horario");
    case TracePhase::Context:
        return QStringLiteral("Contexto del día");
    case TracePhase::Punches:
        return QStringLiteral("Eventos de reloj");
    case TracePhase::Expected:
        return QStringLiteral("Eventos esperados");
    case TracePhase::Policy:
        return QStringLiteral("Regla aplicada");
    case TracePhase::Times:
        return QStringLiteral("Tiempos tomados");
    case TracePhase::Lateness:
        return QStringLiteral("Retardos y salidas anticipadas");
    case TracePhase::Authorised:
        return QStringLiteral("Horas autorizadas");
    case TracePhase::Overtime:
        return QStringLiteral("Tiempo extra");
    case TracePhase::Result:
        return QStringLiteral("Resultado");
    }
    return QString();
}

QString fateText(PunchFate fate)
{
    switch (fate) {
    case PunchFate::Kept:
        return QStringLiteral("tomado");
    case PunchFate::Repeated:
        return QStringLiteral("repetido");
    case PunchFate::Function:
        return QStringLiteral("con función");
    case PunchFate::BeforeRange:
        return QStringLiteral("antes del rango");
    case PunchFate::AfterRange:
        return QStringLiteral("después del rango");
    case PunchFate::Discarded:
        return QStringLiteral("descartado");
    }
    return QString();
}

// For negative times the day count is rounded up: -3600 gives days 1 and "-1 23:00". Later times
// take "+": 93600 gives "+02:00", and since clock does not wrap, 180000 gives "+26:00".
QString axisTime(int seconds)
{
    if (seconds < 0) {
        const int days = (-seconds + 86399) / 86400;
        return QStringLiteral("-%1 ").arg(days) + clock(seconds + days * 86400);
    }
    if (seconds >= 86400)
        return QStringLiteral("+") + clock(seconds - 86400);
    return clock(seconds);
}

// Hours are not padded: -5400 gives "-1:30", 90 gives "0:01:30".
QString durationText(int seconds)
{
    const QString sign = seconds < 0 ? QStringLiteral("-") : QString();
    const int s = std::abs(seconds);
    QString t = sign + QStringLiteral("%1:%2").arg(s / 3600).arg((s / 60) % 60, 2, 10, QLatin1Char('0'));
    if (s % 60)
        t += QStringLiteral(":%1").arg(s % 60, 2, 10, QLatin1Char('0'));
    return t;
}

// Only exactly 1 takes the singular; 0 uses the plural.
QString countText(int n, const QString& one, const QString& many)
{
    return QString::number(n) + QLatin1Char(' ') + (n == 1 ? one : many);
}

namespace {

using storage::tables::SqlKind;
using storage::tables::SqlType;

struct ColumnLabel
{
    QString column;
    QString label;
    bool flag;
};

// Built once from the Proceso column table; flag marks Boolean columns, whose values are shown as
// Sí or No.
const QList<ColumnLabel>& columnLabels()
{
    static const QList<ColumnLabel> labels = [] {
        QList<ColumnLabel> out;
        storage::tables::forEachField(storage::tables::proceso::kColumns, [&out](const auto& f) {
            out.append(
                {QString::fromLatin1(f.name), QString::fromUtf8(f.label), f.type.kind == SqlKind::Boolean});
        });
        return out;
    }();
    return labels;
}

// Exact match on the column name; nullptr for a column the table does not list.
const ColumnLabel* columnLabel(const QString& column)
{
    for (const ColumnLabel& c : columnLabels())
        if (column == c.column)
            return &c;
    return nullptr;
}

// A value as text in the form its column stores it.
QString storedText(SqlType, const QString& v)
{
    return v;
}
QString storedText(SqlType, const QDate& v)
{
    return v.toString(QStringLiteral("yyyy-MM-dd"));
}
QString storedText(SqlType, bool v)
{
    return flag(v);
}
QString storedText(SqlType, double v)
{
    return real(v);
}
QString storedText(SqlType, std::optional<int> v)
{
    return storedTime(v);
}
// Domain values are written as their integer code.
template <core::DomainKind Kind> QString storedText(SqlType, Kind v)
{
    return QString::number(core::toInt(v));
}
// Integer members stored as times become clock text, those stored as Float become reals, the rest
// plain numbers; so the column type, not only the member type, picks the form.
QString storedText(SqlType t, int v)
{
    if (t.kind == SqlKind::Time)
        return storedTime(v);
    if (t.kind == SqlKind::Float)
        return real(double(v));
    return QString::number(v);
}

} // namespace

// A column without a label is shown under its own name.
QString rowFieldLabel(const QString& column)
{
    const ColumnLabel* c = columnLabel(column);
    return c ? c->label : column;
}

QString rowFieldShown(const RowField& field)
{
    const ColumnLabel* c = columnLabel(field.column);
    // Boolean values are "1" or "0" as flag writes them, so "1" shows Sí and anything else No.
    if (c && c->flag)
        return field.value == QLatin1String("1") ? QStringLiteral("Sí") : QStringLiteral("No");
    return field.value;
}

// One entry per column in table order; the pointer to member picks the storedText overload by the
// member's type.
QVector<RowField> rowFields(const DayRecord& r)
{
    QVector<RowField> out;
    out.reserve(storage::tables::proceso::kColumnCount);
    storage::tables::forEachField(storage::tables::proceso::kColumns, [&](const auto& f) {
        out.append({QString::fromLatin1(f.name), storedText(f.type, r.*(f.member))});
    });
    return out;
}

namespace {
// Whether the text shows a time of the next day ("+06:00").
bool reachesNextDay(const QStringList& lines)
{
    // A "+" with hh:mm after it and no digit before it; compiled once.
    static const QRegularExpression plus(QStringLiteral("(^|[^0-9])\\+\\d\\d:\\d\\d"));
    for (const QString& l : lines)
        if (plus.match(l).hasMatch())
            return true;
    return false;
}

QStringList withNextDayNote(QStringList lines)
{
    if (reachesNextDay(lines))
        lines << QString()
              << QStringLiteral(
                     "Las horas con «+» son del día siguiente: +06:00 son las 6 de la mañana del día "
                     "que sigue al analizado.");
    return lines;
}
} // namespace

QStringList explanationLines(const DayTrace& t)
{
    QStringList out;
    // The formatted card is preferred over the raw one.
    QString who = t.shownCard.isEmpty() ? t.card : t.shownCard;
    if (!t.employeeName.trimmed().isEmpty())
        who += QStringLiteral(", ") + t.employeeName.trimmed();
    out << QStringLiteral("Empleado %1, %2 %3")
               .arg(who, t.result.DayName.isEmpty() ? QString() : t.result.DayName,
                    t.date.toString(QStringLiteral("dd/MM/yyyy")));
    bool punchesShown = false;
    TracePhase last = TracePhase::Result;
    bool first = true;
    // Prints the punch table at most once, whichever place asks for it first.
    const auto showPunches = [&]() {
        if (punchesShown)
            return;
        punchesShown = true;
        if (t.punches.isEmpty())
            return;
        out << QStringLiteral("  Fecha       Hora      Redondeada  Función  Resultado");
        for (const TracedPunch& p : t.punches) {
            QString line =
                QStringLiteral("  %1  %2  %3  %4  %5")
                    .arg(p.date.toString(QStringLiteral("dd/MM/yyyy")))
                    .arg(clock(p.time), -8)
                    .arg(p.rounded ? axisTime(p.position) : QStringLiteral("-"), -10)
                    .arg(p.function, 7)
                    .arg(p.fate == PunchFate::Kept ? fateText(p.fate) : QStringLiteral("no tomado"));
            if (!p.reason.isEmpty())
                line += QStringLiteral(": ") + p.reason;
            out << line;
        }
    };
    // Told in the order of the phases, whichever step noted them.
    QVector<TraceNote> notes = t.notes;
    // A stable sort keeps the order in which notes of the same phase were added.
    std::stable_sort(notes.begin(), notes.end(),
                     [](const TraceNote& a, const TraceNote& b) { return int(a.phase) < int(b.phase); });
    for (const TraceNote& n : notes) {
        // On a phase change the punch table is printed first when the phase just ended was
        // Punches, so it sits under that phase's notes.
        if (first || n.phase != last) {
            if (last == TracePhase::Punches && !first)
                showPunches();
            out << QString() << phaseTitle(n.phase) + QLatin1Char(':');
            first = false;
            last = n.phase;
        }
        // Joined messages are put on one line.
        out << QStringLiteral("  ") + QString(n.text).replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    }
    // Covers the case where Punches is the last phase with notes.
    if (last == TracePhase::Punches)
        showPunches();
    // With punches but no punch note, the table gets its own heading after all notes.
    if (!punchesShown && !t.punches.isEmpty()) {
        out << QString() << phaseTitle(TracePhase::Punches) + QLatin1Char(':');
        showPunches();
    }
    out << QString();
    // An unsaved day ends with its failure, or a generic error when the failure has no text, and
    // shows no record.
    if (!t.saved) {
        out << QStringLiteral("El día no se guarda: ") +
                   (t.failure.isEmpty() ? QStringLiteral("error en el análisis.") : t.failure);
        return withNextDayNote(out);
    }
    out << QStringLiteral("Registro resultante:");
    // Labels with their colon are padded to 38 characters so the values line up.
    for (const RowField& f : rowFields(t.result))
        out << QStringLiteral("  %1 %2")
                   .arg(rowFieldLabel(f.column) + QLatin1Char(':'), -38)
                   .arg(rowFieldShown(f).replace(QStringLiteral("\r\n"), QStringLiteral(" | ")));
    return withNextDayNote(out);
}

QJsonObject explanationJson(const DayTrace& t)
{
    QJsonObject o;
    o[QStringLiteral("tarjeta")] = t.card;
    o[QStringLiteral("fecha")] = t.date.toString(Qt::ISODate);
    // A schedule without a name is written as JSON null.
    o[QStringLiteral("horario")] = t.scheduleName.isEmpty() ? QJsonValue() : QJsonValue(t.scheduleName);
    o[QStringLiteral("horario_id")] = t.scheduleId;
    o[QStringLiteral("analisis")] = t.analysis;
    o[QStringLiteral("horas_del_eje")] = t.axisEnd() / 3600;
    QJsonArray notes;
    // Notes keep the order they were added in, unlike the text report, which sorts them by phase.
    for (const TraceNote& n : t.notes)
        notes.append(QJsonObject{{QStringLiteral("fase"), QString::fromLatin1(phaseKey(n.phase))},
                                 {QStringLiteral("titulo"), phaseTitle(n.phase)},
                                 {QStringLiteral("texto"), n.text}});
    o[QStringLiteral("pasos")] = notes;
    QJsonArray punches;
    for (const TracedPunch& p : t.punches) {
        QJsonObject j{{QStringLiteral("fecha"), p.date.toString(Qt::ISODate)},
                      {QStringLiteral("hora"), clock(p.time)},
                      {QStringLiteral("funcion"), p.function},
                      {QStringLiteral("resultado"), QString::fromLatin1(fateKey(p.fate))}};
        // The rounded time appears only for punches that have one.
        if (p.rounded)
            j[QStringLiteral("redondeada")] = axisTime(p.position);
        if (!p.reason.isEmpty())
            j[QStringLiteral("motivo")] = p.reason;
        punches.append(j);
    }
    o[QStringLiteral("eventos")] = punches;
    QJsonArray spans;
    for (const TraceSpan& s : t.spans) {
        QJsonObject j{{QStringLiteral("tipo"), QString::fromLatin1(spanKey(s.kind))},
                      {QStringLiteral("desde"), axisTime(s.from)},
                      {QStringLiteral("hasta"), axisTime(s.to)}};
        if (!s.label.isEmpty())
            j[QStringLiteral("etiqueta")] = s.label;
        spans.append(j);
    }
    o[QStringLiteral("tramos")] = spans;
    o[QStringLiteral("guardado")] = t.saved;
    // "error" and "registro" are exclusive: the record appears only for a day that would be saved.
    if (!t.saved) {
        o[QStringLiteral("error")] = t.failure;
    } else {
        QJsonObject row;
        // Keys are column names and values the same text DayExplainer compares.
        for (const RowField& f : rowFields(t.result))
            row[f.column] = f.value;
        o[QStringLiteral("registro")] = row;
    }
    return o;
}

} // namespace marcora::analysis
