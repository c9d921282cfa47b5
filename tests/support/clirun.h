#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace marcora::test {

class TempInstallation;

// What a console run left: its exit code (-1 when it did not end by itself) and its two streams.
struct CliRun
{
    int code = -1;
    QString out;
    QString err;
};

struct CliOptions
{
    QString workDir;  // the folder it runs in; empty: this process's
    QByteArray input; // written to its standard input, which is then closed
    int timeoutMs = 120000;
};

// The console built with the tests.
QString cliPath();

// Runs the console with `args` and waits for it.
CliRun runCli(const QStringList& args, const CliOptions& options = {});

// The same in the folder `workDir`.
CliRun runCli(const QStringList& args, const QString& workDir);

// Runs the console on a temporary installation's settings file.
CliRun runCli(const TempInstallation& inst, const QStringList& args, const QByteArray& input = {});

} // namespace marcora::test
