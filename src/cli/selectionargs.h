#pragma once

#include "clicontext.h"

#include <QDate>
#include <QString>
#include <QTextStream>

namespace marcora::cli {

// The period and employee choice that analizar, reporte and the exports share. Each check prints
// its message on `err` and returns false for a wrong value.

// --desde and --hasta as DD/MM/AAAA, the first not after the last.
bool parseDateRange(QTextStream& err, const QString& from, const QString& to, QDate& first, QDate& last);
// --tarjetas and --departamento: at most one of them; the department a number, or -1 for the
// employees without one.
bool checkEmployeeChoice(QTextStream& err, const QString& cards, const QString& department);
// --tarjetas INICIAL-FINAL (or one card) as the card keys of the range; nothing to do when empty.
bool parseCardRange(QTextStream& err, const QString& cards, QString& firstCard, QString& lastCard);

// The table entries of the options above, one wording for every command that takes them.
namespace opt {
Option desde();
Option hasta();
Option tarjetas();
Option departamento();
Option esperar();
Option codificacion();
} // namespace opt

} // namespace marcora::cli
