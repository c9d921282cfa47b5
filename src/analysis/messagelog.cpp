/*
 * Decides from the settings which message levels the log shows, counts every pending message by
 * level, and turns each shown one into a line handed to onLine. process folds a record's pending
 * message into its Message text and MsgStat, then clears the pending level.
 */
#include "messagelog.h"

#include "core/settings.h"

#include <algorithm>

namespace marcora::analysis {

MessageLog::Display MessageLog::displayOf(const core::Settings& s)
{
    Display d;
    // Detail stays on only if at least one level is enabled, so turning all three off turns the
    // whole log off.
    d.detail = s.AnalisisDet && (s.AnalisisMsg || s.AnalisisWrn || s.AnalisisErr);
    d.messages = d.detail && s.AnalisisMsg;
    d.warnings = d.detail && s.AnalisisWrn;
    d.errors = d.detail && s.AnalisisErr;
    return d;
}

bool MessageLog::shows(int level) const
{
    if (!m_display.detail)
        return false;
    switch (level) {
    case 1:
        return m_display.messages;
    case 2:
        return m_display.warnings;
    case 3:
        return m_display.errors;
    default:
        return false;
    }
}

int MessageLog::shownLines() const
{
    int total = 0;
    for (int level = 1; level <= 3; ++level)
        if (shows(level))
            total += m_counts[level - 1];
    return total;
}

QString MessageLog::caption(int level) const
{
    static const char* const names[3] = {" Mensajes", " Advertencias", " Errores"};
    if (level < 1 || level > 3)
        return {};
    QString suffix = QString::fromUtf8(names[level - 1]);
    // The caption takes its suffix when the level is first counted; until then it reads "0 Mensajes".
    if (m_counts[level - 1] > 0 && m_display.detail && !shows(level))
        suffix += QStringLiteral(" (no mostrados)");
    return QString::number(m_counts[level - 1]) + suffix;
}

void MessageLog::process(DayRecord& r)
{
    const int level = r.pending.level;
    if (level < 1 || level > 3)
        return;
    // The message is counted whether or not it is shown, and the count is also its number in the
    // line, so the third warning prints as A003.
    const int number = ++m_counts[level - 1];
    // Errors (level 3) are logged and counted but never added to the Message column.
    if (level < 3) {
        if (!r.Message.isEmpty())
            r.Message += QStringLiteral("\r\n");
        r.Message += r.pending.text;
    }
    if (shows(level) && onLine) {
        static const char letters[3] = {'M', 'A', 'E'};
        onLine(QLatin1Char(letters[level - 1]) + QString::asprintf("%03d", number) + QLatin1Char(' ') +
               (shownCard ? shownCard(r.ID) : r.ID) + QLatin1Char(' ') +
               r.ProcDay.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char(' ') + r.pending.source +
               QLatin1Char(':') + r.pending.text);
    }
    // MsgStat only rises, so a warning after an error leaves it at 3.
    r.MsgStat = std::max(r.MsgStat, level);
    // With the level reset to 0, a second call on the same record returns at once.
    r.pending.level = 0;
}

} // namespace marcora::analysis
