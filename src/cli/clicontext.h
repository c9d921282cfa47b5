#pragma once

#include "core/job.h"
#include "core/prompter.h"
#include "core/rightslevel.h"
#include "core/sessionstate.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <functional>

namespace marcora::storage {
class Startup;
}

namespace marcora::cli {

// 130: stopped by Ctrl+C, as a shell reports a process ended by SIGINT.
enum ExitCode { ExitOk = 0, ExitFailed = 1, ExitUsage = 2, ExitInterrupted = 130 };

// Messages go to stderr; questions are answered Yes only when --si was given.
class CliPrompter : public core::Prompter
{
public:
    explicit CliPrompter(bool yes) : m_yes(yes) {}
    void info(const QString& text) override;
    void warning(const QString& text) override;
    void error(const QString& text) override;
    bool askYesNo(const QString& text, Icon icon) override;
    bool askRetry(const QString& text, Icon icon) override;

private:
    bool m_yes;
};

struct CliContext
{
    QString settingsPath;
    bool yes = false;
    int division = -1; // -1: the setting Empresa
    core::SessionState& session;
    CliPrompter& prompter;
    QTextStream& out;
    QTextStream& err;
    // --usuario: the user the run is recorded under; the password is read from standard input.
    // Empty: the system login name.
    QString user;

