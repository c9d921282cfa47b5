/*
 * Builds the read-only audit trail window and fills its list from catalogs::AuditLog. The
 * constructor lays out the filter box, the list and the before/after panes. It then calls
 * loadNames before refresh, so the user and table combos and the name map m_names are ready before
 * the first query. refresh turns the filters into an AuditLog::Filter, replaces m_rows and the
 * grid, and selects the last row. That selection change drives showSelected, which shows the
 * chosen row's before and after values through m_names; m_rows and the grid rows share the same
 * index.
 */
#include "auditwindow.h"

#include "core/cardnumbers.h"
#include "core/sessionstate.h"
#include "storage/dialect.h"
#include "ui/widgets/datefield.h"
#include "ui/widgets/titlelabel.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

namespace marcora::ui {

namespace {
// Each of these is the first item of its combo. refresh treats a user text equal to kAllUsers as
// no user filter, and table index 0 as no table filter.
const QString kAllUsers = QStringLiteral("(Todos)");
const QString kAllTables = QStringLiteral("(Todas)");
constexpr int kShownColumns = 8; // the before/after texts are shown below, not in the list
// Both are indexes into the list that AuditLog::cells returns. Column 6 is the one stretched in
// the header, and refresh rewrites column 5 with the table's label.
constexpr int kKeyColumn = 6;
constexpr int kTableColumn = 5;
} // namespace

AuditWindow::AuditWindow(core::Prompter& prompter, QWidget* parent) : QWidget(parent), m_prompter(prompter)
{
    setObjectName(QStringLiteral("frm_Bitacora"));
    setWindowTitle(QStringLiteral("Bitácora"));
    setWindowFlag(Qt::Window);
    setAttribute(Qt::WA_DeleteOnClose);

    const QDate today = QDate::currentDate();
    // The default period is the 30 days up to today, so the first refresh, run from the
    // constructor, reads about a month of entries.
    m_from = new DateField(today.addDays(-30), this);
    m_from->setObjectName(QStringLiteral("dtp_Desde"));
    m_to = new DateField(today, this);
    m_to->setObjectName(QStringLiteral("dtp_Hasta"));
    auto* periods = new PeriodButtons(m_from, m_to, this);
    m_user = new QComboBox(this);
    m_user->setObjectName(QStringLiteral("cmb_Usuario"));
    // Editable, so a user name can be typed as well as chosen from the names loadNames found.
    m_user->setEditable(true);
    m_table = new QComboBox(this);
    m_table->setObjectName(QStringLiteral("cmb_Tabla"));
    m_card = new QLineEdit(this);
    m_card->setObjectName(QStringLiteral("txt_Tarjeta"));
    // Only digits are accepted, at most 15 of them; an empty field means every card.
    m_card->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,15}")), m_card));
    m_card->setPlaceholderText(QStringLiteral("Todas"));
    auto* search = new QPushButton(QStringLiteral("&Buscar"), this);
    search->setObjectName(QStringLiteral("btn_Buscar"));
    search->setDefault(true);
    connect(search, &QPushButton::clicked, this, &AuditWindow::refresh);
    connect(m_card, &QLineEdit::returnPressed, this, &AuditWindow::refresh);

    auto* filters = new QGroupBox(QStringLiteral("Filtros"), this);
    auto* fl = new QGridLayout(filters);
    auto label = [&](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, filters);
        l->setBuddy(buddy);
        return l;
    };
    fl->addWidget(label(QStringLiteral("&Desde:"), m_from), 0, 0);
    fl->addWidget(m_from, 0, 1);
    fl->addWidget(label(QStringLiteral("&Hasta:"), m_to), 0, 2);
    fl->addWidget(m_to, 0, 3);
    fl->addWidget(label(QStringLiteral("&Tarjeta:"), m_card), 0, 4);
    fl->addWidget(m_card, 0, 5);
    fl->addWidget(label(QStringLiteral("&Usuario:"), m_user), 1, 0);
    fl->addWidget(m_user, 1, 1);
    fl->addWidget(label(QStringLiteral("T&abla:"), m_table), 1, 2);
    fl->addWidget(m_table, 1, 3);
    fl->addWidget(search, 1, 5);
    fl->addWidget(periods, 2, 1, 1, 5);
    // A period button sets both dates and runs refresh at once, so there is no need to press
    // Buscar.
    connect(periods, &PeriodButtons::periodChosen, this, &AuditWindow::refresh);
    fl->setColumnStretch(1, 1);
    fl->setColumnStretch(3, 1);
    fl->setColumnStretch(5, 1);

    // mid(0, 8) keeps at most the first eight headers, and the grid gets exactly as many columns
    // as that yields.
    const QStringList headers = catalogs::AuditLog::headers().mid(0, kShownColumns);
    m_grid = new QTableWidget(0, int(headers.size()), this);
    m_grid->setObjectName(QStringLiteral("grd_Bitacora"));
    m_grid->setHorizontalHeaderLabels(headers);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    // The key is the one long text of the list; the card and the short columns keep their width.
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_grid->horizontalHeader()->setSectionResizeMode(kKeyColumn, QHeaderView::Stretch);
    m_grid->setWordWrap(false);
    // Selecting a row, by a click or by refresh's selectRow, is what fills the before/after panes.
    connect(m_grid, &QTableWidget::itemSelectionChanged, this, &AuditWindow::showSelected);

    m_before = new QPlainTextEdit(this);
    m_before->setObjectName(QStringLiteral("txt_Antes"));
    m_after = new QPlainTextEdit(this);
    m_after->setObjectName(QStringLiteral("txt_Despues"));
    auto* values = new QWidget(this);
    auto* vl = new QGridLayout(values);
    vl->setContentsMargins(0, 0, 0, 0);
    vl->addWidget(new QLabel(QStringLiteral("Antes:"), values), 0, 0);
    vl->addWidget(new QLabel(QStringLiteral("Después:"), values), 0, 1);
    for (QPlainTextEdit* t : {m_before, m_after}) {
        t->setReadOnly(true);
        t->setLineWrapMode(QPlainTextEdit::NoWrap);
    }
    vl->addWidget(m_before, 1, 0);
    vl->addWidget(m_after, 1, 1);

    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(m_grid);
    split->addWidget(values);
    // The list gets three parts of the height and the value panes two.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);

    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("lbl_Cuenta"));
    auto* close = new QPushButton(QStringLiteral("&Cerrar"), this);
    close->setObjectName(QStringLiteral("btn_Close"));
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_count, 1);
    bottom->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new TitleLabel(QStringLiteral(" Bitácora"), this));
    layout->addWidget(filters);
    layout->addWidget(split, 1);
    layout->addLayout(bottom);

    resize(900, 600);

    // loadNames must run first: refresh selects a row, that calls showSelected, and showSelected
    // reads m_names.
    loadNames();
    refresh();
}

