#include "listfilter.h"

#include <QHeaderView>
#include <QTableWidget>

namespace marcora::ui {

ListFilter::ListFilter(QTableWidget* grid, const QList<int>& columns, QWidget* parent)
    : QLineEdit(parent), m_grid(grid), m_columns(columns)
{
    setObjectName(QStringLiteral("txt_Filter"));
    setClearButtonEnabled(true);
    setPlaceholderText(QStringLiteral("Tarjeta, nómina, nombre, apellido o departamento"));
    setToolTip(QStringLiteral("Muestra sólo los empleados que contienen todas las palabras escritas."));
    connect(this, &QLineEdit::textChanged, this, &ListFilter::apply);
}

QString ListFilter::folded(const QString& text)
{
    // Decomposed, the accents are marks of their own, which are dropped.
    const QString d = text.normalized(QString::NormalizationForm_D).toCaseFolded();
    QString out;
    out.reserve(d.size());
    for (const QChar c : d)
        if (c.category() != QChar::Mark_NonSpacing)
            out.append(c);
    return out;
}

void ListFilter::apply()
{
    const QStringList words = folded(text()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    int shown = 0;
    int firstShown = -1;
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        QString row;
        for (int c : std::as_const(m_columns))
            if (const QTableWidgetItem* item = m_grid->item(r, c))
                row += folded(item->text()) + QLatin1Char('\n');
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
        }
    }
    m_shown = shown;
    const int current = m_grid->currentRow();
    if (current < 0 || m_grid->isRowHidden(current)) {
        if (firstShown >= 0)
            m_grid->setCurrentCell(firstShown, 0);
        else
            m_grid->setCurrentCell(-1, -1);
    }
    emit filtered(shown);
}

void compactRows(QTableWidget* grid)
{
    QHeaderView* rows = grid->verticalHeader();
    rows->setMinimumSectionSize(1);
    rows->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    rows->setSectionResizeMode(QHeaderView::Fixed);
}

} // namespace marcora::ui
