#pragma once

#include <QString>

namespace marcora::storage::queries::analysis {

// Statements of the analysis run's bulk reads. `selection` is a condition on Emplea whose values
// are `?` placeholders, bound first.

// SELECT COUNT(*) of the chosen employees.
QString countEmployees(const QString& selection);
// The chosen employees' analysis columns in card order, LIMIT ?; with `afterCard` the card they
// follow is bound after the selection's values.
QString employees(const QString& selection, bool afterCard);
// The permits of cards from ? to ? that start by ? and end from ? on, by card and dates.
QString permitsOfCards();

} // namespace marcora::storage::queries::analysis
