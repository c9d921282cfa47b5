/*
 * Keeps a line edit's text in the shape of a time of day as it is typed, using a validator built
 * for the current clock. It converts between the text and seconds through the core time helpers.
 * Switching clocks replaces the validator and the length limit, and moving to Hours strips a typed
 * am/pm marker.
 */
#include "timefield.h"

#include "core/timehelpers.h"

#include <QRegularExpression>
#include <QValidator>

namespace marcora::ui {

namespace {

// Acceptable: a whole time (or a blank box); Intermediate: the beginning of one; anything else is
// refused before it reaches the box.
class TimeValidator : public QValidator
{
public:
    TimeValidator(TimeField::Clock clock, QObject* parent) : QValidator(parent), m_clock(clock) {}

    State validate(QString& input, int&) const override
    {
        // Each part allows zero to two digits, so "8:", "08:3" and ":" fit the shape; the Hours
        // pattern is the same without the marker.
        static const QRegularExpression both(
            QStringLiteral("^\\s*\\d{0,2}(:\\d{0,2}(:\\d{0,2})?)?\\s*([aApP][mM]?)?\\s*$"));
        static const QRegularExpression hours(QStringLiteral("^\\s*\\d{0,2}(:\\d{0,2}(:\\d{0,2})?)?\\s*$"));
        if (!(m_clock == TimeField::Clock::Both ? both : hours).match(input).hasMatch())
            return Invalid;
        // The marker follows an hour; alone it is not the start of a time.
        static const QRegularExpression digit(QStringLiteral("\\d"));
        static const QRegularExpression marker(QStringLiteral("[aApP]"));
        // For example, "p" alone fits the pattern but has no digit, so it is refused.
        if (input.contains(marker) && !input.contains(digit))
            return Invalid;
        const QString t = input.trimmed();
        // Anything core::ParseTime accepts is whole. Other text that fits the shape is
        // Intermediate: the box keeps it, but the field does not count it as acceptable input.
        if (t.isEmpty() || t == QLatin1String(":") || core::ParseTime(input))
            return Acceptable;
        return Intermediate;
    }

private:
    TimeField::Clock m_clock;
};

} // namespace

TimeField::TimeField(QWidget* parent, Clock clock) : QLineEdit(parent), m_clock(clock)
{
    setValidator(new TimeValidator(clock, this));
    // 8 fits "hh:mm:ss"; 11 leaves room for " pm" after it.
    setMaxLength(clock == Clock::Both ? 11 : 8);
}

void TimeField::setClock(Clock clock)
{
    if (clock == m_clock)
        return;
    m_clock = clock;
    if (clock == Clock::Hours) {
        // The marker is removed together with the spaces around it, so "08:30 pm" becomes "08:30".
        static const QRegularExpression marker(QStringLiteral("\\s*[aApP][mM]?\\s*$"));
        QString t = text();
        t.remove(marker);
        setText(t);
    }
    // The field owns the old validator, so it is deleted before the new one is set.
    delete validator();
    setValidator(new TimeValidator(clock, this));
    setMaxLength(clock == Clock::Both ? 11 : 8);
}

std::optional<int> TimeField::time() const
{
    return core::ParseTime(text());
}

void TimeField::setTime(std::optional<int> seconds)
{
    if (!seconds) {
        clear();
        return;
    }
    if (m_clock == Clock::Hours) {
        // The value is wrapped into one day, negative values included. For example, -60 becomes
        // 86340 and shows "23:59"; seconds are not shown on this clock.
        const int t = ((*seconds % 86400) + 86400) % 86400;
        setText(QStringLiteral("%1:%2")
                    .arg(t / 3600, 2, 10, QLatin1Char('0'))
                    .arg(t / 60 % 60, 2, 10, QLatin1Char('0')));
    } else {
        setText(core::FormatClockTime(*seconds));
    }
}

} // namespace marcora::ui
