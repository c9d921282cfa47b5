#include "procesowriter.h"

#include <utility>

namespace marcora::analysis {

namespace {

// The day records of a batch, their values after the key in procesoColumns() order.
class DayRecordBatch final : public storage::bulk::ProcesoBatch
{
public:
    explicit DayRecordBatch(const std::vector<DayRecord>& days) : m_days(days) {}

    qsizetype size() const override { return qsizetype(m_days.size()); }
    const QString& card(qsizetype i) const override { return m_days[size_t(i)].ID; }
    QDate day(qsizetype i) const override { return m_days[size_t(i)].ProcDay; }
    void values(qsizetype i, storage::bulk::ProcesoValues& s) const override
    {
        const DayRecord& r = m_days[size_t(i)];
        s.number(r.DayType);
        s.shortText(r.DayName);
        s.number(r.HorType);
        s.number(r.CTotalEv);
        s.number(r.TTotalEv);
        s.flag(r.EWorked);
        s.time(r.Ent);
        s.time(r.Sal);
        s.time(r.MSal);
        s.time(r.MEnt);
        s.time(r.MMade);
        s.time(r.ToWork);
        s.time(r.Worked);
        s.flag(r.ShowTimes);
        s.time(r.HoursAut);
        s.real(r.HoursAutAdj);
        s.time(r.ExtraMade);
        s.time(r.ExtraAut);
        s.real(r.ExtraAutAdj);
        s.flag(r.Extra);
        s.flag(r.Delayed);
        s.time(r.TDelay);
        s.flag(r.ADelay);
        s.real(double(r.IDelay));
        s.flag(r.Earlier);
        s.time(r.TEarly);
        s.flag(r.AEarly);
        s.real(double(r.IEarly));
        s.number(r.Perm);
        s.permitName(r.NamePerm);
        s.number(r.MsgStat);
        s.message(r.Message);
        s.shortText(r.DayTypeExt);
    }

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
