// marcora-cli: the command line of Marcora. Global options come before the command.
#include "clicontext.h"

#include "core/sessionstate.h"
#include "core/settingsstore.h"
#include "core/version.h"
#include "storage/database.h"
#include "storage/startup.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <algorithm>
#include <memory>

using namespace marcora;

namespace {

// A copy of the command table sorted by name for listings; dispatch and per-command completion
// search the table as it is.
QList<cli::Command> sortedCommands()
{
    QList<cli::Command> cmds = cli::commandTable();
    std::sort(cmds.begin(), cmds.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    return cmds;
}

void usage(QTextStream& out)
{
    out << "Uso: marcora-cli [opciones globales] COMANDO [argumentos]\n"
           "     marcora-cli COMANDO --ayuda\n"
           "     marcora-cli --version | --ayuda\n\nOpciones globales:\n";
    // An option that takes a value is shown as its name and value joined by a space, padded to 20
    // columns so the help texts line up.
    for (const cli::Option& o : cli::globalOptions())
        out << "  " << (o.value.isEmpty() ? o.name : o.name + u' ' + o.value).leftJustified(20) << ' '
            << o.help << '\n';
    out << "\nComandos:\n";
    for (const auto& c : sortedCommands())
        out << "  " << c.usage << '\n';
    out.flush();
}

// Words for the shell completion, one a line, tab-separated: "orden NAME", "opcion NAME VALUE",
// "sub WORD", "valor WORD". Without a command: the global options and the commands.
int completionWords(QTextStream& out, const QString& name)
{
    const auto option = [&](const cli::Option& o) { out << "opcion\t" << o.name << '\t' << o.value << '\n'; };
    // An empty name means no command was typed yet.
    if (name.isEmpty()) {
        for (const cli::Option& o : cli::globalOptions())
            option(o);
        for (const auto& c : sortedCommands())
            out << "orden\t" << c.name << '\n';
        return cli::ExitOk;
    }
    // A name that matches no command returns ExitUsage and writes no words.
    for (const auto& c : cli::commandTable()) {
        if (c.name != name)
            continue;
        for (const cli::Option& o : c.options)
            option(o);
        for (const QString& w : c.subcommands)
            out << "sub\t" << w << '\n';
        // operands is optional; when set, it is called to list the words an operand can take.
        if (c.operands)
            for (const auto& [word, text] : c.operands())
                out << "valor\t" << word << '\n';
        return cli::ExitOk;
    }
    return cli::ExitUsage;
}

// troff of the manual page's option and command sections.
QString troff(QString t)
{
    // Backslashes are escaped first so the backslashes added for hyphens are not doubled; hyphens
    // become \- so troff prints them as minus signs.
    t.replace(u'\\', QLatin1String("\\e")).replace(u'-', QLatin1String("\\-"));
    // A line starting with a dot or an apostrophe would be read by troff as a request; \& in front
    // keeps it as text.
    if (t.startsWith(u'.') || t.startsWith(u'\''))
        t.prepend(QLatin1String("\\&"));
    return t;
}

void troffOption(QTextStream& out, const cli::Option& o)
{
    out << ".TP\n";
    // An option without a value is set bold; with one, .BI sets the name bold and the value italic
    // after a space.
    if (o.value.isEmpty())
        out << ".B " << troff(o.name) << '\n';
    else
        out << ".BI " << troff(o.name) << " \" " << troff(o.value) << "\"\n";
    out << troff(o.help) << '\n';
}

int manualSections(QTextStream& out)
{
    // The @OPCIONES and @ORDENES lines mark where each section starts in the output.
    out << "@OPCIONES\n";
    for (const cli::Option& o : cli::globalOptions())
        troffOption(out, o);
    out << "@ORDENES\n";
    // Each command gets a subsection with its usage line, its summary, then its options, operands
    // and example when it has them.
    for (const auto& c : sortedCommands()) {
        out << ".SS " << troff(c.name) << "\n.B marcora\\-cli\n"
            << troff(c.usage) << "\n.PP\n"
            << troff(c.summary) << '\n';
        if (!c.options.isEmpty()) {
            out << ".RS\n";
            for (const cli::Option& o : c.options)
                troffOption(out, o);
            out << ".RE\n";
        }
        if (c.operands) {
            out << ".PP\n" << troff(c.operandsTitle) << ":\n.RS\n";
            for (const auto& [word, text] : c.operands())
                out << ".TP\n.B " << troff(word) << '\n' << troff(text) << '\n';
            out << ".RE\n";
        }
        if (!c.example.isEmpty())
            out << ".PP\nEjemplo:\n.nf\nmarcora\\-cli " << troff(c.example) << "\n.fi\n";
    }
    out.flush();
    return cli::ExitOk;
}

// A page-drawing command without a session bus or runtime folder gets Qt's note about a
// missing XDG_RUNTIME_DIR; Qt falls back to a private folder of its own, so the note is noise
// on a console that prints only what the user must read.
QtMessageHandler g_previousHandler = nullptr;
void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Only this one warning is dropped; every other message goes on to the handler that was
    // installed before.
    if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

} // namespace

namespace {

// Commands that draw pages need the GUI part of Qt (fonts, PDF); without a display they draw
// offscreen. The others stay a plain console program.
std::unique_ptr<QCoreApplication> makeApplication(int& argc, char** argv)
{
    // Finds the first word that is not a global option. Options that take a value also skip the
    // next word, other words starting with -- are skipped, and the first remaining word is looked
    // up as a command.
    bool draws = false;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        const auto& globals = cli::globalOptions();
        if (std::any_of(globals.begin(), globals.end(),
                        [&](const cli::Option& o) { return o.name == a && !o.value.isEmpty(); })) {
            // Skips the option's value, so in "--division 3 CMD" the 3 is not taken for the
            // command.
            ++i;
            continue;
        }
        if (a.startsWith(QLatin1String("--")))
            continue;
        for (const auto& c : cli::commandTable())
            if (c.name == a)
                draws = c.drawsPages;
        // Only the first remaining word is examined; a word that names no command leaves draws
        // false.
        break;
    }
    if (!draws)
        return std::make_unique<QCoreApplication>(argc, argv);
    // offscreen is set only when there is no display and no platform was chosen, so an explicit
    // QT_QPA_PLATFORM wins.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QGuiApplication>(argc, argv);
}

} // namespace

