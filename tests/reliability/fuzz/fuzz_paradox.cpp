// Paradox tables of the payroll company folder: any bytes as each of the three files.
#include "reports/nomipaqperiods.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    using marcora::reports::NomipaqPeriods;
    const QString which[] = {NomipaqPeriods::employeesFile(), NomipaqPeriods::periodsFile(),
                             NomipaqPeriods::typesFile()};
    for (int i = 0; i < 3; ++i) {
        QFile f(QDir(dir.path()).filePath(which[i]));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        // Each file gets the input from a different offset, so one input exercises all three.
        const size_t from = size == 0 ? 0 : (size * size_t(i)) / 7;
        f.write(reinterpret_cast<const char*>(data + from), qint64(size - from));
    }
    NomipaqPeriods periods;
    QString error;
    periods.open(dir.path(), error);
    return 0;
}
