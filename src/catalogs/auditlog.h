#pragma once

#include "core/prompter.h"
#include "core/settings.h"
#include "storage/tables/bitacora.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace marcora::catalogs {

// Reading the audit trail (the window and the console). Entries are never changed here.
class AuditLog
{
public:
    using Row = storage::tables::BitacoraRow;
    using Filter = storage::tables::BitacoraFilter;

    explicit AuditLog(core::Prompter& prompter) : m_prompter(prompter) {}

    // The entries matching `filter`, oldest first; errors offer Retry/Cancel.
    bool list(const Filter& filter, QList<Row>& out);
    // The users and tables named in the trail, for the filters.
    bool names(QStringList& users, QStringList& tables);

    // Before and after texts on one line each (fields separated by "; ").
    static QString oneLine(const QString& fields);
    // Header and rows as comma-separated values, quoted where needed, lines ended by CRLF.
    static QString csv(const QList<Row>& rows, const core::Settings& settings);
    static QStringList headers();
    // The row's cells in the order of headers(), as shown.
    static QStringList cells(const Row& r, const core::Settings& settings);

    // What a clerk reads in the window: tables by their Spanish names, each "Campo: valor" line
    // of a before or after text with the field's Spanish name and, beside the number of a
    // division, department or schedule, its name. The stored texts, the console and the CSV
    // keep the tables' own names.
    struct Names
    {
        QHash<int, QString> divisions;
        QHash<int, QString> departments;
        QHash<int, QString> schedules;
    };
    // Reads the names; false (and empty maps) when they cannot be read: the numbers then stand alone.
    static bool readNames(Names& out);
    static QString tableLabel(const QString& table);
    static QString fieldLabel(const QString& table, const QString& field);
    static QString readable(const QString& table, const QString& fields, const Names& names);

private:
    core::Prompter& m_prompter;
};

} // namespace marcora::catalogs
