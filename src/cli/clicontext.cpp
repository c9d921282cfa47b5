/*
 * Provides the console's side of the shared start-up and prompting code. CliPrompter writes every
 * message to one stderr stream and answers questions from the --si flag, or with no to Retry,
 * without reading input. normalizeArgs, commandHelp and ArgParser shape each command's words and
 * help text. CliContext::start runs the common start-up with a login hook that reads the password
 * from standard input, then checks rights and the requested division. ProgressLine draws progress
 * and registers itself in file-level globals, so that messages and the Ctrl+C handlers end an open
 * bar's line first.
 */
#include "clicontext.h"

#include "catalogs/users.h"
#include "storage/audit.h"
#include "storage/database.h"
#include "storage/dbaccess.h"
#include "storage/startup.h"
#include "storage/tables/empresa.h"

#include <QDateTime>

#include <algorithm>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace marcora::cli {

namespace {
// A single function-local stream on stderr, shared by every prompter and helper here.
QTextStream& errStream()
{
    static QTextStream s(stderr);
    return s;
}
// The progress line still open on stderr, ended before any message so that a message never
// lands after the bar on the same line.
ProgressLine* g_openLine = nullptr;

QString plain(QString t)
{
    // Ending the open bar first keeps a message from continuing the bar's line; CRLF is then
    // turned into plain newlines.
    if (g_openLine)
        g_openLine->finish();
    return t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}
} // namespace

void CliPrompter::info(const QString& text)
{
    errStream() << plain(text) << Qt::endl;
}

void CliPrompter::warning(const QString& text)
{
    errStream() << plain(text) << Qt::endl;
}

void CliPrompter::error(const QString& text)
{
    errStream() << plain(text) << Qt::endl;
}

bool CliPrompter::askYesNo(const QString& text, Icon)
{
    // No answer is read: the question is printed with the answer the --si flag decides.
    errStream() << plain(text) << Qt::endl;
    errStream() << (m_yes ? QStringLiteral("(--si: Sí)") : QStringLiteral("(sin --si: No)")) << Qt::endl;
    return m_yes;
}

bool CliPrompter::askRetry(const QString& text, Icon)
{
    // The question is printed and Retry is always declined, so a failing step ends after its first
    // attempt.
    errStream() << plain(text) << Qt::endl;
    return false;
}

namespace {
// One line from standard input, not echoed when it comes from a terminal.
QString readPassword(QTextStream& err)
{
    // The prompt is shown and echo turned off only when standard input is a terminal; piped input
    // is read silently as is.
    const bool tty = isatty(STDIN_FILENO) == 1;
    termios saved{};
    if (tty) {
        err << "Contraseña: " << Qt::flush;
        if (tcgetattr(STDIN_FILENO, &saved) == 0) {
            termios quiet = saved;
            quiet.c_lflag &= ~tcflag_t(ECHO);
            tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
        }
    }
    // Byte by byte: whatever follows the first line stays for the command (a new password).
    QByteArray bytes;
    char c = 0;
    // Reading stops at the first newline, end of input or a read error, with nothing buffered
    // beyond it.
    while (::read(STDIN_FILENO, &c, 1) == 1 && c != '\n')
        bytes.append(c);
    // A trailing carriage return from CRLF input is not part of the password.
    if (bytes.endsWith('\r'))
        bytes.chop(1);
    const QString line = QString::fromUtf8(bytes);
    if (tty) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        err << Qt::endl;
    }
    return line;
}
} // namespace

QList<Command>& commandTable()
{
    // One list for the whole process, returned by reference so callers fill and read the same
    // table.
    static QList<Command> table;
    return table;
}