    // Runs the start-up chain (settings, configuration, session number, connection, upgrade,
    // login, division) and checks that the user may do `right`, by the rule the windows follow.
    // Prints the messages; false means stop with exit code 1.
    bool start(core::RightsLevel::Right right);
    // The login step alone, for a command that runs its own part of the start-up: the user of
    // --usuario, or the rule for a run without it. False (with its message) when refused.
    bool login(storage::Startup& startup, core::RightsLevel::Right right);
    // After the login: a named user who is not there, or a level below `right`, stops the run.
    bool afterLogin(bool checked, core::RightsLevel::Right right);
    // Requires a selected division; prints a message otherwise.
    bool requireDivision();
    // Prints a usage message and gives the exit code of wrong arguments.
    int usage(const QString& text);
};

using CommandFn = std::function<int(CliContext&, const QStringList& args)>;

// One option of a command or of the program. The parser, the help text, the manual page and the
// shell completion all read these, so none of them can name an option the others do not know.
struct Option
{
    QString name;  // "--desde"
    QString value; // what follows it ("DD/MM/AAAA", choices as "a|b|c"); empty for a flag
    QString help;  // one line of explanation
};

struct Command
{
    QString name{};
    QString usage{}; // the synopsis, starting with the name
    CommandFn run{};
    bool drawsPages = false; // needs fonts and a paint device (reports to PDF)
    QString summary{};       // what it does, a sentence or two
    QList<Option> options{};
    QStringList subcommands{}; // the words its first argument may be
    QString example{};         // a whole command line, without the program's name
    // Words the first operand may be (report codes), with a short name each, for the help and
    // the completion.
    std::function<QList<std::pair<QString, QString>>()> operands{};
    QString operandsTitle{}; // heading of that list in the help
};

// Commands register themselves from their own files: static CommandRegistration r{...};
QList<Command>& commandTable();
struct CommandRegistration
{
    explicit CommandRegistration(Command c) { commandTable().append(std::move(c)); }
};

// The options of marcora-cli itself, given before the command.
const QList<Option>& globalOptions();

// The command line after the command's name, checked against its option table: "--name=value"
// becomes "--name value"; an unknown option, a missing value or a value given to a flag is an
// error (message in `error`). `help` tells whether --help, -h or --ayuda was among the options.
bool normalizeArgs(const Command& cmd, const QStringList& args, QStringList& out, bool& help, QString& error);

// The help of one command (usage, options, example), as --help prints it.
QString commandHelp(const Command& cmd);

// Small argument helpers: "--name VALUE" options and flags; unknown options are usage errors.
class ArgParser
{
public:
    explicit ArgParser(QStringList args) : m_args(std::move(args)) {}
    // Takes "--name VALUE" out of the list; false when the name is there without a value.
    bool take(const QString& name, QString& value);
    bool takeFlag(const QString& name);
    // What remains; false (and a message) when an unknown option is left.
    bool positional(QStringList& out, QString& error) const;
    // What remains, `min` to `max` arguments; false with the unknown option, or else `message`,
    // printed on `err`.
    bool positional(QStringList& out, qsizetype min, qsizetype max, const QString& message,
                    QTextStream& err) const;

private:
    QStringList m_args;
};

// Day dates of the audit trail and the permits: D/M/AAAA, spaces around allowed.
QDate parseDate(const QString& text);

// "--esperar SEGUNDOS": how long a run waits for another station's lock before it gives up.
// False (and a message on `err`) for a value that is not a whole number of seconds, 1 to 86400.
bool takeLockWait(ArgParser& p, QTextStream& err);

// Shows a long run's progress on stderr: a bar redrawn in place, at most a few times a second,
// when stderr is a terminal that understands it; otherwise nothing, or with --progreso a plain
// line per tenth of the run, so a log file never holds carriage returns or escape sequences.
class ProgressLine
{
public:
    enum class Mode { Bar, Lines, Quiet };
    explicit ProgressLine(QTextStream& err);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;
    void update(qint64 done, qint64 total, const QString& text);
    void finish();
    // --progreso: plain lines where no bar can be drawn.
    static void setPlainLines(bool on);
    static Mode modeFor(int fd);

private:
    QTextStream& m_err;
    Mode m_mode;
    qint64 m_lastMs = -1;
    int m_lastTenth = -1;
    bool m_drawn = false;
};

// Prompter of a long run on the console: the closing summary (info) goes to standard output,
// everything else to the CLI prompter, and the progress line is ended first so no message is
// glued to it.
class RunPrompter : public core::Prompter
{
public:
    RunPrompter(core::Prompter& inner, QTextStream& out, ProgressLine& bar)
        : m_inner(inner), m_out(out), m_bar(bar)
    {
    }
    void info(const QString& text) override;
    void warning(const QString& text) override;
    void error(const QString& text) override;
    bool askYesNo(const QString& text, Icon icon) override;
    bool askRetry(const QString& text, Icon icon) override;

private:
    core::Prompter& m_inner;
    QTextStream& m_out;
    ProgressLine& m_bar;
};

// While alive, Ctrl+C asks the job to cancel instead of killing the process, so the run rolls
// back and removes what it created. An interrupt at the terminal is the user's own answer.
class CancelOnInterrupt
{
public:
    explicit CancelOnInterrupt(core::JobContext& job);
    ~CancelOnInterrupt();
    // Whether Ctrl+C came during the last run that had this handler.
    static bool happened();
    CancelOnInterrupt(const CancelOnInterrupt&) = delete;
    CancelOnInterrupt& operator=(const CancelOnInterrupt&) = delete;

private:
    void (*m_previous)(int);
};

// A long run's job on the console: its progress is drawn on the progress line. A cancel request
// (Ctrl+C, see CancelOnInterrupt) is confirmed unless a command says otherwise.
class ProgressJob : public core::CallbackJobContext
{
public:
    explicit ProgressJob(QTextStream& err);
    ProgressLine& bar() { return m_bar; }
    // The question of the run is shown as a line of its own before the run stops.
    void showCancelQuestion();
    // Runs `work` with Ctrl+C asking this job to cancel, then ends the progress line.
    template <class Work> auto runInterruptible(Work&& work)
    {
        auto result = [&] {
            const CancelOnInterrupt interrupt(*this);
            return work();
        }();
        m_bar.finish();
        return result;
    }

private:
    QTextStream& m_err;
    ProgressLine m_bar;
};

// The exit code of a run that did not complete: 130 when Ctrl+C stopped it, else 1.
inline int stoppedExit()
{
    return CancelOnInterrupt::happened() ? ExitInterrupted : ExitFailed;
}

// Ctrl+C outside a cancellable run: ends an open progress bar's line, then ends the process as
// the signal would (the shell sees 130).
void installInterruptHandler();

} // namespace marcora::cli