AuditWindow::~AuditWindow() = default;

void AuditWindow::loadNames()
{
    QStringList users, tables;
    // A temporary AuditLog fills the user and table names. Each table item shows tableLabel's text
    // and keeps the raw table name as its data, for the filter.
    catalogs::AuditLog(m_prompter).names(users, tables);
    m_user->clear();
    m_user->addItem(kAllUsers);
    m_user->addItems(users);
    m_table->clear();
    m_table->addItem(kAllTables);
    for (const QString& t : std::as_const(tables))
        m_table->addItem(catalogs::AuditLog::tableLabel(t), t);
    catalogs::AuditLog::readNames(m_names);
}

int AuditWindow::rowCount() const
{
    return m_grid->rowCount();
}

bool AuditWindow::refresh()
{
    catalogs::AuditLog::Filter f;
    f.from = m_from->date();
    f.to = m_to->date();
    // Equal dates pass; only an end date before the start is refused. In that case focus goes to
    // the end date and the list stays as it was.
    if (f.to < f.from) {
        m_prompter.warning(QStringLiteral("Error: La fecha final es anterior a la inicial."));
        m_to->setFocus();
        return false;
    }
    const QString user = m_user->currentText().trimmed();
    // Any other text, typed or chosen, becomes the user filter.
    if (user != kAllUsers)
        f.user = user;
    // Index 0 is kAllTables; the other items hold the raw table name as their data.
    if (m_table->currentIndex() > 0)
        f.table = m_table->currentData().toString();
    if (!m_card->text().trimmed().isEmpty())
        f.card = core::cardKey(m_card->text().trimmed());
    QList<catalogs::AuditLog::Row> rows;
    // When the query fails, the old m_rows and grid stay untouched and false goes back to the
    // caller.
    if (!catalogs::AuditLog(m_prompter).list(f, rows))
        return false;
    m_rows = rows;
    // Clearing and then resizing rebuilds the grid so that grid row r always matches m_rows[r],
    // which showSelected relies on.
    m_grid->clearContents();
    m_grid->setRowCount(int(m_rows.size()));
    for (int r = 0; r < m_rows.size(); ++r) {
        QStringList cells = catalogs::AuditLog::cells(m_rows.at(r), core::session().settings);
        // The table cell shows the same label as the table combo instead of the raw name.
        cells[kTableColumn] = catalogs::AuditLog::tableLabel(m_rows.at(r).tableName);
        for (int c = 0; c < kShownColumns; ++c)
            m_grid->setItem(r, c, new QTableWidgetItem(cells.at(c)));
    }
    m_grid->resizeColumnsToContents();
    // One row gives "1 entrada"; zero or twelve rows give "0 entradas" or "12 entradas".
    m_count->setText(m_rows.size() == 1 ? QStringLiteral("1 entrada")
                                        : QStringLiteral("%1 entradas").arg(m_rows.size()));
    // The newest entry is usually the one looked for.
    if (!m_rows.isEmpty())
        m_grid->selectRow(int(m_rows.size()) - 1);
    else
        showSelected();
    return true;
}

void AuditWindow::showSelected()
{
    const int r = m_grid->currentRow();
    // currentRow can still point at a row while nothing is selected, so both the index range and a
    // non-empty selection are required. With an empty list neither holds, and both panes are
    // cleared.
    const bool any = r >= 0 && r < m_rows.size() && !m_grid->selectedItems().isEmpty();
    const QString table = any ? m_rows.at(r).tableName : QString();
    // readable turns each stored value into text, using the row's table name and the m_names that
    // loadNames read.
    m_before->setPlainText(any ? catalogs::AuditLog::readable(table, m_rows.at(r).valBefore, m_names)
                               : QString());
    m_after->setPlainText(any ? catalogs::AuditLog::readable(table, m_rows.at(r).valAfter, m_names)
                              : QString());
}

} // namespace marcora::ui
