#pragma once

#include "dayrecord.h"

#include "storage/bulk/procesowriter.h"

#include <QSqlDatabase>
#include <QString>
#include <vector>

namespace marcora::analysis {

// Writes day records as Proceso rows through storage's bulk writer (one transaction per batch,
// an insert-or-overwrite on the key (ID, ProcDay)); the columns are those of the record's row.
class ProcesoWriter
{
public:
    explicit ProcesoWriter(QSqlDatabase db, bool allowNative = true);

    bool write(const std::vector<DayRecord>& batch, QString& error);
    // After the last batch, outside any transaction: tidies up what the run's rewrites left.
    void finish() { m_writer.finish(); }
    // Stored days the run rewrote because their values changed (PostgreSQL).
    qint64 rewritten() const { return m_writer.rewritten(); }

private:
    storage::bulk::ProcesoWriter m_writer;
};

} // namespace marcora::analysis
