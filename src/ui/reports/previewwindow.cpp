#include "previewwindow.h"

#include "core/prompter.h"
#include "reports/reportexport.h"
#include "reports/reportpainter.h"
#include "ui/main/waitwindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QPointer>
#include <QProgressDialog>
#include <QShortcut>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMap>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace marcora::ui {

namespace {

QToolButton* tool(QWidget* parent, const char* name, QStyle::StandardPixmap icon, const QString& text,
                  const QString& hint)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setIcon(parent->style()->standardIcon(icon));
    b->setText(text);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    return b;
}

} // namespace

PreviewWindow::PreviewWindow(const reports::ReportDocument& doc, core::Prompter& prompter, QWidget* parent)
    : QWidget(parent, Qt::Window), m_doc(doc), m_prompter(prompter)
{
    setObjectName(QStringLiteral("rep_Preview"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Generando el reporte, por favor espere..."));

    auto* bar = new QHBoxLayout;
    bar->setSpacing(4);
    auto* lblPage = new QLabel(QStringLiteral("Pá&gina"), this);
    spn_Page = new QSpinBox(this);
    spn_Page->setObjectName(QStringLiteral("spn_Page"));
    spn_Page->setToolTip(QStringLiteral("Ir a la página especificada"));
    lblPage->setBuddy(spn_Page);
    btn_First = tool(this, "btn_First", QStyle::SP_MediaSkipBackward, QString(), QStringLiteral("Ir a la primer página"));
    btn_Prior = tool(this, "btn_Prior", QStyle::SP_MediaSeekBackward, QString(), QStringLiteral("Ir a la página anterior"));
    btn_Next = tool(this, "btn_Next", QStyle::SP_MediaSeekForward, QString(), QStringLiteral("Ir a la siguiente página"));
    btn_Last = tool(this, "btn_Last", QStyle::SP_MediaSkipForward, QString(), QStringLiteral("Ir a la última página"));
    auto* lblZoom = new QLabel(QStringLiteral("&Zoom"), this);
    spn_Zoom = new QSpinBox(this);
    spn_Zoom->setObjectName(QStringLiteral("spn_Zoom"));
    spn_Zoom->setToolTip(QStringLiteral("porcentaje de acercamiento"));
    spn_Zoom->setRange(10, 300);
    spn_Zoom->setSingleStep(10);
    spn_Zoom->setValue(100);
    lblZoom->setBuddy(spn_Zoom);
    btn_Width = tool(this, "btn_Width", QStyle::SP_ToolBarHorizontalExtensionButton, QStringLiteral("Ancho"),
                     QStringLiteral("Ver ancho de página"));
    btn_Full = tool(this, "btn_Full", QStyle::SP_FileDialogContentsView, QStringLiteral("100%"),
                    QStringLiteral("Ver al 100% de acercamiento"));
    btn_Whole = tool(this, "btn_Whole", QStyle::SP_FileDialogDetailedView, QStringLiteral("Página"),
                     QStringLiteral("Ver toda la página"));
    for (QToolButton* b : {btn_Width, btn_Full, btn_Whole}) {
        b->setCheckable(true);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    }
    btn_Print = tool(this, "btn_Print", QStyle::SP_DialogYesButton, QStringLiteral("Imprimir"), QStringLiteral("Imprimir"));
    btn_Load = tool(this, "btn_Load", QStyle::SP_DialogOpenButton, QString(), QStringLiteral("Leer un reporte en disco"));
    btn_Save = tool(this, "btn_Save", QStyle::SP_DialogSaveButton, QString(), QStringLiteral("Guardar el reporte actual"));
    btn_Print->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btn_Cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    btn_Cancel->setObjectName(QStringLiteral("btn_Cancel"));
    btn_Cancel->setToolTip(QStringLiteral("Detener la generación del reporte"));
    btn_Cancel->hide();
    btn_Close = new QPushButton(QStringLiteral("&Cerrar"), this);
    btn_Close->setObjectName(QStringLiteral("btn_Close"));
    btn_Close->setToolTip(QStringLiteral("Cerrar la ventana de impresión"));
    bar->addWidget(lblPage);
    bar->addWidget(spn_Page);
    for (QToolButton* b : {btn_First, btn_Prior, btn_Next, btn_Last})
        bar->addWidget(b);
    bar->addSpacing(12);
    bar->addWidget(lblZoom);
    bar->addWidget(spn_Zoom);
    for (QToolButton* b : {btn_Width, btn_Full, btn_Whole})
        bar->addWidget(b);
    bar->addSpacing(12);
    bar->addWidget(btn_Print);
    bar->addWidget(btn_Load);
    bar->addWidget(btn_Save);
    bar->addStretch(1);
    bar->addWidget(btn_Cancel);
    bar->addWidget(btn_Close);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("pnl_View"));
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_view = new QLabel;
    m_view->setObjectName(QStringLiteral("img_Page"));
    m_scroll->setWidget(m_view);

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    lay->addLayout(bar);
    lay->addWidget(m_scroll, 1);

    auto go = [this](int page) {
        QApplication::processEvents();
        showPage(page);
    };
    connect(btn_First, &QToolButton::clicked, this, [go] { go(1); });
    connect(btn_Prior, &QToolButton::clicked, this, [this, go] { go(m_page > 1 ? m_page - 1 : 1); });
    connect(btn_Next, &QToolButton::clicked, this,
            [this, go] { go(m_page < m_doc.pageCount() ? m_page + 1 : m_page); });
    connect(btn_Last, &QToolButton::clicked, this, [this, go] { go(m_doc.pageCount()); });
    connect(spn_Page, &QSpinBox::valueChanged, this, [this](int v) {
        if (v != m_page)
            showPage(v);
    });
    connect(spn_Zoom, &QSpinBox::valueChanged, this, [this](int v) {
        if (v == m_zoom)
            return;
        m_fit = 0;
        btn_Width->setChecked(false);
        btn_Full->setChecked(false);
        btn_Whole->setChecked(false);
        setZoom(v);
    });
    connect(btn_Width, &QToolButton::clicked, this, [this] {
        m_fit = 1;
        btn_Full->setChecked(false);
        btn_Whole->setChecked(false);
        btn_Width->setChecked(true);
        fitWidth();
    });
    connect(btn_Full, &QToolButton::clicked, this, [this] {
        m_fit = 0;
        btn_Width->setChecked(false);
        btn_Whole->setChecked(false);
        btn_Full->setChecked(true);
        setZoom(100);
    });
    connect(btn_Whole, &QToolButton::clicked, this, [this] {
        m_fit = 2;
        btn_Width->setChecked(false);
        btn_Full->setChecked(false);
        btn_Whole->setChecked(true);
        fitPage();
    });
    connect(btn_Print, &QToolButton::clicked, this, &PreviewWindow::btn_PrintClick);
    connect(btn_Save, &QToolButton::clicked, this, &PreviewWindow::btn_SaveClick);
    connect(btn_Load, &QToolButton::clicked, this, &PreviewWindow::btn_LoadClick);
    connect(btn_Close, &QPushButton::clicked, this, &QWidget::close);
    connect(btn_Cancel, &QPushButton::clicked, this, [this] { m_cancel = true; });
    // Keyboard paging.
    auto key = [this](QKeySequence k, auto f) { connect(new QShortcut(k, this), &QShortcut::activated, this, f); };
    key(QKeySequence(Qt::Key_PageDown), [this] { showPage(m_page + 1); });
    key(QKeySequence(Qt::Key_PageUp), [this] { showPage(m_page - 1); });
    key(QKeySequence(Qt::CTRL | Qt::Key_Home), [this] { showPage(1); });
    key(QKeySequence(Qt::CTRL | Qt::Key_End), [this] { showPage(m_doc.pageCount()); });

    resize(980, 720);
    spn_Page->setRange(1, qMax(1, m_doc.pageCount()));
    spn_Page->setValue(1);
    updateCaption();
    render();
    CloseWaitWindow();
}

void PreviewWindow::updateCaption()
{
    const int n = m_doc.pageCount();
    QString c = m_doc.title;
    if (!m_doc.notice.isEmpty())
        c += QStringLiteral(" - ") + m_doc.notice;
    if (n > 1)
        c += QStringLiteral(" - ") + QString::number(n) + QStringLiteral(" páginas");
    c += m_loading ? QStringLiteral(" (Cargando...)") : QStringLiteral(" (Listo)");
    setWindowTitle(c);
    spn_Page->setMaximum(qMax(1, n));
    spn_Page->setEnabled(n > 1);
}

void PreviewWindow::setLoading(bool loading)
{
    m_loading = loading;
    btn_Cancel->setVisible(loading);
    btn_Print->setEnabled(!loading);
    btn_Save->setEnabled(!loading);
    btn_Load->setEnabled(!loading);
    updateCaption();
    if (!loading)
        emit loadingFinished();
}

void PreviewWindow::pagesAvailable()
{
    const int n = m_doc.pageCount();
    if (n == m_shownCount)
        return;
    const bool first = m_shownCount <= 0;
    m_shownCount = n;
    updateCaption();
    if (first && n > 0)
        render();
}

void PreviewWindow::closeEvent(QCloseEvent* e)
{
    // The build still runs below this window: ask it to stop; whoever started it closes the
    // window once it has.
    if (m_loading) {
        m_cancel = true;
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}

PreviewWindow* PreviewWindow::build(
    const std::function<std::optional<reports::ReportDocument>(const PageHook&)>& generate, core::Prompter& prompter,
    QWidget* parent, const std::function<void(PreviewWindow*)>& opened)
{
    QPointer<PreviewWindow> preview;
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    const PageHook hook = [&](const reports::ReportDocument& doc) {
        if (!preview) {
            preview = new PreviewWindow(doc, prompter, parent);
            preview->setLoading(true);
            preview->showMaximized();
            QApplication::restoreOverrideCursor();
            if (opened)
                opened(preview);
            QApplication::processEvents();
            sinceEvents.restart();
        } else if (sinceEvents.elapsed() > 50) {
            // Enough of the user's clicks and paints get through to page, zoom and cancel.
            preview->pagesAvailable();
            QApplication::processEvents();
            sinceEvents.restart();
        }
        return preview && !preview->cancelRequested();
    };
    const std::optional<reports::ReportDocument> doc = generate(hook);
    if (!preview) {
        if (!doc)
            return nullptr;
        preview = new PreviewWindow(*doc, prompter, parent);
        preview->showMaximized();
        if (opened)
            opened(preview);
        return preview;
    }
    preview->setLoading(false);
    if (!doc || preview->cancelRequested()) {
        preview->close();
        return nullptr;
    }
    preview->m_doc = *doc;
    preview->pagesAvailable();
    preview->updateCaption();
    return preview;
}

void PreviewWindow::render()
{
    if (m_doc.pageCount() == 0) {
        m_view->clear();
        return;
    }
    const QImage img = reports::ReportPainter::renderPage(m_doc, m_page - 1, m_zoom);
    m_view->setPixmap(QPixmap::fromImage(img));
    m_view->resize(img.size());
}

void PreviewWindow::showPage(int page)
{
    page = qBound(1, page, qMax(1, m_doc.pageCount()));
    m_page = page;
    if (spn_Page->value() != page) {
        const QSignalBlocker b(spn_Page);
        spn_Page->setValue(page);
    }
    render();
}

void PreviewWindow::setZoom(int percent)
{
    m_zoom = qBound(10, percent, 300);
    if (spn_Zoom->value() != m_zoom) {
        const QSignalBlocker b(spn_Zoom);
        spn_Zoom->setValue(m_zoom);
    }
    render();
}

void PreviewWindow::fitWidth()
{
    const qreal avail = m_scroll->viewport()->width() - 4;
    setZoom(int(avail * 100.0 / (m_doc.pageSize.width() * 96.0 / 72.0)));
}

void PreviewWindow::fitPage()
{
    const qreal w = m_scroll->viewport()->width() - 4;
    const qreal h = m_scroll->viewport()->height() - 4;
    const qreal zw = w * 100.0 / (m_doc.pageSize.width() * 96.0 / 72.0);
    const qreal zh = h * 100.0 / (m_doc.pageSize.height() * 96.0 / 72.0);
    setZoom(int(qMin(zw, zh)));
}

void PreviewWindow::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    if (m_fit == 1)
        fitWidth();
    else if (m_fit == 2)
        fitPage();
}

void PreviewWindow::btn_PrintClick()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dlg(&printer, this);
    dlg.setMinMax(1, qMax(1, m_doc.pageCount()));
    if (dlg.exec() != QDialog::Accepted)
        return;
    btn_Print->setEnabled(false);
    if (!reports::ReportPainter::print(m_doc, printer))
        m_prompter.error(QStringLiteral("Error: No es posible imprimir el reporte."));
    close();
}

