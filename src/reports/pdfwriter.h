#pragma once

#include "reportdocument.h"

#include <QSizeF>
#include <memory>

class QIODevice;

namespace marcora::reports {

// Writes the pages of a report document as PDF, much faster than going through QPainter: every
// text item is one text object, lines and frames are path operators, and each font is embedded
// once, at the end, as a subset that keeps the font's own glyph ids, with its widths and a
// ToUnicode map so that the text can be searched and copied.
//
// Texts land where QPainter::drawText(rect, flags, text) puts them (alignment, word wrap with
// Qt::TextWordWrap, clipping to the rectangle when the text overflows it), so the file looks like
// the preview and the printout.
class PdfWriter
{
public:
    // `paper` is the PDF page in points; each report page is scaled to its width, at its top.
    PdfWriter(QIODevice& out, const ReportDocument& doc, const QSizeF& paper);
    ~PdfWriter();
    PdfWriter(const PdfWriter&) = delete;
    PdfWriter& operator=(const PdfWriter&) = delete;

    // False when the report fonts on this system cannot be embedded this way (not TrueType
    // outlines); nothing has been written then.
    bool fontsUsable() const;
    // Appends page `index`; false when writing to the device failed.
    bool writePage(int index, const ReportPage& content);
    // The fonts, the page tree and the cross-reference table; false when writing failed.
    bool finish();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace marcora::reports