int main(int argc, char** argv)
{
    // Installed before the application object is made, so messages from creating it also pass
    // through the filter.
    g_previousHandler = qInstallMessageHandler(quietHandler);
    const std::unique_ptr<QCoreApplication> application = makeApplication(argc, argv);
    QCoreApplication& app = *application;
    QCoreApplication::setApplicationName(QStringLiteral("Marcora"));
    QCoreApplication::setOrganizationName(QStringLiteral("Ortivex"));
    QTextStream out(stdout);
    QTextStream err(stderr);

    QStringList args = app.arguments().mid(1);
    QString settingsArg;
    QString userArg;
    int division = -1;
    bool yes = false;
    // Global options are consumed from the front until the first word that does not start with
    // '-', which is the command.
    while (!args.isEmpty() && args.first().startsWith(u'-')) {
        QString opt = args.takeFirst();
        if (opt == QLatin1String("-h"))
            opt = QStringLiteral("--ayuda");
        // Internal: what the shell completion and the manual page are made of.
        if (opt == QLatin1String("--completar"))
            return completionWords(out, args.value(0));
        if (opt == QLatin1String("--manual"))
            return manualSections(out);
        // Both --name=value and --name value are accepted; the name is the part before '='.
        const qsizetype eq = opt.indexOf(u'=');
        const QString name = eq < 0 ? opt : opt.left(eq);
        const auto& globals = cli::globalOptions();
        const auto known = std::find_if(globals.begin(), globals.end(),
                                        [&](const cli::Option& o) { return o.name == name; });
        // --help is accepted though it is not in the global option list; it ends in the final
        // branch, which prints the usage.
        if (known == globals.end() && name != QLatin1String("--help")) {
            err << "Opción desconocida: " << name << Qt::endl;
            err << "Vea marcora-cli --ayuda." << Qt::endl;
            return cli::ExitUsage;
        }
        QString v;
        // The value comes from after '=' or else from the next word: "--division 3" takes 3, while
        // a lone "--division" at the end is an error.
        if (known != globals.end() && !known->value.isEmpty()) {
            if (eq >= 0) {
                v = opt.mid(eq + 1);
            } else if (!args.isEmpty()) {
                v = args.takeFirst();
            } else {
                err << "Falta el valor de " << name << " (" << name << ' ' << known->value << ")."
                    << Qt::endl;
                return cli::ExitUsage;
            }
        } else if (eq >= 0) {
            err << "La opción " << name << " no admite valor." << Qt::endl;
            return cli::ExitUsage;
        }
        if (name == QLatin1String("--si")) {
            yes = true;
        } else if (name == QLatin1String("--progreso")) {
            cli::ProgressLine::setPlainLines(true);
        } else if (name == QLatin1String("--usuario")) {
            userArg = v.trimmed();
            if (userArg.isEmpty()) {
                err << "Indique el nombre de usuario de --usuario." << Qt::endl;
                return cli::ExitUsage;
            }
        } else if (name == QLatin1String("--settings")) {
            if (v.isEmpty()) {
                err << "Indique el archivo de --settings." << Qt::endl;
                return cli::ExitUsage;
            }
            settingsArg = v;
        } else if (name == QLatin1String("--division")) {
            bool ok = false;
            // division stays -1 when the option is absent; any value from 0 up is accepted.
            division = v.toInt(&ok);
            if (!ok || division < 0) {
                err << "División no válida: " << v << Qt::endl;
                return cli::ExitUsage;
            }
        } else if (name == QLatin1String("--version")) {
            out << "marcora-cli " << core::programVersion() << Qt::endl;
            return cli::ExitOk;
        } else {
            usage(out);
            return cli::ExitOk;
        }
    }
    // No command after the options: usage goes to stderr with the usage exit code.
    if (args.isEmpty()) {
        usage(err);
        return cli::ExitUsage;
    }
    const QString name = args.takeFirst();
    const auto& table = cli::commandTable();
    const auto it =
        std::find_if(table.begin(), table.end(), [&](const cli::Command& c) { return c.name == name; });
    if (it == table.end()) {
        err << "Comando desconocido: " << name << Qt::endl;
        usage(err);
        return cli::ExitUsage;
    }
    QStringList commandArgs;
    bool help = false;
    QString error;
    // normalizeArgs may fail and still set help; help then wins over the error.
    if (!cli::normalizeArgs(*it, args, commandArgs, help, error) && !help) {
        err << error << Qt::endl;
        err << "Vea marcora-cli " << it->name << " --ayuda." << Qt::endl;
        return cli::ExitUsage;
    }
    if (help) {
        out << cli::commandHelp(*it);
        out.flush();
        return cli::ExitOk;
    }
    // Installed only once a command will really run, so help, version and usage errors return
    // before it.
    cli::installInterruptHandler();

    cli::CliPrompter prompter(yes);
    core::SessionState& session = core::session();
    cli::CliContext ctx{
        core::SettingsStore::locate(settingsArg), yes, division, session, prompter, out, err, userArg};
    const int rc = it->run(ctx, commandArgs);
    out.flush();
    err.flush();
    // Output is flushed and the databases and session slots are released after every command,
    // whatever its result.
    storage::Database::closeAll();
    storage::processSessionSlots().release();
    return rc;
}