bool PreviewWindow::saveFile(const QString& fileName, int filter)
{
    QString name = fileName;
    QString error;
    bool ok = false;
    // Long reports show their progress and can be stopped.
    std::unique_ptr<QProgressDialog> dlg;
    const reports::ReportDocument::Progress progress = [&](qint64 done, qint64 total) {
        if (!dlg && m_doc.pageCount() > 50) {
            dlg = std::make_unique<QProgressDialog>(QStringLiteral("Guardando el reporte..."), QStringLiteral("Cancelar"),
                                                    0, 1000, this);
            dlg->setWindowTitle(QStringLiteral("Marcora"));
            dlg->setWindowModality(Qt::WindowModal);
            dlg->setMinimumDuration(300);
        }
        if (dlg) {
            dlg->setValue(total > 0 ? int(done * 1000 / total) : 0);
            if (dlg->wasCanceled())
                return false;
        }
        return true;
    };
    static const char* const kExtensions[] = {".qrp", ".pdf", ".txt", ".csv", ".xlsx"};
    if (filter >= 0 && filter <= 4 && !QFileInfo(name).fileName().contains(QLatin1Char('.')))
        name += QLatin1String(kExtensions[filter]);
    if (filter == 0) {
        ok = m_doc.save(name, &error, progress);
    } else if (filter == 1) {
        ok = reports::ReportPainter::writePdf(m_doc, name, &error, progress);
    } else if (filter == 2) {
        ok = reports::ReportExport::writeText(m_doc, name, &error);
    } else if (filter == 3) {
        ok = reports::ReportExport::writeCsv(m_doc, name, &error, progress);
    } else {
        ok = reports::ReportExport::writeXlsx(m_doc, name, &error, progress);
    }
    if (!ok)
        m_prompter.error(QStringLiteral("Error: ") + error);
    return ok;
}