const QList<Option>& globalOptions()
{
    // An empty value name marks a flag that takes no value; the help text shows the value name
    // after the option.
    static const QList<Option> options{
        {QStringLiteral("--settings"), QStringLiteral("ARCHIVO"),
         QStringLiteral(
             "Archivo de configuración de la instalación (por omisión ~/.config/Ortivex/Marcora.conf "
             "o el que nombre MARCORA_SETTINGS).")},
        {QStringLiteral("--division"), QStringLiteral("ID"),
         QStringLiteral("División con la que se trabaja; si se omite, la guardada en la configuración.")},
        {QStringLiteral("--usuario"), QStringLiteral("NOMBRE"),
         QStringLiteral("Usuario bajo el que se registra la orden y cuyo nivel decide lo que puede hacer; "
                        "la contraseña se lee de la entrada estándar.")},
        {QStringLiteral("--si"),
         {},
         QStringLiteral("Responde «Sí» a las preguntas; sin ella, la pregunta se imprime y la respuesta es "
                        "«No».")},
        {QStringLiteral("--progreso"),
         {},
         QStringLiteral("Cuando la salida de errores no es una terminal, escribe el avance de las tareas "
                        "largas en una línea por cada 10 %.")},
        {QStringLiteral("--version"), {}, QStringLiteral("Muestra la versión y termina.")},
        {QStringLiteral("--ayuda"),
         {},
         QStringLiteral("Muestra las órdenes y termina (también --help y -h).")},
    };
    return options;
}

namespace {
bool isHelpWord(const QString& a)
{
    return a == QLatin1String("--help") || a == QLatin1String("-h") || a == QLatin1String("--ayuda");
}
} // namespace

// Each option ends up as its own word followed by its value, with help words removed. Example:
// "--limite=5" and "--limite 5" both give "--limite", "5"; an option not in cmd.options stops with
// an error.
bool normalizeArgs(const Command& cmd, const QStringList& args, QStringList& out, bool& help, QString& error)
{
    out.clear();
    // Asking for help wins over whatever else is wrong on the line.
    help = std::any_of(args.begin(), args.end(), isHelpWord);
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (isHelpWord(a))
            continue;
        // Plain words, single-dash words and a lone "--" are passed through untouched.
        if (!a.startsWith(QLatin1String("--")) || a.size() == 2) {
            out << a;
            continue;
        }
        const qsizetype eq = a.indexOf(QLatin1Char('='));
        const QString name = eq < 0 ? a : a.left(eq);
        const auto opt = std::find_if(cmd.options.begin(), cmd.options.end(),
                                      [&](const Option& o) { return o.name == name; });
        if (opt == cmd.options.end()) {
            error = QStringLiteral("Opción desconocida: %1").arg(name);
            return false;
        }
        // Only the name is kept here; any "=value" part is added as its own word below.
        out << name;
        if (opt->value.isEmpty()) {
            if (eq >= 0) {
                error = QStringLiteral("La opción %1 no admite valor.").arg(name);
                return false;
            }
        } else if (eq >= 0) {
            out << a.mid(eq + 1);
        } else if (i + 1 < args.size()) {
            // The next word is taken as the value even when it starts with "--".
            out << args.at(++i);
        } else {
            error = QStringLiteral("Falta el valor de %1.").arg(name);
            return false;
        }
    }
    return true;
}

QString commandHelp(const Command& cmd)
{
    QString text;
    QTextStream t(&text);
    t << "Uso: marcora-cli [opciones globales] " << cmd.usage << "\n\n" << cmd.summary << '\n';
    QList<Option> options = cmd.options;
    // The help entry is appended to a copy, so every command shows it without listing it itself.
    options << Option{QStringLiteral("-h, --help, --ayuda"), {}, QStringLiteral("Muestra esta ayuda.")};
    qsizetype width = 0;
    const auto head = [](const Option& o) { return o.value.isEmpty() ? o.name : o.name + u' ' + o.value; };
    // Width is the longest "name value" head, so the help texts line up; "--division ID" alone
    // would give 13.
    for (const Option& o : options)
        width = std::max(width, head(o).size());
    t << "\nOpciones:\n";
    for (const Option& o : options)
        t << "  " << head(o).leftJustified(width) << "  " << o.help << '\n';
    // The operands section appears only for commands that supply an operands function.
    if (cmd.operands) {
        t << '\n' << cmd.operandsTitle << ":\n";
        for (const auto& [word, name] : cmd.operands())
            t << "  " << word << "  " << name << '\n';
    }
    if (!cmd.example.isEmpty())
        t << "\nEjemplo:\n  marcora-cli " << cmd.example << '\n';
    t << "\nLas opciones globales (marcora-cli --ayuda) van antes de la orden; --opcion=valor equivale a "
         "--opcion valor.\n";
    t.flush();
    return text;
}

