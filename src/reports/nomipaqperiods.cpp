#include "nomipaqperiods.h"

#include "storage/paradoxheader.h"

#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QVariant>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
// pxlib's header declares no C linkage of its own.
extern "C" {
#include <paradox.h>
}

namespace marcora::reports {

namespace {

// Paradox dates count days from 1 January of year 1; pxlib converts through serial day numbers.
constexpr long kSdnOffset = 1721425;

QDate fromSdn(long sdn)
{
    int y = 0, m = 0, d = 0;
    PX_SdnToGregorian(sdn, &y, &m, &d);
    return QDate(y, m, d);
}

void collectError(pxdoc_t*, int, const char* msg, void* data)
{
    auto* text = static_cast<QString*>(data);
    if (text->isEmpty())
        *text = QString::fromLocal8Bit(msg).trimmed();
}

// One table opened read-only, its rows handed out as values by field name (case-insensitive).
class ParadoxTable
{
public:
    ~ParadoxTable()
    {
        if (m_doc) {
            PX_close(m_doc);
            PX_delete(m_doc);
        }
        if (m_fp)
            std::fclose(m_fp);
    }

    bool open(const QString& path, QString& error)
    {
        // The file is opened here, read-only, so that nothing can ever be written into NomiPaq's tables.
        m_fp = std::fopen(QFile::encodeName(path).constData(), "rb");
        if (!m_fp) {
            error = QStringLiteral("No es posible abrir la tabla de NomiPaq ") + path;
            return false;
        }
        m_doc = PX_new3(collectError, nullptr, nullptr, nullptr, &m_error);
        if (!m_doc || PX_open_fp(m_doc, m_fp) < 0) {
            error = QStringLiteral("No es posible leer la tabla de NomiPaq ") + path +
                    (m_error.isEmpty() ? QString() : QStringLiteral(": ") + m_error);
            return false;
        }
        m_utf8 = PX_set_targetencoding(m_doc, "UTF-8") == 0;
        m_error.clear(); // a build without recoding refuses the encoding; the texts are then Latin-1
        const int n = PX_get_num_fields(m_doc);
        for (int i = 0; i < n; ++i) {
            const pxfield_t* f = PX_get_field(m_doc, i);
            if (f && f->px_fname)
                m_fields.insert(QString::fromLatin1(f->px_fname).toLower(), i);
        }
        m_path = path;
        return true;
    }

    // The index of each named field; false with the missing one named.
    bool fields(const QStringList& names, QList<int>& out, QString& error) const
    {
        out.clear();
        for (const QString& name : names) {
            const int i = m_fields.value(name.toLower(), -1);
            if (i < 0) {
                error = QStringLiteral("La tabla de NomiPaq ") + m_path +
                        QStringLiteral(" no tiene el campo ") + name;
                return false;
            }
            out.append(i);
        }
        return true;
    }

    // Calls `row` with the values of the given fields for every record; null values are invalid variants.
    bool read(const QList<int>& columns, const std::function<void(const QVariantList&)>& row, QString& error)
    {
        const int count = PX_get_num_records(m_doc);
        const int nfields = PX_get_num_fields(m_doc);
        for (int r = 0; r < count; ++r) {
            pxval_t** vals = PX_retrieve_record(m_doc, r);
            if (!vals) {
                error = QStringLiteral("No es posible leer el registro ") + QString::number(r + 1) +
                        QStringLiteral(" de la tabla de NomiPaq ") + m_path +
                        (m_error.isEmpty() ? QString() : QStringLiteral(": ") + m_error);
                return false;
            }
            QVariantList values;
            for (int c : columns)
                values.append(value(vals[c]));
            for (int i = 0; i < nfields; ++i) {
                if (vals[i]->type == pxfAlpha || vals[i]->type == pxfBCD || vals[i]->type == pxfMemoBLOb ||
                    vals[i]->type == pxfFmtMemoBLOb || vals[i]->type == pxfBLOb ||
                    vals[i]->type == pxfGraphic || vals[i]->type == pxfOLE || vals[i]->type == pxfBytes)
                    if (vals[i]->value.str.val)
                        m_doc->free(m_doc, vals[i]->value.str.val);
                FREE_PXVAL(m_doc, vals[i]);
            }
            m_doc->free(m_doc, vals);
            row(values);
        }
        return true;
    }

private:
    QVariant value(const pxval_t* v) const
    {
        if (!v || v->isnull)
            return QVariant();
        switch (v->type) {
        case pxfAlpha:
            return m_utf8 ? QString::fromUtf8(v->value.str.val) : QString::fromLatin1(v->value.str.val);
        case pxfBCD:
            return QString::fromLatin1(v->value.str.val).trimmed().toDouble();
        case pxfShort:
        case pxfLong:
        case pxfAutoInc:
        case pxfLogical:
            return qint64(v->value.lval);
        case pxfNumber:
        case pxfCurrency:
            return v->value.dval;
        case pxfDate:
            return fromSdn(v->value.lval + kSdnOffset);
        case pxfTimestamp:
            // Milliseconds since the same origin as dates.
            return fromSdn(long(std::floor(v->value.dval / 86400000.0)) + kSdnOffset);
        default:
            return QVariant();
        }
    }

