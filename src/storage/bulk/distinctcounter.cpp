/*
 * Counts distinct 64-bit keys in bounded memory. add fills a block; once the block is full, spill
 * sorts it and appends it to a temporary file as one ascending run, recording where that run ends.
 * count either sorts a copy of an unspilled block in memory, or spills the remainder and k-way
 * merges every run through a min-heap. A key is counted whenever it differs from the last key
 * popped.
 */
#include "distinctcounter.h"

#include <QDir>

#include <algorithm>
#include <queue>
#include <utility>

namespace marcora::storage::bulk {

// 4 MB of keys.
size_t DistinctCounter::s_blockKeys = size_t(1) << 19;

DistinctCounter::DistinctCounter()
{
    m_block.reserve(s_blockKeys);
}

size_t DistinctCounter::setBlockKeys(size_t keys)
{
    // Clamped to at least 1 so a block never needs zero keys before it spills; the value is shared
    // by every counter.
    return std::exchange(s_blockKeys, std::max<size_t>(1, keys));
}

bool DistinctCounter::spill(QString& error)
{
    // The file is made on the first spill only; on failure it is dropped so a later spill tries
    // again.
    if (!m_file) {
        m_file =
            std::make_unique<QTemporaryFile>(QDir::temp().filePath(QStringLiteral("marcora-llaves-XXXXXX")));
        if (!m_file->open()) {
            error = QStringLiteral("No es posible crear un archivo temporal: %1").arg(m_file->errorString());
            m_file.reset();
            return false;
        }
    }
    // Each run must be ascending on disk for the merge in count to work.
    std::sort(m_block.begin(), m_block.end());
    const qint64 bytes = qint64(m_block.size() * sizeof(quint64));
    if (m_file->write(reinterpret_cast<const char*>(m_block.data()), bytes) != bytes) {
        error = QStringLiteral("No es posible escribir un archivo temporal: %1").arg(m_file->errorString());
        return false;
    }
    // Ends are cumulative, in keys. For example, blocks of 4 and 3 keys give ends 4 and 7, so the
    // second run holds keys 4 to 6.
    m_runEnds.push_back((m_runEnds.empty() ? 0 : m_runEnds.back()) + qint64(m_block.size()));
    m_block.clear();
    return true;
}

bool DistinctCounter::count(qint64& distinct, QString& error)
{
    distinct = 0;
    if (!m_file) {
        // Sorting a copy leaves the block untouched, so adds may continue after count.
        std::vector<quint64> keys = m_block;
        std::sort(keys.begin(), keys.end());
        distinct = qint64(std::unique(keys.begin(), keys.end()) - keys.begin());
        return true;
    }
    // The keys still in memory become the last run, so the merge sees every key added.
    if (!m_block.empty() && !spill(error))
        return false;
    if (!m_file->flush()) {
        error = QStringLiteral("No es posible escribir un archivo temporal: %1").arg(m_file->errorString());
        return false;
    }
    // Each run is read through its own small window; the smallest head of all runs is next.
    struct Run
    {
        qint64 next;               // next key of the file to read into the window
        qint64 end;                // end of the run in the file
        std::vector<quint64> keys; // the window
        size_t at = 0;
    };
    const size_t runs = m_runEnds.size();
    // One block's budget is shared among the windows, with at least 512 keys each. For example,
    // 2^19 keys over 4 runs gives 131072 keys per window.
    const size_t window = std::max<size_t>(512, s_blockKeys / runs);
    std::vector<Run> all(runs);
    for (size_t i = 0; i < runs; ++i) {
        all[i].next = i == 0 ? 0 : m_runEnds[i - 1];
        all[i].end = m_runEnds[i];
    }
    const auto refill = [&](Run& r) {
        const qint64 n = std::min<qint64>(qint64(window), r.end - r.next);
        r.keys.resize(size_t(n));
        r.at = 0;
        if (n == 0)
            return true;
        const qint64 bytes = n * qint64(sizeof(quint64));
        if (!m_file->seek(r.next * qint64(sizeof(quint64))) ||
            m_file->read(reinterpret_cast<char*>(r.keys.data()), bytes) != bytes) {
            error = QStringLiteral("No es posible leer un archivo temporal: %1").arg(m_file->errorString());
            return false;
        }
        r.next += n;
        return true;
    };
    using Head = std::pair<quint64, size_t>;
    std::priority_queue<Head, std::vector<Head>, std::greater<>> heads;
    for (size_t i = 0; i < runs; ++i) {
        if (!refill(all[i]))
            return false;
        if (!all[i].keys.empty())
            heads.emplace(all[i].keys[0], i);
    }
    bool any = false;
    quint64 last = 0;
    while (!heads.empty()) {
        const auto [key, i] = heads.top();
        heads.pop();
        // Keys leave the heap in ascending order, so equal keys come out together. `any` lets a
        // first key of 0 still count.
        if (!any || key != last)
            ++distinct;
        any = true;
        last = key;
        Run& r = all[i];
        // An exhausted window is refilled; a run that is read out is not pushed back, so the heap
        // empties once every run is done.
        if (++r.at == r.keys.size() && !refill(r))
            return false;
        if (r.at < r.keys.size())
            heads.emplace(r.keys[r.at], i);
    }
    return true;
}

} // namespace marcora::storage::bulk
