#include "reportexport.h"

#include <QMap>

namespace marcora::reports {

QString ReportExport::text(const ReportDocument& doc)
{
    QString out;
    for (int p = 0; p < doc.pageCount(); ++p) {
        // Texts that share a line, left to right, separated by tabs; an empty cell keeps its place
        // so that the values stay under their headings.
        QMap<int, QMap<qreal, QString>> rows;
        for (const ReportItem& it : doc.pages[p].items)
            if (it.kind == ReportItem::Kind::Text)
                rows[qRound(it.rect.center().y())][it.rect.x()] = it.text;
        for (auto r = rows.cbegin(); r != rows.cend(); ++r)
            out += QStringList(r.value().values()).join(QLatin1Char('\t')) + QLatin1Char('\n');
        out += QLatin1Char('\f');
    }
    return out;
}

} // namespace marcora::reports