    FILE* m_fp = nullptr;
    pxdoc_t* m_doc = nullptr;
    QString m_error;
    QString m_path;
    bool m_utf8 = false;
    QHash<QString, int> m_fields;
};

qint64 whole(const QVariant& v)
{
    return v.typeId() == QMetaType::Double ? qint64(std::llround(v.toDouble())) : v.toLongLong();
}

} // namespace

// Reads the tables inside the child process and hands the rows back through a pipe.
class NomipaqReader
{
public:
    // Frames on the pipe: one tag byte, a 32-bit length, the payload.
    static constexpr char kFile = 'F';  // now reading this table (UTF-8 path)
    static constexpr char kError = 'E'; // the read failed (UTF-8 message)
    static constexpr char kData = 'D';  // the rows (QDataStream)

    static void send(int fd, char tag, const QByteArray& payload)
    {
        QByteArray frame;
        frame.append(tag);
        const quint32 n = quint32(payload.size());
        frame.append(reinterpret_cast<const char*>(&n), sizeof n);
        frame.append(payload);
        const char* p = frame.constData();
        qsizetype left = frame.size();
        while (left > 0) {
            const ssize_t w = ::write(fd, p, size_t(left));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                return;
            p += w;
            left -= w;
        }
    }

    // Runs in the child: reads the three tables, or reports the first failure.
    static int child(const QStringList& paths, int fd)
    {
        PX_boot();
        NomipaqPeriods out;
        QString error;
        QList<int> cols;
        auto fail = [&] {
            send(fd, kError, error.toUtf8());
            return 1;
        };

        send(fd, kFile, paths[0].toUtf8());
        ParadoxTable employees;
        if (!employees.open(paths[0], error) ||
            !employees.fields({QStringLiteral("CodigoEmpleado"), QStringLiteral("IDTipoPeriodo")}, cols,
                              error) ||
            !employees.read(
                cols,
                [&out](const QVariantList& v) {
                    if (v[0].isValid() && v[1].isValid())
                        out.m_employees.append({v[0].toString().toLower(), whole(v[1])});
                },
                error))
            return fail();

        send(fd, kFile, paths[1].toUtf8());
        ParadoxTable periods;
        if (!periods.open(paths[1], error) ||
            !periods.fields({QStringLiteral("IDTipoPeriodo"), QStringLiteral("NumeroPeriodo"),
                             QStringLiteral("Ejercicio"), QStringLiteral("FechaInicio"),
                             QStringLiteral("FechaFin")},
                            cols, error) ||
            !periods.read(
                cols,
                [&out](const QVariantList& v) {
                    // A period without both dates can contain no day.
                    if (!v[0].isValid() || !v[3].toDate().isValid() || !v[4].toDate().isValid())
                        return;
                    out.m_periods.append(
                        {whole(v[0]), int(whole(v[1])), int(whole(v[2])), v[3].toDate(), v[4].toDate()});
                },
                error))
            return fail();

        send(fd, kFile, paths[2].toUtf8());
        ParadoxTable types;
        if (!types.open(paths[2], error) ||
            !types.fields({QStringLiteral("IDTipoPeriodo"), QStringLiteral("NombreTipoPeriodo")}, cols,
                          error) ||
            !types.read(
                cols,
                [&out](const QVariantList& v) {
                    if (v[0].isValid())
                        out.m_types.append({whole(v[0]), v[1].toString()});
                },
                error))
            return fail();

        QByteArray data;
        QDataStream ds(&data, QIODevice::WriteOnly);
        ds << quint32(out.m_employees.size());
        for (const auto& e : out.m_employees)
            ds << e.code << e.type;
        ds << quint32(out.m_periods.size());
        for (const auto& p : out.m_periods)
            ds << p.type << qint32(p.number) << qint32(p.year) << p.from << p.to;
        ds << quint32(out.m_types.size());
        for (const auto& t : out.m_types)
            ds << t.type << t.name;
        send(fd, kData, data);
        return 0;
    }

