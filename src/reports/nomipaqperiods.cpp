#include "nomipaqperiods.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QVariant>

#include <cmath>
#include <cstdio>
#include <functional>
#include <mutex>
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
        static std::once_flag booted;
        std::call_once(booted, [] { PX_boot(); });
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
                error = QStringLiteral("La tabla de NomiPaq ") + m_path + QStringLiteral(" no tiene el campo ") + name;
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
                    vals[i]->type == pxfFmtMemoBLOb || vals[i]->type == pxfBLOb || vals[i]->type == pxfGraphic ||
                    vals[i]->type == pxfOLE || vals[i]->type == pxfBytes)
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

bool NomipaqPeriods::open(const QString& folder, QString& error)
{
    m_employees.clear();
    m_periods.clear();
    m_types.clear();
    const QDir dir(folder);
    QList<int> cols;

    ParadoxTable employees;
    if (!employees.open(dir.filePath(employeesFile()), error) ||
        !employees.fields({QStringLiteral("CodigoEmpleado"), QStringLiteral("IDTipoPeriodo")}, cols, error))
        return false;
    if (!employees.read(cols,
                        [this](const QVariantList& v) {
                            if (v[0].isValid() && v[1].isValid())
                                m_employees.append({v[0].toString().toLower(), whole(v[1])});
                        },
                        error))
        return false;

    ParadoxTable periods;
    if (!periods.open(dir.filePath(periodsFile()), error) ||
        !periods.fields({QStringLiteral("IDTipoPeriodo"), QStringLiteral("NumeroPeriodo"), QStringLiteral("Ejercicio"),
                         QStringLiteral("FechaInicio"), QStringLiteral("FechaFin")},
                        cols, error))
        return false;
    if (!periods.read(cols,
                      [this](const QVariantList& v) {
                          // A period without both dates can contain no day.
                          if (!v[0].isValid() || !v[3].toDate().isValid() || !v[4].toDate().isValid())
                              return;
                          m_periods.append({whole(v[0]), int(whole(v[1])), int(whole(v[2])), v[3].toDate(),
                                            v[4].toDate()});
                      },
                      error))
        return false;

    ParadoxTable types;
    if (!types.open(dir.filePath(typesFile()), error) ||
        !types.fields({QStringLiteral("IDTipoPeriodo"), QStringLiteral("NombreTipoPeriodo")}, cols, error))
        return false;
    return types.read(cols,
                      [this](const QVariantList& v) {
                          if (v[0].isValid())
                              m_types.append({whole(v[0]), v[1].toString()});
                      },
                      error);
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
