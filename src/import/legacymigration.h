#pragma once

#include "core/job.h"
#include "core/prompter.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace marcora::import {

// Brings the data of an older installation over: the Paradox tables of its database folder are
// read, each column converted to the current table's form, and everything written into the
// current database in one transaction. A row that cannot be converted stops the run before
// anything is written, unless the run is told to leave such rows out.
class LegacyMigration
{
public:
    struct Options
    {
        QString folder;
        bool replace = false;    // an installation that already holds data is refused otherwise
        bool skipErrors = false; // write the rest and list what was left out
        QString tablePassword;   // of password-protected tables
    };
    struct Refusal
    {
        QString table;
        int row = 0; // 1-based record number in the old table; 0 for the whole table
        QString column;
        QString value;
        QString reason;
    };
    struct TableResult
    {
        QString table;
        QString file;
        qint64 read = 0;
        qint64 written = 0;
        qint64 refused = 0;
        qint64 kept = 0;       // rows of the current installation that took precedence (users, functions)
        bool leftOut = false;  // the whole table could not be read
        QStringList completed; // current columns the old table lacked (left empty, as the upgrade does)
        QStringList ignored;   // old columns the current table has no place for
    };
    enum class Outcome { Completed, HoldsData, Stopped, Cancelled, Failed };
    struct Result
    {
        Outcome outcome = Outcome::Failed;
        QList<TableResult> tables;
        QList<Refusal> refusals;
        QString error; // Failed: what went wrong
    };

    LegacyMigration(Options options, core::Prompter& prompter);

    Result run(core::JobContext& job);

    // Whether the current database already holds data a migration would replace.
    static bool currentHoldsData(bool& holds, QString* error);

    // The closing report: one line per table, the rows left out and the note on the options.
    static QStringList report(const Result& result);
    static QString configurationNote();

private:
    Options m_options;
    core::Prompter& m_prompter;
};

} // namespace marcora::import
