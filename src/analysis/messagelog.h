#pragma once

#include "dayrecord.h"

#include <QString>
#include <functional>

namespace marcora::core {
struct Settings;
}

namespace marcora::analysis {

// The analysis log: counts the messages of every level, builds the log lines, keeps the day's
// texts for the Message column and raises MsgStat. Lines go to `onLine` only when the detail log
// and the level's display setting are on; nothing is kept here, so a long run stays small.
class MessageLog
{
public:
    struct Display
    {
        bool detail = true;    // AnalisisDet
        bool messages = false; // AnalisisMsg
        bool warnings = true;  // AnalisisWrn
        bool errors = true;    // AnalisisErr
    };

    MessageLog() = default;
    explicit MessageLog(const Display& display) : m_display(display) {}
    static Display displayOf(const core::Settings& settings);

    static QString header()
    {
        return QStringLiteral("[M/A/E Núm] [Empleado] [ Fecha] [Evento]:[Descripción]");
    }

    // Emits the record's pending message, if any, and clears its level.
    void process(DayRecord& record);

    const Display& display() const { return m_display; }
    int count(int level) const { return level >= 1 && level <= 3 ? m_counts[level - 1] : 0; }
    // Lines the log shows (levels whose display is on), 0 while the detail log is off.
    int shownLines() const;

    // The captions of the window: "12 Mensajes", "3 Advertencias (no mostrados)", "4 Líneas".
    QString caption(int level) const;
    QString linesCaption() const { return QString::number(shownLines()) + QStringLiteral(" Líneas"); }

    std::function<void(const QString& line)> onLine;
    // The card as the line shows it (the run gives it the configured digits); unset: as stored.
    std::function<QString(const QString& card)> shownCard;

private:
    bool shows(int level) const;

    Display m_display;
    int m_counts[3] = {0, 0, 0};
};

} // namespace marcora::analysis
