/*
 * Shows one card's day as analysis::DayExplainer explains it again. Each date change reruns the
 * explanation on the current database connection. The result feeds the trace to the DayTimeline,
 * the explanation lines to the read-only text and the comparison lines to a label coloured by
 * whether the stored row matches. renderDocument draws the title, the timeline picture and all the
 * text onto any paged device, so printing and PDF share one layout, while PNG holds only the
 * timeline picture. Every save goes through saveFile. The path comes from the replaceable
 * saveFileDialog hook, or from FileChooser when the hook is unset.
 */
#include "dayexplanationwindow.h"

#include "daytimeline.h"

#include "core/cardnumbers.h"
#include "core/prompter.h"
#include "core/sessionstate.h"
#include "core/timehelpers.h"
#include "core/userfiles.h"
#include "storage/database.h"
#include "storage/engineerror.h"
#include "ui/widgets/filechooser.h"
#include "ui/widgets/keys.h"
#include "ui/widgets/titlelabel.h"

#include <QCloseEvent>
#include <QDateEdit>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSplitter>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace marcora::ui {

namespace {

// `path` is replaced only once `write` has written all of it; any failure is shown and keeps
// what was there.
bool saveFile(core::Prompter& prompter, const QString& path, const std::function<bool(QIODevice&)>& write)
{
    core::OutputFile file(path);
    QString error;
    // The && chain short-circuits: write runs only after create succeeded, and commit only after
    // write returned true, so a write that fails is never committed.
    if (file.create(error) && write(file) && file.commit(error))
        return true;
    // When the failing step left error empty (for instance write returned false without a
    // message), a generic message naming the path is shown instead.
    prompter.error(QStringLiteral("Error: ") +
                   (error.isEmpty()
                        ? QStringLiteral("No se pudo guardar el archivo ") + path + QLatin1Char('.')
                        : error));
    return false;
}

} // namespace

DayExplanationWindow::DayExplanationWindow(core::Prompter& prompter, const QString& card, const QString& name,
                                           const QDate& date, QWidget* parent)
    : QWidget(parent, Qt::Window), m_prompter(prompter), m_card(card), m_name(name)
{
    setObjectName(QStringLiteral("frm_Explain"));
    setWindowTitle(QStringLiteral("Explicación del día"));

    m_heading = new QLabel(this);
    m_heading->setObjectName(QStringLiteral("lbl_Employee"));
    // An invalid date from the caller falls back to today, so the first reload always asks about a
    // real date.
    m_date = new QDateEdit(date.isValid() ? date : QDate::currentDate(), this);
    m_date->setObjectName(QStringLiteral("txt_Date"));
    m_date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    m_date->setCalendarPopup(true);
    auto* previous = new QToolButton(this);
    previous->setObjectName(QStringLiteral("btn_PreviousDay"));
    previous->setArrowType(Qt::LeftArrow);
    previous->setToolTip(QStringLiteral("Día anterior (Alt+Izquierda)"));
    previous->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Left));
    auto* next = new QToolButton(this);
    next->setObjectName(QStringLiteral("btn_NextDay"));
    next->setArrowType(Qt::RightArrow);
    next->setToolTip(QStringLiteral("Día siguiente (Alt+Derecha)"));
    next->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Right));
    // The arrow buttons only move m_date. The dateChanged connection below does the reloading, so
    // arrows, typing and setDate all reload the same way.
    connect(previous, &QToolButton::clicked, this, [this] { m_date->setDate(m_date->date().addDays(-1)); });
    connect(next, &QToolButton::clicked, this, [this] { m_date->setDate(m_date->date().addDays(1)); });
    connect(m_date, &QDateEdit::dateChanged, this, [this] { reload(); });

    m_timeline = new DayTimeline(this);
    m_comparison = new QLabel(this);
    m_comparison->setObjectName(QStringLiteral("lbl_Comparison"));
    m_comparison->setWordWrap(true);
    m_comparison->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("txt_Explanation"));
    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    // Object names are Latin-1 identifiers; captions are UTF-8 so accented text survives.
    auto button = [&](const char* name, const char* text) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    auto* print = button("btn_Print", "&Imprimir...");
    auto* png = button("btn_SavePng", "Guardar P&NG...");
    auto* pdf = button("btn_SavePdf", "Guardar P&DF...");
    auto* close = button("btn_Close", "&Cerrar");
    connect(print, &QPushButton::clicked, this, &DayExplanationWindow::printClicked);
    connect(png, &QPushButton::clicked, this, &DayExplanationWindow::pngClicked);
    connect(pdf, &QPushButton::clicked, this, &DayExplanationWindow::pdfClicked);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    // Ctrl+S keeps the day as a document (PDF); the picture stays on its own button.
    viewerKeys(this, print, pdf);

    auto* top = new QHBoxLayout;
    top->addWidget(m_heading, 1);
    top->addWidget(new QLabel(QStringLiteral("Fecha:"), this));
    top->addWidget(previous);
    top->addWidget(m_date);
    top->addWidget(next);
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(m_timeline);
    split->addWidget(m_text);
    // With stretch 2:3 the timeline gets two fifths of the spare height and the text three fifths.
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(print);
    buttons->addWidget(png);
    buttons->addWidget(pdf);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new TitleLabel(QStringLiteral(" Explicación del día"), this));
    layout->addLayout(top);
    layout->addWidget(split, 1);
    layout->addWidget(m_comparison);
    layout->addLayout(buttons);

    resize(980, 720);
    // Loading here means the window opens already showing the initial date; a load error is
    // reported through the prompter during construction.
    reload();
}

