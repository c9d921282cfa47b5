// Clock file recognition and line parsing: any first line, any following lines.
#include "core/settings.h"
#include "import/clocklineparser.h"
#include "import/clockrecognizer.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray all(reinterpret_cast<const char*>(data), qsizetype(size));
    const QList<QByteArray> lines = all.split('\n');
    static const char* const names[] = {"Arqmovim.txt", "a0001.txt", "eventos.dat", ""};
    // Four passes over the same input: default settings with the name Arqmovim.txt, ImportAutoType
    // 1 with a0001.txt, fixed positions with eventos.dat, and default settings with an empty name.
    for (int variant = 0; variant < 4; ++variant) {
        marcora::core::Settings settings;
        settings.ImportAutoType = variant == 1 ? 1 : 0;
        if (variant == 2) {
            // Fixed positions taken from the input itself, so they vary too.
            auto at = [&](int i) { return size > size_t(i) ? int(data[i] % 40) : 0; };
            settings.ImportAuto = false;
            settings.ImportIDPos = at(0);
            // Lengths are cut further: ID under 16, year under 5, function under 3.
            settings.ImportIDLen = at(1) % 16;
            settings.ImportDayPos = at(2);
            settings.ImportMonthPos = at(3);
            settings.ImportYearPos = at(4);
            settings.ImportYearLen = at(5) % 5;
            settings.ImportHourPos = at(6);
            settings.ImportMinPos = at(7);
            settings.ImportFuncPos = at(8);
            settings.ImportFuncLen = at(9) % 3;
        }
        // Only the first line is cut to the maximum length; its full length and whether more lines
        // follow are passed separately.
        const QByteArray first = lines.value(0).left(marcora::import::ClockRecognizer::MaxLineLength);
        const auto rec = marcora::import::ClockRecognizer::recognizeFirstLine(
            first, lines.value(0).size(), lines.size() > 1, QString::fromLatin1(names[variant]), settings);
        // Lines are parsed only after the first line is recognised.
        if (!rec.recognised)
            continue;
        const marcora::import::ClockLineParser parser(rec, 2025);
        // Every line, the first included, is parsed; the punch is discarded.
        for (const QByteArray& l : lines) {
            marcora::import::ClockPunch p;
            parser.parse(l.left(marcora::import::ClockRecognizer::MaxLineLength), p);
        }
    }
    return 0;
}
