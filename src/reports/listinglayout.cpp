/*
 * Gives the listing reports their shared pieces: ListingContext reads employees and shows the
 * no-data message, and the listing helpers build the printed layout. Column widths go through
 * edges() first, and row() and columnHeader() then place each cell between two neighbouring edges.
 * The rest word the selection's range, times and counts for printing, draw the employee heading
 * and build the table columns.
 */
#include "listinglayout.h"

#include "core/cardnumbers.h"

namespace marcora::reports {

bool ListingContext::employees(const ReportSelection& sel, QList<EmployeeRow>& out,
                               storage::queries::EmployeeOrder order)
{
    // A new reader is made for each call, built from the report's settings and given the same
    // prompter as the context's other reads.
    ReportData reader(ctx.settings, prompter);
    return reader.employees(sel, out, order);
}

std::nullopt_t ListingContext::noData()
{
    prompter.info(ReportGenerator::noDataText());
    // Returning std::nullopt lets a report end with `return noData();` from a function that gives
    // an optional document.
    return std::nullopt;
}

namespace listing {

QLocale spanish()
{
    return QLocale(QLocale::Spanish, QLocale::Mexico);
}

QList<qreal> edges(const QList<qreal>& widths)
{
    // Starts at 0 and adds each width to the last edge: widths {40, 60} give {0, 40, 100}, one
    // entry more than there are columns.
    QList<qreal> x{0};
    for (qreal w : widths)
        x << x.last() + w;
    return x;
}

Band row(const QList<qreal>& x, const QStringList& cells, qreal h, qreal size, bool bold)
{
    Band b(h);
    // Cells past the last column are dropped, and each cell is drawn 2 points narrower than its
    // column, leaving a gap before the next edge.
    for (int i = 0; i < cells.size() && i + 1 < x.size(); ++i)
        b.text(x[i], 0, x[i + 1] - x[i] - 2, h, cells[i], Band::kLeft, size, bold);
    return b;
}

QList<TableColumn> namedColumns(const QStringList& names, const QHash<int, CellType>& types)
{
    QList<TableColumn> out;
    for (int i = 0; i < names.size(); ++i)
        out.append({names[i], types.value(i, CellType::Text)});
    return out;
}

Band columnHeader(const QList<qreal>& x, const QStringList& caps, qreal size)
{
    // Bold captions 13 high, then the band grows to 15 so the underline at y 13, running to the
    // right edge, has room below it.
    Band b = row(x, caps, 13, size, true);
    b.height = 15;
    b.line(0, 13, x.last(), 13);
    return b;
}

QString listRange(const ReportSelection& sel, const core::Settings& s)
{
    // The checks run in order: the "-1" department comes before any named one, and cards are
    // worded only when no department is chosen.
    if (sel.department == QLatin1String("-1"))
        return QStringLiteral("Sin departamento");
    if (!sel.department.isEmpty())
        return QStringLiteral("Departamento ") + sel.departmentName;
    if (!sel.hasCards())
        return QStringLiteral("Para todos los empleados");
    // A range of one card is worded as a single employee.
    if (sel.firstCard == sel.lastCard)
        return QStringLiteral("Para el empleado ") + core::FormatCardNumber(sel.firstCard, s);
    return QStringLiteral("Del empleado ") + core::FormatCardNumber(sel.firstCard, s) +
           QStringLiteral(" al ") + core::FormatCardNumber(sel.lastCard, s);
}

QString hoursMinutes(qint64 minutes)
{
    // MinutesToHHMM takes text, so the count is passed as its decimal string.
    return core::MinutesToHHMM(QString::number(minutes));
}

QString countText(const std::optional<int>& n)
{
    // An unset count prints as empty text, while a zero prints as 0.
    return n ? QString::number(*n) : QString();
}

Band employeeHeading(const EmployeeRow& e, qreal w)
{
    Band h(22);
    h.line(0, 3, w, 3);
    h.text(0, 6, 86, 12, QStringLiteral("Número de Tarjeta:"), Band::kLeft, 8);
    h.text(86, 6, 62, 12, e.iid, Band::kLeft, 8, true);
    h.text(150, 6, 86, 12, QStringLiteral("Número de Nómina:"), Band::kLeft, 8);
    h.text(236, 6, 56, 12, e.iid2, Band::kLeft, 8, true);
    h.text(0, 18, 86, 12, QStringLiteral("Nombre Completo:"), Band::kLeft, 8);
    h.text(86, 18, 260, 12, e.full, Band::kLeft, 8, true);
    h.text(300, 6, w - 300, 12, e.depName, Band::kRight, 8, true);
    // The second line of text runs from 18 to 30, and the height set after drawing leaves space
    // under it.
    h.height = 34;
    return h;
}

QList<TableColumn> eventColumns()
{
    // The employee columns come first, followed by the event's date, time, function number and a
    // text column for the function's name.
    return employeeColumns() + QList<TableColumn>{{QStringLiteral("Fecha"), CellType::Date},
                                                  {QStringLiteral("Hora"), CellType::ClockTime},
                                                  {QStringLiteral("Función"), CellType::Number},
                                                  {QStringLiteral("Nombre de la función")}};
}

} // namespace listing

} // namespace marcora::reports
