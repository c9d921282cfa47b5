/*
 * Hides the rows of a table view whose chosen columns do not contain every typed word, comparing
 * text that is case-folded and stripped of accents. The folded text of each row is built on the
 * first non-empty search and cached in m_texts. Any model change drops that cache through
 * forgetTexts, and the next apply rebuilds it. m_hidden lets an empty field skip the pass that
 * unhides rows when no row is hidden.
 */
#include "listfilter.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QTableView>

namespace marcora::ui {

ListFilter::ListFilter(QTableView* grid, const QList<int>& columns, QWidget* parent)
    : QLineEdit(parent), m_grid(grid), m_columns(columns)
{
    setObjectName(QStringLiteral("txt_Filter"));
    setClearButtonEnabled(true);
    setPlaceholderText(QStringLiteral("Tarjeta, nómina, nombre, apellido o departamento"));
    setToolTip(QStringLiteral("Muestra sólo los empleados que contienen todas las palabras escritas."));
    connect(this, &QLineEdit::textChanged, this, &ListFilter::apply);
    // Any change to the grid's rows makes the folded texts stale; they are made again when needed.
    if (QAbstractItemModel* model = grid->model()) {
        connect(model, &QAbstractItemModel::modelReset, this, &ListFilter::forgetTexts);
        connect(model, &QAbstractItemModel::layoutChanged, this, &ListFilter::forgetTexts);
        connect(model, &QAbstractItemModel::rowsInserted, this, &ListFilter::forgetTexts);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &ListFilter::forgetTexts);
        connect(model, &QAbstractItemModel::dataChanged, this, &ListFilter::forgetTexts);
    }
}

void ListFilter::forgetTexts()
{
    // m_hidden is set to -1 just below, so the next empty search unhides every row instead of
    // trusting the old count.
    m_textsValid = false;
    // A filled-anew grid shows all its rows until the filter is applied again.
    m_hidden = -1;
}

QString ListFilter::folded(const QString& text)
{
    // Decomposed, the accents are marks of their own, which are dropped.
    const QString d = text.normalized(QString::NormalizationForm_D).toCaseFolded();
    QString out;
    out.reserve(d.size());
    // For example "López" decomposes to "Lo", a combining acute accent, and "pez"; dropping the
    // mark leaves "lopez".
    for (const QChar c : d)
        if (c.category() != QChar::Mark_NonSpacing)
            out.append(c);
    return out;
}

void ListFilter::apply()
{
    const QAbstractItemModel* model = m_grid->model();
    const int rows = model ? model->rowCount() : 0;
    // Only spaces separate words, and SkipEmptyParts drops the empty pieces left by repeated
    // spaces, so "lopez  42" gives two words.
    const QStringList words = folded(text()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    int shown = 0;
    int firstShown = -1;
    if (words.isEmpty()) {
        // Every row is shown: only rows hidden before need touching.
        if (m_hidden != 0)
            for (int r = 0; r < rows; ++r)
                m_grid->setRowHidden(r, false);
        m_hidden = 0;
        shown = rows;
        firstShown = rows > 0 ? 0 : -1;
    } else {
        if (!m_textsValid) {
            m_texts.clear();
            m_texts.reserve(rows);
            for (int r = 0; r < rows; ++r) {
                // Each column's folded text ends with a newline, so a typed word cannot match
                // across two columns: "ez4" does not match "lopez" followed by "42".
                QString row;
                for (int c : std::as_const(m_columns))
                    row += folded(model->index(r, c).data().toString()) + QLatin1Char('\n');
                m_texts.append(row);
            }
            m_textsValid = true;
        }
        m_hidden = 0;
        for (int r = 0; r < rows; ++r) {
            // Indexing by row assumes the cache still has one entry per current row, which
            // forgetTexts keeps true by dropping it on every row insertion, removal or reset.
            const QString& row = m_texts[r];
            bool match = true;
            for (const QString& w : words)
                if (!row.contains(w)) {
                    match = false;
                    break;
                }
            m_grid->setRowHidden(r, !match);
            if (match) {
                ++shown;
                if (firstShown < 0)
                    firstShown = r;
            } else {
                ++m_hidden;
            }
        }
    }
    m_shown = shown;
    // With no current row, or a hidden one, the first shown row becomes current at column 0; when
    // nothing is shown the current index is cleared.
    const int current = m_grid->currentIndex().row();
    if (current < 0 || m_grid->isRowHidden(current))
        m_grid->setCurrentIndex(firstShown >= 0 ? model->index(firstShown, 0) : QModelIndex());
    emit filtered(shown);
}

void compactRows(QTableView* grid)
{
    QHeaderView* rows = grid->verticalHeader();
    // The minimum is lowered to 1 so that the section minimum cannot keep rows taller than the
    // font-based default.
    rows->setMinimumSectionSize(1);
    // For example, a font 13 pixels high gives rows 19 pixels high; Fixed keeps rows from resizing
    // to their contents.
    rows->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    rows->setSectionResizeMode(QHeaderView::Fixed);
}

} // namespace marcora::ui
