/*
 * Runs the console program the build places in `MARCORA_BIN_DIR` and collects its exit code and
 * both output streams. The overloads only fill `CliOptions` and end in the option-taking `runCli`.
 */
#include "clirun.h"

#include "tempinstallation.h"

#include <QProcess>

namespace marcora::test {

QString cliPath()
{
    return QStringLiteral(MARCORA_BIN_DIR "/marcora-cli");
}

CliRun runCli(const QStringList& args, const CliOptions& options)
{
    QProcess p;
    if (!options.workDir.isEmpty())
        p.setWorkingDirectory(options.workDir);
    p.start(cliPath(), args);
    // The input is written before the write channel closes, so a program that reads standard input
    // to its end gets all of it and then sees end of file.
    if (!options.input.isEmpty())
        p.write(options.input);
    p.closeWriteChannel();
    p.waitForFinished(options.timeoutMs);
    CliRun r;
    // A crash or a run still going when the timeout expires gives -1 instead of an exit code.
    r.code = p.exitStatus() == QProcess::NormalExit && p.state() == QProcess::NotRunning ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

CliRun runCli(const QStringList& args, const QString& workDir)
{
    CliOptions options;
    options.workDir = workDir;
    return runCli(args, options);
}

CliRun runCli(const TempInstallation& inst, const QStringList& args, const QByteArray& input)
{
    CliOptions options;
    options.input = input;
    // The settings path goes before the caller's arguments.
    return runCli(QStringList{QStringLiteral("--settings"), inst.settingsPath()} + args, options);
}

} // namespace marcora::test
