#pragma once

#include "catalogs/permits.h"
#include "core/prompter.h"

#include <QString>
#include <optional>

namespace marcora::catalogs {

// The checks of the filter dialog the permits window opens: a card-number range or a date range.
class PermitFilter
{
public:
    enum class Field { None, From, To };

    // "Desde:" and "Hasta:" as typed; shows the first failure and names the box to focus.
    static std::optional<CardRange> checkCards(core::Prompter& prompter, const QString& from,
                                               const QString& to, Field& focus);
    static std::optional<DateRange> checkDates(core::Prompter& prompter, const QDate& from, const QDate& to,
                                               Field& focus);
};

} // namespace marcora::catalogs