    static bool decode(const QByteArray& data, NomipaqPeriods& out)
    {
        QDataStream ds(data);
        quint32 n = 0;
        ds >> n;
        for (quint32 i = 0; i < n && ds.status() == QDataStream::Ok; ++i) {
            NomipaqPeriods::Employee e;
            ds >> e.code >> e.type;
            out.m_employees.append(e);
        }
        ds >> n;
        for (quint32 i = 0; i < n && ds.status() == QDataStream::Ok; ++i) {
            NomipaqPeriods::Period p;
            qint32 number = 0, year = 0;
            ds >> p.type >> number >> year >> p.from >> p.to;
            p.number = number;
            p.year = year;
            out.m_periods.append(p);
        }
        ds >> n;
        for (quint32 i = 0; i < n && ds.status() == QDataStream::Ok; ++i) {
            NomipaqPeriods::Type t;
            ds >> t.type >> t.name;
            out.m_types.append(t);
        }
        return ds.status() == QDataStream::Ok;
    }
};

bool NomipaqPeriods::open(const QString& folder, QString& error, const std::function<bool()>& stop,
                          int timeLimitMs)
{
    m_employees.clear();
    m_periods.clear();
    m_types.clear();
    m_stopped = false;
    error.clear();
    const QDir dir(folder);
    QStringList paths;
    for (const QString& name : {employeesFile(), periodsFile(), typesFile()}) {
        const QString path = storage::ParadoxHeader::locate(dir, name);
        if (path.isEmpty()) {
            error = QStringLiteral("No se encuentra la tabla de NomiPaq ") + dir.filePath(name) +
                    QStringLiteral(".");
            return false;
        }
        storage::ParadoxHeader header;
        if (!storage::ParadoxHeader::read(path, header, error))
            return false;
        paths << path;
    }

    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        error = QStringLiteral("No es posible leer las tablas de NomiPaq: ") +
                QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        error = QStringLiteral("No es posible leer las tablas de NomiPaq: ") +
                QString::fromLocal8Bit(std::strerror(errno));
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    if (pid == 0) {
        ::close(fds[0]);
        // The library talks on stderr about what it finds; its errors come back through the pipe.
        const int devnull = ::open("/dev/null", O_WRONLY);
        if (devnull >= 0)
            ::dup2(devnull, STDERR_FILENO);
        // A read that spins is stopped by the parent's clock; this is the backstop should the parent die.
        const rlim_t seconds = rlim_t(timeLimitMs / 1000 + 5);
        const struct rlimit cpu
        {
            seconds, seconds
        };
        ::setrlimit(RLIMIT_CPU, &cpu);
        ::_exit(NomipaqReader::child(paths, fds[1]));
    }
    ::close(fds[1]);

    QByteArray received;
    QElapsedTimer clock;
    clock.start();
    bool timedOut = false;
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        const int r = ::poll(&p, 1, 50);
        if (r > 0) {
            char buf[65536];
            const ssize_t n = ::read(fds[0], buf, sizeof buf);
            if (n > 0)
                received.append(buf, n);
            else if (n == 0 || errno != EINTR)
                break;
        } else if (r < 0 && errno != EINTR) {
            break;
        }
        if (stop && stop()) {
            m_stopped = true;
            break;
        }
        if (clock.elapsed() > timeLimitMs) {
            timedOut = true;
            break;
        }
    }
    ::close(fds[0]);
    if (m_stopped || timedOut)
        ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }

    // The frames received, in order; the last file named is the one being read.
    QString current = paths[0];
    QString childError;
    QByteArray data;
    bool haveData = false;
    for (qsizetype at = 0; at + 5 <= received.size();) {
        const char tag = received.at(at);
        quint32 n = 0;
        std::memcpy(&n, received.constData() + at + 1, sizeof n);
        if (at + 5 + qsizetype(n) > received.size())
            break;
        const QByteArray payload = received.mid(at + 5, n);
        at += 5 + qsizetype(n);
        if (tag == NomipaqReader::kFile)
            current = QString::fromUtf8(payload);
        else if (tag == NomipaqReader::kError)
            childError = QString::fromUtf8(payload);
        else if (tag == NomipaqReader::kData) {
            data = payload;
            haveData = true;
        }
    }
    if (m_stopped)
        return false;
    if (timedOut) {
        error = QStringLiteral("La lectura de la tabla de NomiPaq ") + current +
                QStringLiteral(" no terminó en %1 segundos; la tabla puede estar dañada.")
                    .arg(timeLimitMs / 1000.0);
        return false;
    }
    if (!childError.isEmpty()) {
        error = childError;
        return false;
    }
    if (!haveData || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || !NomipaqReader::decode(data, *this)) {
        m_employees.clear();
        m_periods.clear();
        m_types.clear();
        error = QStringLiteral("La lectura de la tabla de NomiPaq ") + current +
                QStringLiteral(" terminó de forma anormal; la tabla puede estar dañada.");
        return false;
    }
    return true;
}

std::optional<PayrollPeriod> NomipaqPeriods::find(const QString& payrollNumber, const QDate& day) const
{
    const QString code = payrollNumber.toLower();
    // The rows of the join in table order: employee, then period, then period type.
    for (const Employee& e : m_employees) {
        if (e.code != code)
            continue;
        for (const Period& p : m_periods) {
            if (p.type != e.type || p.from > day || p.to < day)
                continue;
            for (const Type& t : m_types)
                if (t.type == e.type)
                    return PayrollPeriod{t.name, p.number, p.year};
        }
    }
    return std::nullopt;
}

} // namespace marcora::reports
