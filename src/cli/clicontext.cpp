#include "clicontext.h"

#include "catalogs/users.h"
#include "storage/audit.h"
#include "storage/database.h"
#include "storage/dbaccess.h"
#include "storage/startup.h"
#include "storage/tables/empresa.h"

#include <QDateTime>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace marcora::cli {

namespace {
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
    errStream() << plain(text) << Qt::endl;
    errStream() << (m_yes ? QStringLiteral("(--si: Sí)") : QStringLiteral("(sin --si: No)")) << Qt::endl;
    return m_yes;
}

bool CliPrompter::askRetry(const QString& text, Icon)
{
    errStream() << plain(text) << Qt::endl;
    return false;
}

namespace {
// One line from standard input, not echoed when it comes from a terminal.
QString readPassword(QTextStream& err)
{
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
    while (::read(STDIN_FILENO, &c, 1) == 1 && c != '\n')
        bytes.append(c);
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
    static QList<Command> table;
    return table;
}

bool CliContext::start()
{
    storage::Startup startup(session, prompter);
    storage::Startup::Hooks hooks;
    // The command line is the administrator's tool on a machine with access to the database
    // itself; it works with full rights and never shows the login window. Its actions are
    // recorded under the system login name, or under the user named with --usuario once that
    // user's password, read from standard input, is accepted.
    bool checked = false;
    hooks.loginWindow = [this, &checked](core::SessionState& s) {
        checked = true;
        if (user.isEmpty()) {
            s.CurrentUserName = storage::audit::systemLoginName();
            s.CurrentUserFullName = s.CurrentUserName;
            s.CurrentUserLevel = 5;
            return true;
        }
        const QString password = readPassword(err);
        if (catalogs::Users(prompter).checkLogin(user, password, s) != catalogs::Users::Login::Accepted) {
            err << "Usuario o contraseña incorrectos." << Qt::endl;
            return false;
        }
        return true;
    };
    ProgressLine bar(err);
    hooks.upgradeProgress = [&bar](qint64 done, qint64 total, const QString& text) {
        bar.update(done, total, text);
        if (done >= total)
            bar.finish();
    };
    if (!startup.StartApplication(settingsPath, hooks, false))
        return false;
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
    if (division >= 0 && division != session.CurrentDivisionId) {
        session.CurrentDivisionId = 0;
        session.CurrentDivisionName = QStringLiteral("(Ninguna)");
        storage::tables::EmpresaRow row;
        bool found = false;
        if (storage::DbAccess::withConnection(prompter,
                                              [&](QSqlDatabase& db, QString& error) {
                                                  return storage::tables::findEmpresa(db, division, row,
                                                                                      found, error);
                                              }) &&
            found) {
            session.CurrentDivisionId = division;
            session.CurrentDivisionName = row.name;
        }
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
    err << (error.isEmpty() ? message : error) << Qt::endl;
    return false;
}

void ProgressLine::update(qint64 done, qint64 total, const QString& text)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (m_lastMs >= 0 && now - m_lastMs < 200 && done < total)
        return;
    m_lastMs = now;
    const int width = 30;
    const int filled = total > 0 ? int(qMin<qint64>(width, done * width / total)) : 0;
    const int pct = total > 0 ? int(done * 100 / total) : 0;
    m_err << '\r' << '[' << QString(filled, QLatin1Char('#')) << QString(width - filled, QLatin1Char('.'))
          << "] " << pct << "% " << text.left(60) << "\x1b[K";
    m_err.flush();
    m_drawn = true;
    g_openLine = this;
}

void ProgressLine::finish()
{
    if (m_drawn)
        m_err << Qt::endl;
    m_drawn = false;
    if (g_openLine == this)
        g_openLine = nullptr;
}

ProgressLine::~ProgressLine()
{
    if (g_openLine == this)
        g_openLine = nullptr;
}

void RunPrompter::info(const QString& text)
{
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

extern "C" void onInterrupt(int)
{
    if (core::JobContext* job = g_interruptedJob.load())
        job->requestCancel();
}
} // namespace

CancelOnInterrupt::CancelOnInterrupt(core::JobContext& job)
{
    g_interruptedJob.store(&job);
    m_previous = std::signal(SIGINT, onInterrupt);
}

CancelOnInterrupt::~CancelOnInterrupt()
{
    std::signal(SIGINT, m_previous);
    g_interruptedJob.store(nullptr);
}

ProgressJob::ProgressJob(QTextStream& err) : m_bar(err)
{
    onProgress = [this](qint64 done, qint64 total, const QString& text) { m_bar.update(done, total, text); };
}

void ProgressJob::showCancelQuestion()
{
    onConfirmCancel = [this](const QString& question) {
        m_bar.finish();
        m_bar.update(0, 0, question);
        m_bar.finish();
        return true;
    };
}

QDate parseDate(const QString& text)
{
    return QDate::fromString(text.trimmed(), QStringLiteral("d/M/yyyy"));
}

bool takeLockWait(ArgParser& p, QTextStream& err)
{
    QString text;
    if (!p.take(QStringLiteral("--esperar"), text)) {
        err << "Falta el valor de una opción." << Qt::endl;
        return false;
    }
    if (text.isEmpty())
        return true;
    bool ok = false;
    const int seconds = text.toInt(&ok);
    if (!ok || seconds < 1 || seconds > 86400) {
        err << "--esperar admite un número de segundos de 1 a 86400." << Qt::endl;
        return false;
    }
    storage::Database::setLockWaitSeconds(seconds);
    return true;
}

} // namespace marcora::cli
