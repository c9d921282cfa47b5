#pragma once

#include "storage/tables/proceso.h"

#include <QDate>
#include <QString>
#include <QVector>

namespace marcora::analysis {

// The message a day step leaves for the log: level 0 none, 1 message, 2 warning, 3 error.
struct PendingMessage
{
    int level = 0;
    QString source;
    QString text;
};

// The result of analysing one employee-day, written as one Proceso row (its columns are the
// base's members), with what the day's steps pass along besides.
struct DayRecord : storage::tables::ProcesoRow
{
    QVector<int> Events;
    bool OptDay = false;
    bool InExtra = false;
    PendingMessage pending;

    // Back to the initial values for a new day.
    void reset(const QString& card, const QDate& date);

    // The pending text replaced by `text` at `level`.
    void setMessage(int level, const QString& text);
    // `note` added to the pending text (after CR LF when there is text already).
    void appendMessage(int level, const QString& note);
};

} // namespace marcora::analysis
