#pragma once

#include "reportbuilder.h"
#include "reportdata.h"
#include "reportselection.h"

#include "core/settings.h"

#include <QDateTime>
#include <QStringList>

namespace marcora::reports {

// What every report prints besides its data.
struct ReportContext
{
    core::Settings settings;
    QString organisation; // RegCompany when the configuration shows it, else empty
    QDateTime printed = QDateTime::currentDateTime();
    BuildOptions build; // progress hook and the notice of a cut analysis
};

// The title band of the first page: organisation, heading, period, employee range, the
// division's name and description, the print date, and any lines of the report's own.
Band titleBand(const QString& heading, const ReportSelection& sel, const ReportContext& ctx, qreal width,
               const QStringList& extra = {}, const QString& period = QString(),
               const QString& range = QString());
// The header of the following pages: heading and division in one line.
Band pageHeader(const QString& heading, const ReportSelection& sel, qreal width);
// The line that names the employee at the top of each page his lines continue on.
Band continuationBand(const QString& card, const QString& name, qreal width);
// The table columns that name the employee of a row, and their values.
QList<TableColumn> employeeColumns();
QStringList employeeCells(const EmployeeRow& e);
// A printed cell of several values ("08:00 / 16:00", "00:15 / Sí.") as its `n` values, so that
// each stands in its own column of the table form; empty values for an empty cell.
QStringList splitCell(const QString& cell, int n = 2);

// "Número de empleados procesados:" and the count.
Band employeeCountBand(int count, qreal width);

} // namespace marcora::reports
