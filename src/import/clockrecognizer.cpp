/*
 * Identifies which clock produced a file and the layout its lines are read with. recognize() opens
 * the file and rejects a missing, unopenable or empty file, or one whose first line is overlong,
 * each with its own text. It passes the first line, its length, whether a second line exists and
 * the bare file name to recognizeFirstLine(). That function follows the settings: fixed positions
 * from the options, Topdata checked by counting blanks, or automatic detection by station header,
 * a comma in the second byte, or line length and file name.
 */
#include "clockrecognizer.h"

#include "linereader.h"
#include "stationcheck.h"

#include "core/userfiles.h"

#include <QFile>
#include <QFileInfo>
#include <unistd.h>

namespace marcora::import {

namespace {

const QString kUnknown = QStringLiteral("Desconocido");
const QString kNoEvents =
    QStringLiteral("El archivo seleccionado no tiene aún eventos de tarjeta que importar.");

QString errorText(const QString& text)
{
    return QStringLiteral("Error: ") + text;
}

// Keeps whatever format, name and layout were already set, so the window still shows what was
// identified.
ClockRecognition failed(ClockRecognition r, const QString& text)
{
    r.recognised = false;
    r.message = errorText(text);
    return r;
}

// Values follow the field order IDPos, IDLen, DayPos, MonthPos, YearPos, YearLen, HourPos, MinPos,
// FuncPos, FuncLen. Formats without a case here get an empty layout.
ClockLayout layoutOf(ClockFormat f, int L, int comma)
{
    ClockLayout l;
    switch (f) {
    case ClockFormat::Station:
        l = {8, 10, 18, 20, 22, 4, 26, 28, 30, 2};
        break;
    case ClockFormat::Dimep8226:
        // Positions follow the first comma. With the comma at 10, the card is bytes 3 to 9, year
        // 11, month 13, day 15, hour 18 and minute 21, with a one-byte function at 1.
        l = {3, comma - 3, comma + 5, comma + 3, comma + 1, 2, comma + 8, comma + 11, 1, 1};
        break;
    case ClockFormat::Dimep8226S:
        l = {1, 15, 16, 18, 20, 2, 22, 24, 27, 2};
        break;
    case ClockFormat::Dimep8506:
        l = {1, 7, 8, 10, 12, 2, 14, 16, 19, 1};
        break;
    case ClockFormat::DimepXpIp:
        l = {1, 15, 16, 18, 20, 4, 24, 26, 28, 1};
        break;
    case ClockFormat::Dimep8606: {
        // The card takes all but the last 11 bytes. L = 21 gives a 10-byte card, day 11, month 13,
        // year 15, hour 17, minute 19 and no function.
        const int n = L - 11;
        l = {1, n, n + 1, n + 3, n + 5, 2, n + 7, n + 9, 0, 0};
        break;
    }
    default:
        break;
    }
    return l;
}

} // namespace

QString ClockRecognizer::clockName(ClockFormat format)
{
    switch (format) {
    case ClockFormat::FixedPositions:
        return QStringLiteral("Reloj con parámetros asignados por el usuario");
    case ClockFormat::Topdata:
        return QStringLiteral("Topdata T1000");
    case ClockFormat::Dimep8226:
        return QStringLiteral("DIMEP 8226 Micropoint");
    case ClockFormat::Dimep8226S:
        return QStringLiteral("DIMEP 8226-S MicroPoint S / MicroPoint S TCP-IP");
    case ClockFormat::Dimep8506:
        return QStringLiteral("DIMEP 8506");
    case ClockFormat::DimepXpIp:
        return QStringLiteral("DIMEP Micropoint XP IP");
    case ClockFormat::Dimep8606:
        return QStringLiteral("DIMEP 8606 Timepoint");
    case ClockFormat::Station:
        return QStringLiteral("Fichora");
    case ClockFormat::Unknown:
        break;
    }
    return kUnknown;
}

ClockRecognition ClockRecognizer::recognize(const QString& path, const core::Settings& settings)
{
    ClockRecognition r;
    QFile file(path);
    // A name that is not there (a typing slip on the console) is not a file held by another program.
    if (!QFileInfo::exists(path)) {
        r.clockName = QStringLiteral("Desconocido. (El archivo no existe)");
        r.message = QStringLiteral("Error: El archivo: ") + path + QStringLiteral(" no existe.");
        return r;
    }
    // Opened without blocking, a regular file only: a FIFO or a device would never answer.
    QString why;
    const int fd = core::openUserFile(path, why);
    // A path that is neither a regular file nor a folder is reported with openUserFile's reason.
    // Any other open failure, a folder included, is reported as a lock.
    if (fd < 0 && !QFileInfo(path).isFile() && !QFileInfo(path).isDir()) {
        r.clockName = kUnknown;
        return failed(r, why);
    }
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        // The QFile only takes over the descriptor when open succeeds.
        if (fd >= 0)
            ::close(fd);
        r.clockName = QStringLiteral("Desconocido. (El archivo está bloqueado por otro programa)");
        r.message = QStringLiteral("Error: El archivo: ") + path +
                    QStringLiteral(" está bloqueado por otro programa.\r\n\r\n(Si está siendo bloqueado por "
                                   "Fichora, termine el programa o abra las opciones de configuración, deje "
                                   "la ventana abierta e intente importar de nuevo)");
        return r;
    }
    LineReader reader(file, MaxLineLength);
    const LineReader::Status first = reader.nextNonEmpty();
    if (first == LineReader::Status::Error) {
        r.clockName = kUnknown;
        return failed(r, reader.errorString());
    }
    if (first == LineReader::Status::End) {
        r.clockName = kUnknown;
        return failed(r, QStringLiteral("El archivo seleccionado está vacío, no hay nada que importar."));
    }
    // The line, its length and the overlong flag are kept before the reader moves on to the second
    // line.
    const QByteArray firstLine = reader.line().toByteArray();
    const qint64 firstLength = reader.lineLength();
    const bool overlong = reader.overlong();
    const bool hasSecond = reader.nextNonEmpty() == LineReader::Status::Line;
    if (overlong) {
        r.clockName = kUnknown;
        return failed(
            r,
            QStringLiteral("El archivo seleccionado no cumple con las características para ser importado."));
    }
    return recognizeFirstLine(firstLine, firstLength, hasSecond, QFileInfo(path).fileName(), settings);
}