namespace {
// The hook the start-up calls when the database has accounts: the console's login.
std::function<bool(core::SessionState&)> loginHook(CliContext& ctx, bool& checked)
{
    return [&ctx, &checked](core::SessionState& s) {
        // `checked` tells afterLogin that the start-up did reach the login step.
        checked = true;
        if (ctx.user.isEmpty()) {
            // An installation may ask every console run to name its user, as the windows do.
            if (s.settings.ExigirUsuario) {
                ctx.err << "Esta instalación exige --usuario NOMBRE en cada orden de la consola." << Qt::endl;
                return false;
            }
            // Without --usuario the run is recorded under the system login name with Administrator
            // level.
            s.CurrentUserName = storage::audit::systemLoginName();
            s.CurrentUserFullName = s.CurrentUserName;
            s.CurrentUserLevel = core::toInt(core::RightsLevel::Level::Administrator);
            return true;
        }
        // The password is read only when a user was named.
        const QString password = readPassword(ctx.err);
        if (catalogs::Users(ctx.prompter).checkLogin(ctx.user, password, s) !=
            catalogs::Users::Login::Accepted) {
            ctx.err << "Usuario o contraseña incorrectos." << Qt::endl;
            return false;
        }
        return true;
    };
}
} // namespace

bool CliContext::login(storage::Startup& startup, core::RightsLevel::Right right)
{
    bool checked = false;
    // A refused login or failed start-up stops before the rights check.
    if (!startup.LoginAtStart(loginHook(*this, checked)))
        return false;
    return afterLogin(checked, right);
}

bool CliContext::afterLogin(bool checked, core::RightsLevel::Right right)
{
    // Without accounts in the database there is nobody to check the name against.
    if (!user.isEmpty() && !checked) {
        err << "No existe el usuario " << user << '.' << Qt::endl;
        storage::audit::Entry e =
            storage::audit::run(storage::audit::Action::AccesoDenegado, QStringLiteral("Users"), {});
        e.key = user.toLower();
        e.user = user.toLower().left(60);
        QString ignored;
        storage::audit::recordAlone(e, ignored);
        return false;
    }
    using core::RightsLevel;
    // The rights check applies to both paths, including the Administrator level given to runs
    // without --usuario.
    if (!RightsLevel::allows(session.CurrentUserLevel, right)) {
        err << "El usuario " << session.CurrentUserName << " ("
            << RightsLevel::shown(session.CurrentUserLevel).listText()
            << ") no tiene derechos para esta orden: se requiere el nivel "
            << RightsLevel::lowestFor(right).listText() << '.' << Qt::endl;
        return false;
    }
    return true;
}

bool CliContext::start(core::RightsLevel::Right right)
{
    storage::Startup startup(session, prompter);
    storage::Startup::Hooks hooks;
    // Without --usuario the console is the tool of whoever administers the machine and can reach
    // the database itself: full rights, recorded under the system login name (unless the
    // installation asks for --usuario). With --usuario the user's password is read from standard
    // input and the user's level decides, as in the windows.
    bool checked = false;
    hooks.loginWindow = loginHook(*this, checked);
    ProgressLine bar(err);
    hooks.upgradeProgress = [&bar](qint64 done, qint64 total, const QString& text) {
        bar.update(done, total, text);
        // Once done reaches total the bar's line is ended so later output starts on a new line.
        if (done >= total)
            bar.finish();
    };
    if (!startup.StartApplication(settingsPath, hooks, false))
        return false;
    if (!afterLogin(checked, right))
        return false;
    // A negative division means none was asked for; the current one is kept, as it is when the
    // same number is given.
    if (division >= 0 && division != session.CurrentDivisionId) {
        session.CurrentDivisionId = 0;
        session.CurrentDivisionName = QStringLiteral("(Ninguna)");
        // Division 0 asks for no division: the session is left on "(Ninguna)".
        if (division == 0)
            return true;
        storage::tables::EmpresaRow row;
        bool found = false;
        if (!storage::DbAccess::withConnection(prompter, [&](QSqlDatabase& db, QString& error) {
                return storage::tables::findEmpresa(db, division, row, found, error);
            }))
            return false;
        // A division asked for by number that is not there stops the run: working on none (or on
        // another) instead would answer a question nobody asked.
        if (!found) {
            err << QStringLiteral("No existe la división %1 (vea marcora-cli divisiones listar).")
                       .arg(division)
                << Qt::endl;
            return false;
        }
        session.CurrentDivisionId = division;
        session.CurrentDivisionName = row.name;
    }
    return true;
}