bool PreviewWindow::loadFile(const QString& fileName)
{
    if (!QFileInfo::exists(fileName)) {
        m_prompter.warning(QStringLiteral("No es posible leer el archivo: ") + fileName);
        return false;
    }
    reports::ReportDocument d;
    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool loaded = reports::ReportDocument::load(fileName, d, &error, [](qint64, qint64) {
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return true;
    });
    QApplication::restoreOverrideCursor();
    if (!loaded) {
        m_prompter.error(QStringLiteral("Error: ") + error);
        return false;
    }
    if (d.title.isEmpty())
        d.title = QFileInfo(fileName).fileName();
    m_doc = d;
    m_page = 1;
    spn_Page->setRange(1, qMax(1, m_doc.pageCount()));
    {
        const QSignalBlocker b(spn_Page);
        spn_Page->setValue(1);
    }
    setWindowTitle(m_doc.title + QStringLiteral(" - ") + QString::number(m_doc.pageCount()) +
                   (m_doc.pageCount() == 1 ? QStringLiteral(" página") : QStringLiteral(" páginas")));
    spn_Page->setEnabled(m_doc.pageCount() > 1);
    render();
    return true;
}

void PreviewWindow::btn_SaveClick()
{
    QStringList filters{QStringLiteral("Reporte de Marcora (*.qrp)"), QStringLiteral("Documento PDF (*.pdf)"),
                        QStringLiteral("Archivo de texto (*.txt)")};
    // The table forms exist for the reports built here (cards have none).
    if (!m_doc.columns().isEmpty())
        filters << QStringLiteral("Valores separados por comas (*.csv)") << QStringLiteral("Libro de Excel (*.xlsx)");
    QString selected = filters.first();
    const QString name = QFileDialog::getSaveFileName(this, QStringLiteral("Marcora"), QDir::homePath(),
                                                      filters.join(QStringLiteral(";;")), &selected);
    if (name.isEmpty())
        return;
    saveFile(name, int(filters.indexOf(selected)) < 0 ? 0 : int(filters.indexOf(selected)));
}

void PreviewWindow::btn_LoadClick()
{
    const QString name = QFileDialog::getOpenFileName(this, QStringLiteral("Marcora"), QDir::homePath(),
                                                      QStringLiteral("Archivos de Reporte (*.qrp)"));
    if (!name.isEmpty())
        loadFile(name);
}

} // namespace marcora::ui