ClockRecognition ClockRecognizer::recognizeFirstLine(QByteArrayView line, qint64 firstLineLength,
                                                     bool hasSecondLine, const QString& fileName,
                                                     const core::Settings& settings)
{
    ClockRecognition r;
    // Capped at MaxLineLength + 1 so it fits an int and still differs from any accepted length: a
    // 10000-byte first line gives 4097.
    const int L = int(std::min<qint64>(firstLineLength, MaxLineLength + 1));
    // This default holds for the length-based formats: every punch line must be at least as long
    // as the first line.
    r.RequiredLength = L;

    if (!settings.ImportAuto) {
        r.format = ClockFormat::FixedPositions;
        r.clockName = clockName(r.format);
        r.layout = ClockLayout::fromSettings(settings);
        // Fixed mode needs the first line to reach the end of the last field.
        r.RequiredLength = r.layout.endPosition();
        if (L < r.RequiredLength)
            return failed(r,
                          QStringLiteral("El archivo seleccionado no cumple con las características para ser "
                                         "importado."));
        r.recognised = true;
        return r;
    }

    if (settings.ImportAutoType == 1) {
        r.format = ClockFormat::Topdata;
        r.clockName = clockName(r.format);
        if (!hasSecondLine)
            return failed(r, kNoEvents);
        // 20 bytes is the shortest Topdata line, the same floor parse() uses.
        if (L <= 19) {
            r.clockName += QStringLiteral(" (Desconocido)");
            return failed(
                r, QStringLiteral("No es posible identificar el archivo seleccionado.\r\nNo es posible "
                                  "importar el archivo."));
        }
        int blanks = 0;
        // Blanks are counted over the first L - 1 bytes only, as topdataLayout() ignores the last
        // byte. Exactly four are required.
        for (qsizetype i = 0; i < L - 1 && i < line.size(); ++i)
            if (line[i] == ' ')
                ++blanks;
        if (blanks != 4) {
            r.clockName += QStringLiteral(" (Desconocido)");
            return failed(
                r, QStringLiteral("El archivo seleccionado no corresponde a un reloj Topdata.\r\nNo es "
                                  "posible importar el archivo."));
        }
        // Each Topdata line gives its own positions; only the shortest possible line is known here.
        r.RequiredLength = 20;
        r.recognised = true;
        return r;
    }

    // DIMEP clocks and station exports: the first rule that fits the first line decides.
    if (line.size() >= 17 && line.sliced(7, 10) == QByteArrayView("Fichoradat")) {
        // Bytes 8 to 17 carry the station marker, and the station name starts at byte 32.
        r.format = ClockFormat::Station;
        r.caption = QStringLiteral("Estación:");
        r.clockName = line.size() >= 32 ? decodeText(line.sliced(31)) : QString();
        r.StationFile = true;
        r.layout = layoutOf(r.format, L, 0);
        // The header's check value must match its text. A changed file is refused even though its
        // format was found.
        if (!StationCheck::lineMatches(line, StationCheck::HeaderTextStart)) {
            r.clockName += QStringLiteral(" (Alterado)");
            return failed(
                r, QStringLiteral("El archivo seleccionado pertenece a Fichora, sin embargo ha sido "
                                  "alterado.\r\nPor razones de seguridad no se importará el archivo."));
        }
        if (!hasSecondLine)
            return failed(r, kNoEvents);
        // Punch lines are measured against the punch layout: the header is longer than they are.
        r.RequiredLength = r.layout.endPosition();
        r.recognised = true;
        return r;
    }
    // A comma as the second byte means Dimep8226. Its card length comes from the next comma,
    // searched from position 4 up to L - 1. Without one, the format stays Unknown with no message.
    if (line.size() >= 2 && line[1] == ',') {
        r.format = ClockFormat::Dimep8226;
        int comma = 0;
        for (int p = 4; p <= L - 1 && p <= line.size(); ++p)
            if (line[p - 1] == ',') {
                comma = p;
                break;
            }
        if (comma == 0) {
            r.format = ClockFormat::Unknown;
            r.clockName = kUnknown;
            return r;
        }
        r.clockName = clockName(r.format);
        r.layout = layoutOf(r.format, L, comma);
        r.recognised = true;
        return r;
    }
    // The file name only separates 8506 from 8606 at length 21. A 21-byte file whose name does not
    // start with 'a' falls into the 16 to 26 range and is read as 8606.
    const bool startsWithA = fileName.startsWith(QLatin1Char('a'), Qt::CaseInsensitive);
    if (L == 33)
        r.format = ClockFormat::Dimep8226S;
    else if (L == 21 && startsWithA)
        r.format = ClockFormat::Dimep8506;
    else if (L == 31)
        r.format = ClockFormat::DimepXpIp;
    else if (L >= 16 && L <= 26)
        r.format = ClockFormat::Dimep8606;
    else {
        // Any other length leaves the file unrecognised, without a message.
        r.clockName = kUnknown;
        return r;
    }
    r.clockName = clockName(r.format);
    r.layout = layoutOf(r.format, L, 0);
    // Both warnings cover length 21, where 8506 and 8606 files are told apart only by name;
    // recognition still succeeds.
    if (r.format == ClockFormat::Dimep8506)
        r.warning = QStringLiteral(
            "Si este archivo fué obtenido del reloj 8606 Timepoint, por favor cambie el nombre "
            "de este archivo a: Moviment.txt e intente leerlo de nuevo");
    else if (r.format == ClockFormat::Dimep8606 && L == 21)
        r.warning =
            QStringLiteral("Si este archivo fué obtenido del reloj 8506, por favor cambie el nombre de este "
                           "archivo a: Arqmovim.txt e intente leerlo de nuevo");
    r.recognised = true;
    return r;
}

} // namespace marcora::import
