// Backup files: any bytes restored over a throwaway SQLite installation. Whatever the file holds,
// the restore ends with an outcome, never a crash, and the installation stays usable.
#include "core/job.h"
#include "storage/backup.h"
#include "support/tempinstallation.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdint>

namespace {

marcora::test::TempInstallation& installation()
{
    static int argc = 1;
    static char name[] = "fuzz_backup";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static marcora::test::TempInstallation inst(marcora::test::TempInstallation::Engine::SQLite);
    if (!inst.ok())
        qFatal("No es posible crear la instalación de prueba: %s", qPrintable(inst.error()));
    return inst;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    marcora::test::TempInstallation& inst = installation();
    const QString path = inst.folder() + QStringLiteral("/entrada.sqlite");
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    marcora::core::NullJobContext job;
    QString error;
    marcora::storage::Backup::restore(path, true, job, error);
    return 0;
}
