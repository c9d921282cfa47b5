#include "procesowriter.h"

#include <utility>

namespace marcora::analysis {

namespace {

// The day records of a batch as the rows they are written as.
class DayRecordBatch final : public storage::bulk::ProcesoBatch
{
public:
    explicit DayRecordBatch(const std::vector<DayRecord>& days) : m_days(days) {}

    qsizetype size() const override { return qsizetype(m_days.size()); }
    const storage::tables::ProcesoRow& row(qsizetype i) const override { return m_days[size_t(i)]; }

private:
    const std::vector<DayRecord>& m_days;
};

} // namespace

ProcesoWriter::ProcesoWriter(QSqlDatabase db, bool allowNative) : m_writer(std::move(db), allowNative) {}

bool ProcesoWriter::write(const std::vector<DayRecord>& batch, QString& error)
{
    return m_writer.write(DayRecordBatch(batch), error);
}

} // namespace marcora::analysis
