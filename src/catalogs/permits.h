#pragma once

#include "core/prompter.h"
#include "core/settings.h"
#include "saveoutcome.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace marcora::catalogs {

// One permit, leave, disability or vacation of an employee (table Permiso). A row is identified
// by its card number, both dates and its type together.
struct Permit
{
    QString ID; // card number, 15 digits
    int Type = 3;
    QDate PrFrom;
    QDate PrTo;
    QString Name;
    QString Autoriza;
    QString Ref;
};

// An employee as the permits window lists it (the columns of the employee list), raw values.
struct PermitEmployee
{
    QString ID;
    QString ID2;
    QString Department;
    QString Name;
    QString Pat;
    QString Mat;
    QString Normal;
    QString Extra;
    QString Privileges; // "Entrar/Salir/Asistir/Reponer", the ones set
};

struct CardRange
{
    qint64 first = 0;
    qint64 last = 0;
};

struct DateRange
{
    QDate from;
    QDate to;
};

// What the permit editor holds, as typed.
struct PermitForm
{
    QString card;
    int type = 3;
    QDate from;
    QDate to; // ignored for the one-day types
    QString name;
    QString autoriza;
    QString ref;
};

// The permits catalogue: employee and permit lists with their filters, the editor's checks in
// their order, the save and the delete.
class Permits
{
public:
    static constexpr int kTextMax = 30;

    // Card numbers in questions and labels follow `settings`, which must outlive the catalogue.
    Permits(core::Prompter& prompter, int division, const core::Settings& settings)
        : m_prompter(prompter), m_division(division), m_settings(settings)
    {
    }

    // Texts of the seven types.
    static QString typeText(int type);   // the list's ("Desconocido" outside 1..7)
    static QString optionText(int type); // the editor's option caption
    static QString optionHint(int type);
    // Late entry, early exit and temporary absence cover one day only.
    static bool isOneDay(int type);
    // Card typed by the user, trimmed and left-padded with zeros to 15 characters.
    static QString padCard(const QString& typed);

    // Dates as the window shows them.
    static QString shortDate(const QDate& d); // 10/mar/2025
    static QString dayDate(const QDate& d);   // 10 de marzo de 2025
    static QString longDate(const QDate& d);  // lunes 10 de marzo de 2025

    // Grid labels for the filters (nullopt: filter off).
    static QString employeesLabel(const std::optional<CardRange>& cards, const core::Settings& settings);
    static QString permitsLabel(const std::optional<DateRange>& dates);
    // The question before a delete.
    static QString deleteQuestion(const Permit& p, const core::Settings& settings);

    // The division's employees in card order, optionally within a card range; Retry/Cancel on errors.
    bool employees(const std::optional<CardRange>& cards, QList<PermitEmployee>& out);
    // One employee's permits, newest first, optionally those overlapping a date range.
    // Errors show "Error: " + text (error icon) and leave the list empty.
    bool list(const QString& card, const std::optional<DateRange>& dates, QList<Permit>& out);

    enum class Field { None, Card, From };
    // The editor's checks in their order; shows the first failure and names the field to focus.
    Field validate(const PermitForm& f);

    // Validates and saves. `original` is the row being modified (nullptr when adding); `saved`
    // receives the stored row.
    SaveOutcome<Field> save(const PermitForm& f, const Permit* original, Permit* saved = nullptr);

    // Asks, then removes exactly the selected row in one transaction; failures offer Retry/Cancel.
    RemoveOutcome remove(const Permit& p);

private:
    core::Prompter& m_prompter;
    int m_division;
    const core::Settings& m_settings;
};

} // namespace marcora::catalogs