DayExplanationWindow::~DayExplanationWindow() = default;

DayExplanationWindow* DayExplanationWindow::open(core::Prompter& prompter, const QString& card,
                                                 const QString& name, const QDate& date, QWidget* parent)
{
    auto* w = new DayExplanationWindow(prompter, card, name, date, parent);
    // The window owns itself from here, so the returned pointer dangles once the user closes it.
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    return w;
}

void DayExplanationWindow::setDate(const QDate& date)
{
    m_date->setDate(date);
}

void DayExplanationWindow::reload()
{
    const QDate date = m_date->date();
    // Both parts are HTML-escaped because the label renders rich text with <b>.
    m_heading->setText(QStringLiteral("<b>%1</b> %2")
                           .arg(core::FormatCardNumber(m_card, core::session().settings).toHtmlEscaped(),
                                m_name.toHtmlEscaped()));
    QString error;
    QSqlDatabase db = storage::Database::connection(&error);
    const analysis::DayExplainer explainer(core::session().settings);
    // The isOpen check short-circuits, so explain runs only with an open connection. On success
    // explain fills m_explanation.
    m_loaded = db.isOpen() &&
               explainer.explain(db, core::session().CurrentDivisionId, m_card, date, m_explanation, error);
    // On failure every view and m_explanation are reset, so neither the screen nor explanation()
    // keeps the previous day's data, and isLoaded() is false.
    if (!m_loaded) {
        m_explanation = analysis::DayExplanation();
        m_timeline->setTrace(analysis::DayTrace());
        m_text->clear();
        m_comparison->clear();
        m_prompter.error(QStringLiteral("Error: ") + storage::EngineError::describe(error));
        return;
    }
    m_timeline->setTrace(m_explanation.trace);
    m_text->setPlainText(analysis::explanationLines(m_explanation.trace).join(QLatin1Char('\n')));
    const QStringList comparison = m_explanation.comparisonLines();
    m_comparison->setText(comparison.join(QLatin1Char('\n')));
    // Dark green when the stored row agrees with the recomputed result, bold red when it does not.
    m_comparison->setStyleSheet(m_explanation.matches()
                                    ? QStringLiteral("color: #1f5f2a;")
                                    : QStringLiteral("color: #a02020; font-weight: bold;"));
}

QString DayExplanationWindow::suggestedName(const QString& extension) const
{
    // The card goes through toLongLong, so leading zeros drop and a non-numeric card becomes 0.
    // For example, card "00123" with extension "pdf" gives "explicacion-123-<yyyyMMdd>.pdf".
    return QStringLiteral("explicacion-%1-%2.%3")
        .arg(QString::number(m_card.toLongLong()), m_date->date().toString(QStringLiteral("yyyyMMdd")),
             extension);
}

bool DayExplanationWindow::savePng(const QString& path)
{
    // A fixed 1400×380 picture that does not depend on the widget's size on screen. It is filled
    // white before painting over it.
    QImage image(1400, 380, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        m_timeline->paint(p, QRectF(0, 0, image.width(), image.height()));
    }
    // The PNG encoder's result decides whether the file is committed.
    return saveFile(m_prompter, path, [&image](QIODevice& file) { return image.save(&file, "PNG"); });
}

