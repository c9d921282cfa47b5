#pragma once

#include "labourtexts.h"
#include "listingdata.h"
#include "reportbuilder.h"
#include "reportcatalog.h"
#include "reportcommon.h"
#include "reportdocument.h"
#include "reportgenerator.h"

#include "core/timehelpers.h"
#include "storage/queries/reportqueries.h"

#include <QLocale>
#include <algorithm>
#include <optional>

namespace marcora::reports {

// What each listing report works with: the report's context, the prompter for its messages, the
// session's number (the punctuality work table's rows) and the listing reads.
struct ListingContext
{
    ListingContext(const ReportContext& context, core::Prompter& p, int sessionNumber)
        : ctx(context), prompter(p), session(sessionNumber), data(context.settings, p)
    {
    }

    const ReportContext& ctx;
    core::Prompter& prompter;
    int session;
    ListingData data;

    bool employees(const ReportSelection& sel, QList<EmployeeRow>& out,
                   storage::queries::EmployeeOrder order = storage::queries::EmployeeOrder::Card);
    // Shows that no employee qualifies.
    std::nullopt_t noData();
};

// The layout pieces the listing reports share.
namespace listing {

QLocale spanish();
// Left edges of columns of the given widths, and the right edge last.
QList<qreal> edges(const QList<qreal>& widths);
Band row(const QList<qreal>& x, const QStringList& cells, qreal h, qreal size, bool bold = false);
// Columns named as printed, with the types given (text for the rest).
QList<TableColumn> namedColumns(const QStringList& names, const QHash<int, CellType>& types = {});
Band columnHeader(const QList<qreal>& x, const QStringList& caps, qreal size = 7);
// The range as the summary and permit reports word it.
QString listRange(const ReportSelection& sel, const core::Settings& s);
QString hoursMinutes(qint64 minutes);
QString countText(const std::optional<int>& n);
// Employee heading of the reports that print days under each employee.
Band employeeHeading(const EmployeeRow& e, qreal w);
// The table form of the event lists: one row per event.
QList<TableColumn> eventColumns();

constexpr int kSwipeEvents = 7;
inline const QString kContinuation = QString(19, QLatin1Char(' '));

} // namespace listing

} // namespace marcora::reports