bool CliContext::requireDivision()
{
    if (session.CurrentDivisionId != 0)
        return true;
    err << QStringLiteral("No hay una división seleccionada: use --division ID.") << Qt::endl;
    return false;
}

int CliContext::usage(const QString& text)
{
    err << text << Qt::endl;
    return ExitUsage;
}

bool ArgParser::take(const QString& name, QString& value)
{
    // An absent option returns true with `value` unchanged; the option as the last word returns
    // false; otherwise the option and its value are removed.
    const int i = m_args.indexOf(name);
    if (i < 0)
        return true;
    if (i + 1 >= m_args.size())
        return false;
    value = m_args.at(i + 1);
    m_args.remove(i, 2);
    return true;
}

bool ArgParser::takeFlag(const QString& name)
{
    // Only the first occurrence is removed, so a flag given twice leaves one behind for positional
    // to reject.
    const int i = m_args.indexOf(name);
    if (i < 0)
        return false;
    m_args.remove(i);
    return true;
}

bool ArgParser::positional(QStringList& out, QString& error) const
{
    out.clear();
    for (const QString& a : m_args) {
        // Anything still starting with "--" after the take calls is an option the command did not
        // take.
        if (a.startsWith(QLatin1String("--"))) {
            error = QStringLiteral("Opción desconocida: %1").arg(a);
            return false;
        }
        out << a;
    }
    return true;
}

bool ArgParser::positional(QStringList& out, qsizetype min, qsizetype max, const QString& message,
                           QTextStream& err) const
{
    QString error;
    if (positional(out, error) && out.size() >= min && out.size() <= max)
        return true;
    // The parser's error wins over the caller's usage message when there is one.
    err << (error.isEmpty() ? message : error) << Qt::endl;
    return false;
}

namespace {
std::atomic<bool> g_plainRequested{false};
// Set while a bar is drawn without its line ended, for the interrupt handler (async-signal-safe).
std::atomic<bool> g_barOpen{false};
} // namespace

void ProgressLine::setPlainLines(bool on)
{
    g_plainRequested = on;
}

ProgressLine::Mode ProgressLine::modeFor(int fd)
{
    // A terminal draws the bar unless TERM is "dumb"; otherwise whole lines if they were
    // requested, else nothing.
    if (isatty(fd) == 1) {
        if (qEnvironmentVariable("TERM") != QLatin1String("dumb"))
            return Mode::Bar;
    }
    return g_plainRequested ? Mode::Lines : Mode::Quiet;
}

ProgressLine::ProgressLine(QTextStream& err) : m_err(err), m_mode(modeFor(STDERR_FILENO)) {}

void ProgressLine::update(qint64 done, qint64 total, const QString& text)
{
    if (m_mode == Mode::Quiet)
        return;
    // Percent is clamped to 100 and is 0 for an unknown total. Example: 45 of 200 gives 4500 / 200
    // = 22.
    const int pct = total > 0 ? int(qMin<qint64>(100, done * 100 / total)) : 0;
    if (m_mode == Mode::Lines) {
        // A file or a pipe gets whole lines, one per tenth of a run whose size is known.
        if (total <= 0 || pct / 10 <= m_lastTenth)
            return;
        m_lastTenth = pct / 10;
        m_err << pct << " % " << text << Qt::endl;
        return;
    }
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Redraws are held to one per 200 ms, except the final one when done reaches total.
    if (m_lastMs >= 0 && now - m_lastMs < 200 && done < total)
        return;
    m_lastMs = now;
    const int width = 30;
    // Example: 45 of 200 fills 1350 / 200 = 6 of the 30 cells.
    const int filled = total > 0 ? int(qMin<qint64>(width, done * width / total)) : 0;
    // The carriage return redraws over the same line, and the closing escape clears what a longer
    // earlier text left.
    m_err << '\r' << '[' << QString(filled, QLatin1Char('#')) << QString(width - filled, QLatin1Char('.'))
          << "] " << pct << "% " << text.left(60) << "\x1b[K";
    m_err.flush();
    m_drawn = true;
    // The globals let plain() and the interrupt handler find and end this open line.
    g_barOpen = true;
    g_openLine = this;
}

