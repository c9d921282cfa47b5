#pragma once

#include <QString>
#include <QTemporaryFile>

#include <memory>
#include <vector>

namespace marcora::storage::bulk {

// Counts the distinct values among any number of 64-bit keys in bounded memory: the keys gather
// in a block that, once full, is sorted and written to a temporary file as one sorted run; the
// count merges the runs. A run that fits one block never touches the disk.
class DistinctCounter
{
public:
    DistinctCounter();

    // False when a full block cannot be written out (`error` says why).
    bool add(quint64 key, QString& error)
    {
        m_block.push_back(key);
        ++m_added;
        return m_block.size() < s_blockKeys || spill(error);
    }
    qint64 added() const { return m_added; }
    // The distinct keys among all added so far; false on a file error.
    bool count(qint64& distinct, QString& error);

    // Keys held in memory before a run goes to disk (tests make it small). Returns the old size.
    static size_t setBlockKeys(size_t keys);

private:
    bool spill(QString& error);

    static size_t s_blockKeys;
    std::vector<quint64> m_block;
    std::unique_ptr<QTemporaryFile> m_file;
    std::vector<qint64> m_runEnds; // in keys, end of each run in the file
    qint64 m_added = 0;
};

} // namespace marcora::storage::bulk
