#pragma once

#include "reportdocument.h"

#include <QCache>
#include <QFile>
#include <QMutex>
#include <QVector>
#include <atomic>
#include <memory>

namespace marcora::reports {

// The pages and table rows of a report, kept compressed in a file and read back one page at a
// time, so that a report of thousands of pages costs little memory to build, show, print or save.
//
// The data is a sequence of chunks: a type byte, a 32-bit big-endian length and the payload.
//   'P' one page: zlib-compressed (qCompress) QDataStream of the page's items;
//   'R' table rows: a 32-bit row count, then the compressed QDataStream of the rows (QStringList);
//   'E' the end of a prepared-report file (no payload).
// A new report spools its chunks into a temporary file; a prepared-report file (".qrp") is
//   "MARCORA-QRP\n", a QDataStream header (version 2, title, page width and height in points,
//   notice, the table's columns as name and type) and the same chunks, ending with 'E'.
//
// A store may be filled on one thread while another shows, saves or exports its pages (the
// preview opens at the first page while the report is still being built): every access to the
// spool file and the page and row lists goes under one lock.
class PageStore
{
public:
    ~PageStore();

    // A new spool in the temporary folder; nothing, with the reason, when it cannot be made.
    static std::shared_ptr<PageStore> create(QString* error = nullptr);
    // A prepared-report file, read in place: the header goes to `doc` (title, size, notice) and
    // the chain of chunks is checked; each page's content is checked when it is read. Nothing,
    // with the reason, for a file that is not one or whose chain is broken.
    static std::shared_ptr<PageStore> open(const QString& fileName, ReportDocument& doc, QString* error,
                                           const ReportDocument::Progress& progress);
    // Writes `doc` (its store, or its in-memory pages) as a prepared-report file into `out`.
    static bool write(const ReportDocument& doc, QIODevice& out, QString* error,
                      const ReportDocument::Progress& progress);

    int pageCount() const;
    bool complete() const { return m_complete; }
    void setComplete() { m_complete = true; }

    bool appendPage(const ReportPage& page, QString* error = nullptr);
    bool readPage(int index, ReportPage& out) const;
    // The first page found damaged when it was read, or -1; and the message that names it.
    int damagedPage() const { return m_damagedPage; }
    static QString damagedPageText(int index);

    void setColumns(const QList<TableColumn>& columns) { m_columns = columns; }
    const QList<TableColumn>& columns() const { return m_columns; }
    bool appendRecord(const QStringList& row, QString* error = nullptr);
    bool flushRecords(QString* error = nullptr);
    qint64 recordCount() const;
    bool forEachRecord(const std::function<bool(const QStringList&)>& row) const;

    static QByteArray encodePage(const ReportPage& page);
    static bool decodePage(const QByteArray& compressed, ReportPage& out);

private:
    PageStore() = default;
    bool appendChunk(char type, const QByteArray& payload, QString* error);
    bool readChunk(qint64 offset, QByteArray& payload) const;
    bool flushLocked(QString* error);

    mutable QMutex m_lock;

    std::unique_ptr<QFile> m_file;
    qint64 m_dataStart = 0;
    qint64 m_end = 0;
    std::atomic<bool> m_complete{false};
    bool m_readOnly = false;
    QVector<qint64> m_pages;   // offsets of the 'P' chunks
    QVector<qint64> m_records; // offsets of the 'R' chunks
    qint64 m_recordCount = 0;
    QList<QStringList> m_pending;
    QList<TableColumn> m_columns;
    mutable QCache<int, ReportPage> m_cache{12};
    mutable std::atomic<int> m_damagedPage{-1};
};

} // namespace marcora::reports