bool DayExplanationWindow::savePdf(const QString& path)
{
    return saveFile(m_prompter, path, [this](QIODevice& file) {
        // The writer draws straight onto the OutputFile device. renderDocument's painter ends
        // before the lambda returns, so the PDF is complete before commit. Success here depends
        // only on create and commit, since the lambda returns true unconditionally.
        QPdfWriter pdf(&file);
        pdf.setTitle(QStringLiteral("Explicación del día"));
        pdf.setCreator(QStringLiteral("Marcora"));
        pdf.setPageSize(QPageSize(QPageSize::Letter));
        pdf.setPageOrientation(QPageLayout::Landscape);
        // At 150 dpi the page is measured in those device units. renderDocument takes every size
        // from device metrics, so its layout follows this resolution.
        pdf.setResolution(150);
        renderDocument(pdf);
        return true;
    });
}

void DayExplanationWindow::renderDocument(QPagedPaintDevice& device)
{
    QPainter p(&device);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect page = p.viewport();
    QFont font = p.font();
    font.setPointSizeF(9);
    p.setFont(font);
    // The metrics are built for the device, so line heights are in its units (printer or PDF
    // pixels), not screen pixels.
    const qreal lh = QFontMetricsF(p.font(), &device).height();
    qreal y = 0;
    QFont bold = font;
    bold.setBold(true);
    bold.setPointSizeF(12);
    p.setFont(bold);
    p.drawText(QRectF(0, y, page.width(), lh * 1.6), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Explicación del día — %1 %2")
                   .arg(core::FormatCardNumber(m_card, core::session().settings), m_name));
    p.setFont(font);
    // The title gets a band 1.6 lines high; y moves two lines to leave a gap below it.
    y += lh * 2;
    // The picture takes the smaller of 45% of the page height and 30% of the page width. For
    // example, on a 1600×1200 viewport that is min(540, 480) = 480.
    const qreal pictureHeight = std::min<qreal>(page.height() * 0.45, page.width() * 0.3);
    m_timeline->paint(p, QRectF(0, y, page.width(), pictureHeight));
    y += pictureHeight + lh;
    QStringList lines = m_explanation.comparisonLines();
    // Text order: comparison lines, one blank line, then the explanation lines.
    lines << QString() << analysis::explanationLines(m_explanation.trace);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(8);
    p.setFont(mono);
    const qreal ml = QFontMetricsF(mono, &device).height();
    for (const QString& line : std::as_const(lines)) {
        // Before each line, a line that would pass the bottom starts a new page at y = 0. Only the
        // first page carries the title and picture.
        if (y + ml > page.height()) {
            device.newPage();
            y = 0;
        }
        // drawText at a point places the baseline there, so the ascent is added to keep the line
        // inside its slot.
        p.drawText(QPointF(0, y + QFontMetricsF(mono, &device).ascent()), line);
        y += ml;
    }
}

void DayExplanationWindow::printClicked()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setDocName(QStringLiteral("Explicación del día"));
    QPrintDialog dialog(&printer, this);
    // Cancelling the print dialog prints nothing.
    if (dialog.exec() != QDialog::Accepted)
        return;
    renderDocument(printer);
}

QString DayExplanationWindow::askSavePath(const QString& title, const QString& filter,
                                          const QString& extension)
{
    const QString kind = QStringLiteral("reportes");
    const QString suggested = suggestedName(extension);
    // Without the hook, FileChooser handles the whole dialog, including the folder and the
    // suggested name.
    if (!saveFileDialog)
        return FileChooser::saveFile(this, title, kind, suggested, {filter});
    // With the hook, the suggestion is placed in the last folder used for "reportes", the filter's
    // extension is applied to the answer, and the answer is remembered as FileChooser would.
    const QString chosen = FileChooser::withExtension(
        saveFileDialog(title, filter, QDir(FileChooser::lastFolder(kind)).filePath(suggested)), filter);
    FileChooser::remember(kind, chosen);
    return chosen;
}

void DayExplanationWindow::pngClicked()
{
    const QString path = askSavePath(QStringLiteral("Guardar la imagen del día"),
                                     QStringLiteral("Imagen PNG (*.png)"), QStringLiteral("png"));
    // An empty path means the user cancelled, so nothing is written.
    if (!path.isEmpty())
        savePng(path);
}

void DayExplanationWindow::pdfClicked()
{
    const QString path = askSavePath(QStringLiteral("Guardar la explicación en PDF"),
                                     QStringLiteral("Documento PDF (*.pdf)"), QStringLiteral("pdf"));
    // As with PNG, an empty path writes nothing.
    if (!path.isEmpty())
        savePdf(path);
}

} // namespace marcora::ui
