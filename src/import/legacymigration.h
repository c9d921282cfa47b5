#pragma once

#include "core/job.h"
#include "core/prompter.h"
#include "core/runoutcome.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace marcora::import {

// Brings the data of an older installation over: the Paradox tables of its database folder are
// read (each in a child process under a time limit), each column converted to the current
// table's form, and everything written into the current database in one transaction, in batches
// as it is read. A row that cannot be converted, or a table that cannot be read, stops the run
// with nothing written, unless the run is told to leave such rows out. A blank old field is an
// empty (NULL) value. A picture or memo that cannot be read costs that value, not the row.
class LegacyMigration
{
public:
    struct Options
    {
        QString folder;
        bool replace = false;    // an installation that already holds data is refused otherwise
        bool skipErrors = false; // write the rest and list what was left out
        QString tablePassword;   // of password-protected tables
        int timeLimitMs = 60000; // a table read that gives nothing for this long is abandoned
    };
    // At most this many refusals are kept for the report; the rest are counted.
    static constexpr int kKeptRefusals = 1000;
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
        qint64 lostValues = 0; // pictures and memos that could not be read (the rows came over)
        bool absent = false;   // the folder has no such table
        bool leftOut = false;  // the whole table could not be read
        QStringList completed; // current columns the old table lacked (left empty, as the upgrade does)
        QStringList ignored;   // old columns the current table has no place for
    };
    // Why a run failed without writing anything, when the user can still choose otherwise: the
    // current database holds data (replace it?) or rows were refused (leave them out?).
    enum class Stop { None, HoldsData, RowsRefused };
    struct Result
    {
        core::RunOutcome outcome = core::RunOutcome::Failed;
        Stop stop = Stop::None; // set only beside a Failed outcome
        QList<TableResult> tables;
        QList<Refusal> refusals; // the first kKeptRefusals
        qint64 refusalCount = 0; // all of them
        QStringList notes;       // values lost and references cleared, one line each
        QString error;           // Failed: what went wrong
    };

    LegacyMigration(Options options, core::Prompter& prompter);

    Result run(core::JobContext& job);

    // Whether the current database already holds data a migration would replace.
    static bool currentHoldsData(bool& holds, QString* error);
    // The tables a folder of an older installation is looked in for (every table but Config).
    static QStringList expectedTables();

    // The closing report: one line per table, the rows left out and the note on the options.
    static QStringList report(const Result& result);
    static QString configurationNote();

private:
    Options m_options;
    core::Prompter& m_prompter;
};

} // namespace marcora::import
