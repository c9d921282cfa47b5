#pragma once

#include "core/prompter.h"
#include "saveoutcome.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

namespace marcora::catalogs {

// One clock event (table Event).
struct ClockEvent
{
    QString ID; // stored card number
    QDate EvDate;
    int EvTime = 0; // seconds since midnight
    int EvType = 0;
    std::optional<int> EvFunction;
};

// The browser's card-number filter: both ends inclusive.
struct CardFilter
{
    bool active = false;
    qint64 from = 0;
    qint64 to = 0;
    QString fromKey() const;
    QString toKey() const;
    // The employee grid's label while the filter is active, "Todos los empleados:" otherwise.
    QString label() const;
};

// The browser's date filter.
struct DateFilter
{
    bool active = false;
    QDate from;
    QDate to;
    QString label() const;
};

// The clock events of the browser: function names, listing, the filters' checks, manual
// events (add and modify) and deleting one event.
class ClockEvents
{
public:
    enum class Field { None, Card, Date, Time, Function, From, To };

    explicit ClockEvents(core::Prompter& prompter) : m_prompter(prompter) {}

    // Display texts, Spanish names throughout.
    static QString originText(int evType);
    static QString functionText(const std::optional<int>& code, const QMap<int, QString>& names);
    static QString dateText(const QDate& d);     // "4/mar/2024"
    static QString weekdayName(const QDate& d);  // "lunes"
    static QString timeText(int seconds);        // "7:58 am"
    static QString longDateText(const QDate& d); // "4 de marzo de 2024"
    static QString monthName(int month);         // "marzo"

    // The function table (codes other than 0 and 1), in code order; `error` gets the engine's text.
    static bool functionNames(QMap<int, QString>& out, QString& error);

    // The events of one card, newest first, within the date filter when active. A failure shows
    // "Error: " and the engine's message and leaves `out` empty.
    bool list(const QString& cardKey, const DateFilter& filter, QList<ClockEvent>& out);

    // The filter windows' "&Activar": false after a refusal (shown, `focus` named).
    bool checkCardFilter(const QString& fromText, const QString& toText, CardFilter& out, Field& focus);
    bool checkDateFilter(const QDate& from, const QDate& to, DateFilter& out, Field& focus);

    // What the event editor hands over.
    struct Input
    {
        QString card;
        QDate date;
        QString time;
        QString function;
    };
    // Checks and stores a manual event. In modify mode `original` is the event being edited.
    // On success `saved` holds the stored event.
    SaveOutcome<Field> save(const Input& in, const QMap<int, QString>& functions, const ClockEvent* original,
                            ClockEvent& saved);

    // Asks, then deletes exactly that event; errors offer Retry/Cancel.
    RemoveOutcome remove(const ClockEvent& e, const QString& employeeName);

private:
    core::Prompter& m_prompter;
};

} // namespace marcora::catalogs
