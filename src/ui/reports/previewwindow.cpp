/*
 * Shows a report document page by page, with tools to print, save and load it, and can be opened
 * while the report is still being built. build runs the generator on a worker, posts copies of the
 * document to this thread as pages appear, creates the window at the first posted page and swaps
 * in the final document once generation returns. While loading, setLoading turns the file tools
 * off and shows Cancelar, and a cancel reaches the build's runner through m_onCancel. Saving and
 * reading run on the window's own JobRunner through runFileJob, and closeEvent refuses to close
 * while either kind of work is still running.
 */
#include "previewwindow.h"

#include "core/job.h"

#include "core/prompter.h"
#include "reports/reportexport.h"
#include "reports/reportpainter.h"
#include "ui/main/waitwindow.h"
#include "ui/widgets/filechooser.h"
#include "ui/widgets/jobrunner.h"
#include "ui/widgets/keys.h"
#include "ui/widgets/pageview.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QMap>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <atomic>

namespace marcora::ui {

PreviewWindow::PreviewWindow(const reports::ReportDocument& doc, core::Prompter& prompter, QWidget* parent)
    : QWidget(parent, Qt::Window), m_doc(doc), m_prompter(prompter)
{
    setObjectName(QStringLiteral("rep_Preview"));
    // The window deletes itself on close; build holds it in a QPointer so that a closed window
    // reads as null.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Generando el reporte, por favor espere..."));
    // Owned by the window; it runs the save and read jobs started by runFileJob, and closeEvent
    // checks it.
    m_jobs = new JobRunner(prompter, this);

    PageView::Source source;
    source.pageCount = [this] { return m_doc.pageCount(); };
    // Scales the page size by 96/72, the ratio of 96 dpi pixels to 72 points per inch; for
    // example, a 612-point-wide page becomes 816 pixels wide.
    source.pageSize = [this] { return m_doc.pageSize * (96.0 / 72.0); };
    // The page view renders on demand through these callbacks, which read m_doc; replacing m_doc
    // later, after a load or when the build finishes, changes what gets painted.
    source.render = [this](int index, int zoom) {
        return reports::ReportPainter::renderPage(m_doc, index, zoom);
    };
    m_pages = new PageView(std::move(source), 300, this);
    m_pages->pageBox()->setToolTip(QStringLiteral("Ir a la página especificada"));
    m_pages->zoomBox()->setToolTip(QStringLiteral("porcentaje de acercamiento"));
    m_print = makeToolButton(this, "btn_Print", QStyle::SP_DialogYesButton, QStringLiteral("Imprimir"),
                             QStringLiteral("Imprimir"));
    m_print->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_load = makeToolButton(this, "btn_Load", QStyle::SP_DialogOpenButton, QString(),
                            QStringLiteral("Leer un reporte en disco"));
    m_save = makeToolButton(this, "btn_Save", QStyle::SP_DialogSaveButton, QString(),
                            QStringLiteral("Guardar el reporte actual"));
    m_cancelButton = new QPushButton(QStringLiteral("Cancelar"), this);
    m_cancelButton->setObjectName(QStringLiteral("btn_Cancel"));
    m_cancelButton->setToolTip(QStringLiteral("Detener la generación del reporte"));
    // Shown only while the report is being built, by setLoading.
    m_cancelButton->hide();
    m_close = new QPushButton(QStringLiteral("&Cerrar"), this);
    m_close->setObjectName(QStringLiteral("btn_Close"));
    m_close->setToolTip(QStringLiteral("Cerrar la ventana de impresión"));
    for (QWidget* w : {m_print, m_load, m_save})
        m_pages->addTool(w);
    m_pages->addTrailing(m_cancelButton);
    m_pages->addTrailing(m_close);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    lay->addWidget(m_pages, 1);

    connect(m_print, &QToolButton::clicked, this, &PreviewWindow::printReport);
    connect(m_save, &QToolButton::clicked, this, &PreviewWindow::chooseSaveFile);
    connect(m_load, &QToolButton::clicked, this, &PreviewWindow::chooseLoadFile);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    viewerKeys(this, m_print, m_save);
    connect(m_cancelButton, &QPushButton::clicked, this, &PreviewWindow::requestCancel);
    resize(980, 720);
    m_pages->showPage(1);
    updateCaption();
    closeWaitWindow();
}

void PreviewWindow::updateCaption()
{
    // The caption is the title, then the notice if there is one, then the page count only above
    // one page, then the state. For example, title "Asistencia", no notice, 3 pages and done gives
    // "Asistencia - 3 páginas (Listo)".
    const int n = m_doc.pageCount();
    QString c = m_doc.title;
    if (!m_doc.notice.isEmpty())
        c += QStringLiteral(" - ") + m_doc.notice;
    if (n > 1)
        c += QStringLiteral(" - ") + QString::number(n) + QStringLiteral(" páginas");
    c += m_loading ? QStringLiteral(" (Cargando...)") : QStringLiteral(" (Listo)");
    setWindowTitle(c);
    // The page box allows at least page 1 even for an empty document, and is disabled unless there
    // is another page to go to.
    m_pages->pageBox()->setMaximum(qMax(1, n));
    m_pages->pageBox()->setEnabled(n > 1);
}

void PreviewWindow::setLoading(bool loading)
{
    m_loading = loading;
    m_cancelButton->setVisible(loading);
    // The file tools stay off while the document is still growing, and finishing emits
    // loadingFinished for whoever waits on the build.
    m_print->setEnabled(!loading);
    m_save->setEnabled(!loading);
    m_load->setEnabled(!loading);
    updateCaption();
    if (!loading)
        emit loadingFinished();
}

void PreviewWindow::pagesAvailable()
{
    const int n = m_doc.pageCount();
    // A repeated call with an unchanged page count does nothing.
    if (n == m_shownCount)
        return;
    // m_shownCount starts at -1, so the first call that finds pages also renders the view once;
    // later calls only refresh the caption and the page box range.
    const bool first = m_shownCount <= 0;
    m_shownCount = n;
    updateCaption();
    if (first && n > 0)
        m_pages->render();
}

void PreviewWindow::requestCancel()
{
    // The flag stays set; after the worker ends, build reads it through cancelRequested and closes
    // the window instead of showing the result.
    m_cancel = true;
    // m_onCancel is set only while build's runner exists and is cleared before build returns, so a
    // later cancel only sets the flag.
    if (m_onCancel)
        m_onCancel();
}

void PreviewWindow::closeEvent(QCloseEvent* e)
{
    // The build still runs below this window: ask it to stop; whoever started it closes the
    // window once it has.
    if (m_loading) {
        requestCancel();
        e->ignore();
        return;
    }
    // A prepared report is being read into this window: it closes once that ends.
    if (m_jobs->isRunning()) {
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}

PreviewWindow* PreviewWindow::build(const Generate& generate, core::Prompter& prompter, QWidget* parent,
                                    const std::function<void(PreviewWindow*)>& opened)
{
    // The report is built on the runner's worker; the window is made on this thread from a copy
    // of the document at its first page (copies share the page store, so later pages show up in
    // it) and told of new pages now and then. The worker never touches the window.
    JobRunner runner(prompter);
    // The QPointer turns null if the window is deleted, for example when it is closed or destroyed
    // along with its parent; the checks after opened and after run rely on that.
    QPointer<PreviewWindow> preview;
    // Once set, later page posts are ignored and no window is made after the run.
    bool stopped = false;
    // Runs on this thread through runner.post. The first call creates the window from the posted
    // copy; later calls only tell the window that more pages exist.
    const auto pagesReady = [&](const reports::ReportDocument& doc) {
        if (stopped)
            return;
        if (!preview) {
            preview = new PreviewWindow(doc, prompter, parent);
            // Captures the local runner by reference, which is why m_onCancel is cleared before
            // build returns.
            preview->m_onCancel = [&runner] { runner.requestCancel(); };
            preview->setLoading(true);
            preview->showMaximized();
            QApplication::restoreOverrideCursor();
            if (opened)
                opened(preview);
            // The window went with its parent: nothing is left to fill.
            if (!preview) {
                stopped = true;
                runner.requestCancel();
            }
            return;
        }
        preview->pagesAvailable();
    };
    std::optional<reports::ReportDocument> doc;
    // doc is written by the worker and read below only after run has returned.
    runner.run([&](core::Prompter& jobPrompter, core::JobContext& job) {
        QElapsedTimer sinceShown;
        bool first = true;
        // Returning false tells the generator to stop, which happens once the runner has been
        // asked to cancel.
        const PageHook hook = [&](const reports::ReportDocument& d) {
            // The first page at once, then at most every 50 ms: enough for the caption to
            // follow without flooding the window's queue.
            if (first || sinceShown.elapsed() > 50) {
                first = false;
                sinceShown.start();
                // Each post carries its own copy of d, taken on the worker, so the window is built
                // from a document the worker no longer writes to.
                runner.post([&pagesReady, copy = d] { pagesReady(copy); });
            }
            return !job.cancelRequested();
        };
        doc = generate(hook, jobPrompter);
        // The job's result is always 0; success or failure is told only by whether doc holds a
        // document.
        return 0;
    });
    // There is no window yet, either because no posted page reached pagesReady or because the
    // window vanished and stopped was set. With a document, the window is made now, without the
    // loading state.
    if (!preview) {
        if (!doc || stopped)
            return nullptr;
        preview = new PreviewWindow(*doc, prompter, parent);
        preview->showMaximized();
        if (opened)
            opened(preview);
        return preview;
    }
    // Cleared before the runner leaves scope, because the callback refers to it.
    preview->m_onCancel = {};
    preview->setLoading(false);
    // A failed or cancelled build closes the window, which deletes it on close, so the caller gets
    // nullptr.
    if (!doc || preview->cancelRequested()) {
        preview->close();
        return nullptr;
    }
    // The final document replaces the copy the window was opened with; the page count and caption
    // are then refreshed.
    preview->m_doc = *doc;
    preview->pagesAvailable();
    preview->updateCaption();
    return preview;
}

int PreviewWindow::currentPage() const
{
    return m_pages->page();
}

int PreviewWindow::zoom() const
{
    return m_pages->zoom();
}

void PreviewWindow::showPage(int page)
{
    m_pages->showPage(page);
}

void PreviewWindow::setZoom(int percent)
{
    m_pages->setZoom(percent);
}

void PreviewWindow::printReport()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dlg(&printer, this);
    // Limits the dialog's page range to the whole document, with at least 1 page.
    dlg.setMinMax(1, qMax(1, m_doc.pageCount()));
    if (dlg.exec() != QDialog::Accepted)
        return;
    m_print->setEnabled(false);
    // On failure, the message names the damaged page when the document records one, and otherwise
    // gives a general message.
    if (!reports::ReportPainter::print(m_doc, printer))
        m_prompter.error(QStringLiteral("Error: ") +
                         (m_doc.damagedPage() >= 0 ? m_doc.damagedPageText()
                                                   : QStringLiteral("No es posible imprimir el reporte.")));
    // The window closes after any print attempt the dialog accepted, whether or not the print
    // succeeded.
    close();
}

bool PreviewWindow::runFileJob(const std::function<bool(const reports::ReportDocument::Progress&)>& work,
                               bool showProgress, bool* stopped)
{
    // The worker reads the shown document's pages (or fills a new one) while this window keeps
    // painting; its buttons wait and it refuses to close until the job ends.
    const QList<QWidget*> buttons{m_print, m_load, m_save, m_close};
    // Each button's earlier state is kept, so tools that were already off stay off after the job.
    QList<bool> wasEnabled;
    for (QWidget* b : buttons) {
        wasEnabled << b->isEnabled();
        b->setEnabled(false);
    }
    // Long reports show their progress and can be stopped.
    std::unique_ptr<QProgressDialog> dlg;
    if (showProgress) {
        dlg = std::make_unique<QProgressDialog>(QStringLiteral("Guardando el reporte..."),
                                                QStringLiteral("Cancelar"), 0, 1000, this);
        dlg->setWindowTitle(QStringLiteral("Marcora"));
        // The dialog appears only if the job runs longer than 300 ms.
        dlg->setMinimumDuration(300);
        // Cancelling the dialog asks the runner to stop, and the worker sees the request at its
        // next progress call.
        connect(dlg.get(), &QProgressDialog::canceled, m_jobs, &JobRunner::requestCancel);
    }
    const QMetaObject::Connection shown =
        connect(m_jobs, &JobRunner::progress, this, [&dlg](qint64 done, qint64 total, const QString&) {
            if (dlg)
                dlg->setValue(total > 0 ? int(done * 1000 / total) : 0);
        });
    m_jobs->thinnable = [](const QString&) { return true; };
    // Atomic because the worker sets it and this thread reads it after run returns.
    std::atomic<bool> wasStopped{false};
    const bool ok = m_jobs->run([&](core::Prompter&, core::JobContext& job) {
        const reports::ReportDocument::Progress progress = [&](qint64 done, qint64 total) {
            // A requested cancel makes the progress callback return false to the writer and marks
            // the job as stopped.
            if (job.cancelRequested()) {
                wasStopped = true;
                return false;
            }
            job.progress(done, total, QString());
            return true;
        };
        // The runner's result is 1 only when the work succeeded, so a stopped job reports failure
        // and sets stopped.
        return work(progress) ? 1 : 0;
    }) == 1;
    // The progress lambda captures dlg by reference, so the connection is dropped before dlg is
    // destroyed.
    disconnect(shown);
    dlg.reset();
    for (qsizetype i = 0; i < buttons.size(); ++i)
        buttons[i]->setEnabled(wasEnabled[i]);
    if (stopped)
        *stopped = wasStopped;
    return ok;
}

bool PreviewWindow::saveFile(const QString& fileName, int filter)
{
    QString name = fileName;
    QString error;
    // "informe.v2" saved as PDF is "informe.v2.pdf": the type chosen names the file's ending.
    static const char* const kExtensions[] = {"(*.qrp)", "(*.pdf)", "(*.txt)", "(*.csv)", "(*.xlsx)"};
    // The index follows the order of the filter list built in chooseSaveFile.
    if (filter >= 0 && filter <= 4)
        name = FileChooser::withExtension(name, QLatin1String(kExtensions[filter]));
    // The worker writes from this copy rather than from m_doc.
    const reports::ReportDocument doc = m_doc;
    bool stopped = false;
    const bool ok = runFileJob(
        [&](const reports::ReportDocument::Progress& progress) {
            if (filter == 0)
                return doc.save(name, &error, progress);
            if (filter == 1)
                return reports::ReportPainter::writePdf(doc, name, &error, progress);
            if (filter == 2)
                return reports::ReportExport::writeText(doc, name, &error);
            if (filter == 3)
                return reports::ReportExport::writeCsv(doc, name, &error, progress);
            return reports::ReportExport::writeXlsx(doc, name, &error, progress);
        },
        m_doc.pageCount() > 50, &stopped);
    // A stopped save leaves no file behind: a note, not an error.
    if (!ok && stopped)
        m_prompter.info(core::cancelledNote());
    else if (!ok)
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
    // A wait cursor shows while reading; a load gets no progress dialog, so it cannot be stopped
    // from one.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool loaded = runFileJob(
        [&](const reports::ReportDocument::Progress&) {
            return reports::ReportDocument::load(fileName, d, &error);
        },
        false);
    QApplication::restoreOverrideCursor();
    if (!loaded) {
        m_prompter.error(QStringLiteral("Error: ") + error);
        return false;
    }
    // An untitled report takes the file's name, for example "marzo.qrp".
    if (d.title.isEmpty())
        d.title = QFileInfo(fileName).fileName();
    m_doc = d;
    m_pages->showPage(1);
    // This caption carries no notice and no loading state, and says "página" for a single page,
    // for example "Nómina - 1 página".
    setWindowTitle(m_doc.title + QStringLiteral(" - ") + QString::number(m_doc.pageCount()) +
                   (m_doc.pageCount() == 1 ? QStringLiteral(" página") : QStringLiteral(" páginas")));
    m_pages->pageBox()->setEnabled(m_doc.pageCount() > 1);
    return true;
}

void PreviewWindow::chooseSaveFile()
{
    QStringList filters{QStringLiteral("Reporte de Marcora (*.qrp)"), QStringLiteral("Documento PDF (*.pdf)"),
                        QStringLiteral("Archivo de texto (*.txt)")};
    // The table forms exist for the reports built here (cards have none).
    if (!m_doc.columns().isEmpty())
        filters << QStringLiteral("Valores separados por comas (*.csv)")
                << QStringLiteral("Libro de Excel (*.xlsx)");
    // Receives the index of the chosen entry in the list above, which matches saveFile's
    // numbering.
    int filter = 0;
    const QString name = FileChooser::saveFile(this, QStringLiteral("Marcora"), QStringLiteral("reportes"),
                                               QString(), filters, &filter);
    // Nothing is saved when no name came back.
    if (!name.isEmpty())
        saveFile(name, filter);
}

void PreviewWindow::chooseLoadFile()
{
    const QString name = FileChooser::openFile(this, QStringLiteral("Marcora"), QStringLiteral("reportes"),
                                               {QStringLiteral("Archivos de Reporte (*.qrp)")});
    if (!name.isEmpty())
        loadFile(name);
}

} // namespace marcora::ui