void ProgressLine::finish()
{
    // The newline is written only if something was drawn; the globals are cleared only when they
    // name this bar.
    if (m_drawn)
        m_err << Qt::endl;
    m_drawn = false;
    if (g_openLine == this) {
        g_openLine = nullptr;
        g_barOpen = false;
    }
}

ProgressLine::~ProgressLine()
{
    // Clears the globals without writing a newline, so no later message or signal reaches a
    // destroyed bar.
    if (g_openLine == this) {
        g_openLine = nullptr;
        g_barOpen = false;
    }
}

void RunPrompter::info(const QString& text)
{
    // Informational text goes to m_out, after the bar's line is ended; the other messages go to
    // the inner prompter.
    m_bar.finish();
    m_out << plain(text) << Qt::endl;
}

void RunPrompter::warning(const QString& text)
{
    m_bar.finish();
    m_inner.warning(text);
}

void RunPrompter::error(const QString& text)
{
    m_bar.finish();
    m_inner.error(text);
}

bool RunPrompter::askYesNo(const QString& text, Icon icon)
{
    m_bar.finish();
    return m_inner.askYesNo(text, icon);
}

bool RunPrompter::askRetry(const QString& text, Icon icon)
{
    m_bar.finish();
    return m_inner.askRetry(text, icon);
}

namespace {
std::atomic<core::JobContext*> g_interruptedJob{nullptr};
std::atomic<bool> g_interrupted{false};

extern "C" void onInterrupt(int)
{
    // Only an atomic flag is set and cancellation requested; the process keeps running so the job
    // can stop on its own.
    g_interrupted = true;
    if (core::JobContext* job = g_interruptedJob.load())
        job->requestCancel();
}

// Outside a cancellable run Ctrl+C ends the process as usual, after ending a drawn bar's line so
// the shell's prompt starts on a line of its own.
extern "C" void onPlainInterrupt(int sig)
{
    // A raw write is used because streams cannot be touched from a signal handler.
    if (g_barOpen) {
        const char nl = '\n';
        [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, &nl, 1);
    }
    // The default action is restored and the signal raised again so the process ends by the
    // signal.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}
} // namespace

void installInterruptHandler()
{
    std::signal(SIGINT, onPlainInterrupt);
}

CancelOnInterrupt::CancelOnInterrupt(core::JobContext& job)
{
    // The flag is reset and the job registered before the handler is installed; the previous
    // handler is kept for the destructor.
    g_interrupted = false;
    g_interruptedJob.store(&job);
    m_previous = std::signal(SIGINT, onInterrupt);
}

bool CancelOnInterrupt::happened()
{
    return g_interrupted;
}

CancelOnInterrupt::~CancelOnInterrupt()
{
    // The previous handler is restored before the job is unregistered.
    std::signal(SIGINT, m_previous);
    g_interruptedJob.store(nullptr);
}

ProgressJob::ProgressJob(QTextStream& err) : m_err(err), m_bar(err)
{
    // Progress from the job goes straight to this job's bar.
    onProgress = [this](qint64 done, qint64 total, const QString& text) { m_bar.update(done, total, text); };
}

void ProgressJob::showCancelQuestion()
{
    // The cancel question is printed after ending the bar and answered yes without reading input.
    onConfirmCancel = [this](const QString& question) {
        m_bar.finish();
        m_err << question << Qt::endl;
        return true;
    };
}

QDate parseDate(const QString& text)
{
    // Day and month may have one or two digits; text that does not match gives an invalid QDate.
    return QDate::fromString(text.trimmed(), QStringLiteral("d/M/yyyy"));
}

bool takeLockWait(ArgParser& p, QTextStream& err)
{
    QString text;
    // An absent --esperar leaves `text` empty and the lock wait unchanged; a missing value is an
    // error.
    if (!p.take(QStringLiteral("--esperar"), text)) {
        err << "Falta el valor de una opción." << Qt::endl;
        return false;
    }
    if (text.isEmpty())
        return true;
    bool ok = false;
    const int seconds = text.toInt(&ok);
    // Anything but a whole number from 1 to 86400 seconds is refused before the database setting
    // changes.
    if (!ok || seconds < 1 || seconds > 86400) {
        err << "--esperar admite un número de segundos de 1 a 86400." << Qt::endl;
        return false;
    }
    storage::Database::setLockWaitSeconds(seconds);
    return true;
}

} // namespace marcora::cli
