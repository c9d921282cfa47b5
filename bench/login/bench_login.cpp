// How long one refused login takes for a name that exists and for one that does not, so that the
// two can be compared: they should not tell the names apart. Each name is tried ROUNDS times
// (default 10), alternating, on a fresh SQLite installation; every round uses its own names so
// that the slowdown after repeated refusals does not enter the figures.
//
//   bench_login [ROUNDS]

#include "catalogs/users.h"
#include "core/sessionstate.h"
#include "support/scriptedprompter.h"
#include "support/tempinstallation.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

using namespace marcora;

namespace {

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int rounds = args.size() > 1 ? std::max(1, args[1].toInt()) : 10;

    test::TempInstallation inst(test::TempInstallation::Engine::SQLite);
    if (!inst.ok() || !inst.loadSession()) {
        std::fprintf(stderr, "no installation: %s\n", qPrintable(inst.error()));
        return 1;
    }
    test::ScriptedPrompter prompter;
    catalogs::Users users(prompter);
    for (int i = 0; i < rounds; ++i) {
        catalogs::Users::SaveInput in;
        in.name = QStringLiteral("u%1").arg(i);
        in.password = in.confirmation = QStringLiteral("Clave-%1").arg(i);
        in.fullName = in.name;
        in.level = 1;
        in.firstUser = i == 0;
        core::SessionState scratch;
        if (!users.save(in, scratch).isSaved()) {
            std::fprintf(stderr, "the user could not be added\n");
            return 1;
        }
    }
    QList<double> known, unknown;
    for (int i = 0; i < rounds; ++i) {
        for (const bool exists : {true, false}) {
            core::SessionState s;
            QElapsedTimer t;
            t.start();
            users.checkLogin(exists ? QStringLiteral("u%1").arg(i) : QStringLiteral("nadie%1").arg(i),
                             QStringLiteral("mala"), s);
            (exists ? known : unknown) << t.nsecsElapsed() / 1e6;
        }
    }
    std::printf("refused login, %d rounds: existing name median %.1f ms (min %.1f, max %.1f); "
                "unknown name median %.1f ms (min %.1f, max %.1f)\n",
                rounds, median(known), *std::min_element(known.begin(), known.end()),
                *std::max_element(known.begin(), known.end()), median(unknown),
                *std::min_element(unknown.begin(), unknown.end()),
                *std::max_element(unknown.begin(), unknown.end()));
    return 0;
}
