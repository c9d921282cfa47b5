// Employee import lines: split and every check, photographs named inside a folder that has none.
#include "import/employeeline.h"
#include "import/linereader.h"

#include <QByteArray>
#include <QDir>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray all(reinterpret_cast<const char*>(data), qsizetype(size));
    // Only the first label is set, so both named and empty labels are exercised.
    const std::array<QString, 5> labels{QStringLiteral("Puesto"), QString(), QString(), QString(), QString()};
    // Each piece between newlines is decoded, split and validated on its own, with a fresh record.
    for (const QByteArray& raw : all.split('\n')) {
        marcora::import::EmployeeRecord rec;
        const QString line = marcora::import::decodeText(raw);
        marcora::import::EmployeeLine::validate(marcora::import::EmployeeLine::split(line), labels,
                                                QStringLiteral("/nonexistent-marcora-fuzz"), rec);
    }
    return 0;
}
