#pragma once

#include "clocklayout.h"
#include "core/settings.h"

#include <QByteArrayView>
#include <QString>

namespace marcora::import {

// What recognition found out about a clock file: the layout every line is read with, plus the
// texts the import window shows.
struct ClockRecognition
{
    bool recognised = false;
    ClockFormat format = ClockFormat::Unknown;
    ClockLayout layout;
    int RequiredLength = 0;   // shortest punch line the import accepts
    bool StationFile = false; // the first line is a header, not a punch
    QString caption = QStringLiteral("Reloj:");
    QString clockName; // the recognised clock, or why not
    QString warning;   // doubtful identification; empty when none
    QString message;   // full text of the warning box to show; empty when none

    bool topdata() const { return format == ClockFormat::Topdata; }
};

// Recognises a clock file from its first line (and whether a second one exists), in the mode the
// settings choose: automatic DIMEP and station exports, automatic Topdata, or fixed positions.
// Reads at most the first two lines; never loads the file.
class ClockRecognizer
{
public:
    static ClockRecognition recognize(const QString& path, const core::Settings& settings);

    // The same decision from a first line already read; `fileName` is the file's name without its
    // folder and `hasSecondLine` whether a non-empty line follows. Used by `recognize` and tests.
    static ClockRecognition recognizeFirstLine(QByteArrayView firstLine, qint64 firstLineLength,
                                               bool hasSecondLine, const QString& fileName,
                                               const core::Settings& settings);

    static QString clockName(ClockFormat format);

    // Lines longer than this are never punches; reading keeps at most this much of a line.
    static constexpr qsizetype MaxLineLength = 4096;
};

} // namespace marcora::import
