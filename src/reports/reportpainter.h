#pragma once

#include "reportdocument.h"

#include <QImage>
#include <QRectF>

class QPainter;
class QPrinter;

namespace marcora::reports {

// Draws prepared pages: on screen for the preview, on a printer, and into PDF files.
// Texts use DejaVu Sans (DejaVu Sans Mono for fixed-pitch texts).
class ReportPainter
{
public:
    // Draws page `page` scaled into `target` (device coordinates of the painter).
    static void paintPage(QPainter& painter, const ReportDocument& doc, int page, const QRectF& target);
    // The page as an image, `zoom` percent of its size at 96 dots per inch.
    static QImage renderPage(const ReportDocument& doc, int page, int zoom);
    static bool writePdf(const ReportDocument& doc, const QString& fileName, QString* error = nullptr,
                         const ReportDocument::Progress& progress = {});
    // Prints every page (or the printer's page range) on a printer already chosen.
    static bool print(const ReportDocument& doc, QPrinter& printer);

    static QString fontFamily(bool mono);
};

} // namespace marcora::reports
