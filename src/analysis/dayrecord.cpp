/*
 * Keeps the per-day record between days: reset returns it to its initial values but keeps the
 * message source and the Events buffer, and the message helpers either replace the pending text or
 * add to it.
 */
#include "dayrecord.h"

#include <algorithm>

namespace marcora::analysis {

void DayRecord::reset(const QString& card, const QDate& date)
{
    QString source = pending.source;
    QVector<int> events = std::move(Events); // keep the buffer between days
    *this = DayRecord();
    events.clear();
    Events = std::move(events);
    ID = card;
    ProcDay = date;
    pending.source = source;
}

void DayRecord::setMessage(int level, const QString& text)
{
    pending.level = level;
    pending.text = text;
}

void DayRecord::appendMessage(int level, const QString& note)
{
    if (!pending.text.isEmpty())
        pending.text += QStringLiteral("\r\n");
    pending.text += note;
    // The level only rises: a note at level 1 after a warning leaves the level at 2.
    pending.level = std::max(pending.level, level);
}

} // namespace marcora::analysis
