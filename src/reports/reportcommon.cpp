/*
 * Builds the bands every report draws besides its data: the first page's title block, the one-line
 * header of later pages, the employee continuation line and the closing employee count. It also
 * has helpers that turn an employee, or a cell holding several values, into table-form values.
 * Each band function places its texts and rules at fixed point offsets inside a Band and returns
 * it by value.
 */
#include "reportcommon.h"

#include <QLocale>

namespace marcora::reports {

Band titleBand(const QString& heading, const ReportSelection& sel, const ReportContext& ctx, qreal width,
               const QStringList& extra, const QString& period, const QString& range)
{
    Band b(0);
    // y advances by each line's height plus a small gap, and the band's height is derived from it
    // at the end. Example with no organisation, notice or extra lines: heading 0→20, period →32,
    // range →44, gap →48, division name →60, description →73, rule at 73, height 79. An
    // organisation adds 15 and a notice adds 13.
    qreal y = 0;
    if (!ctx.organisation.isEmpty()) {
        b.text(0, y, width, 14, ctx.organisation, Band::kCenter, 10, true);
        y += 15;
    }
    b.text(0, y, width, 18, heading, Band::kCenter, 14, true);
    y += 20;
    // An empty period or range argument falls back to the selection's own captions.
    b.text(0, y, width, 12, period.isEmpty() ? sel.periodCaption() : period, Band::kCenter, 9);
    y += 12;
    b.text(0, y, width, 12, range.isEmpty() ? sel.rangeCaption(ctx.settings) : range, Band::kCenter, 9);
    y += 12;
    if (!ctx.build.notice.isEmpty()) {
        b.text(0, y, width, 12, ctx.build.notice, Band::kCenter, 9, true);
        y += 13;
    }
    for (const QString& line : extra) {
        b.text(0, y, width, 11, line, Band::kCenter, 8);
        y += 11;
    }
    y += 4;
    b.text(0, y, width * 0.7, 12, sel.divisionFullName, Band::kLeft, 9, true);
    b.text(width * 0.6, y, width * 0.4, 12,
           QStringLiteral("Fecha de impresión: ") +
               QLocale(QLocale::Spanish, QLocale::Mexico)
                   .toString(ctx.printed, QStringLiteral("dd/MM/yyyy HH:mm")),
           Band::kRight, 7);
    y += 12;
    b.text(0, y, width, 11, sel.divisionDesc, Band::kLeft, 8);
    y += 13;
    // The closing rule sits at the final y, and 6 points below it are kept as the band's bottom
    // margin.
    b.line(0, y, width, y);
    b.height = y + 6;
    return b;
}

Band pageHeader(const QString& heading, const ReportSelection& sel, qreal width)
{
    Band b(20);
    b.text(0, 0, width * 0.6, 12, heading, Band::kLeft, 8, true);
    b.text(width * 0.5, 0, width * 0.5, 12, sel.divisionFullName, Band::kRight, 8);
    b.line(0, 14, width, 14);
    return b;
}

Band continuationBand(const QString& card, const QString& name, qreal width)
{
    Band b(14);
    b.text(0, 1, width, 11,
           QStringLiteral("Tarjeta ") + card + QStringLiteral(" - ") + name + QStringLiteral(" (continúa)"),
           Band::kLeft, 7.5, true);
    return b;
}

QList<TableColumn> employeeColumns()
{
    return {{QStringLiteral("Tarjeta")},
            {QStringLiteral("Nómina")},
            {QStringLiteral("Nombre")},
            {QStringLiteral("Departamento")}};
}

QStringList employeeCells(const EmployeeRow& e)
{
    return {e.iid, e.iid2, e.full, e.depName};
}

QStringList splitCell(const QString& cell, int n)
{
    // Example: "08:00 / 16:00 / 17:00" with n 2 gives "08:00" and "16:00 / 17:00", and "00:15"
    // gives "00:15" and an empty string. Surplus values are folded into the last column, which
    // needs n of at least 1.
    QStringList out = cell.isEmpty() ? QStringList() : cell.split(QStringLiteral(" / "));
    while (out.size() < n)
        out << QString();
    while (out.size() > n) {
        out[n - 1] += QStringLiteral(" / ") + out.last();
        out.removeLast();
    }
    return out;
}

Band employeeCountBand(int count, qreal width)
{
    Band b(24);
    b.line(0, 4, width, 4);
    // The label takes the first 200 points and the count starts right after it.
    b.text(0, 8, 200, 12, QStringLiteral("Número de empleados procesados:"), Band::kLeft, 9, true);
    b.text(200, 8, 80, 12, QString::number(count), Band::kLeft, 9, true);
    return b;
}

} // namespace marcora::reports
