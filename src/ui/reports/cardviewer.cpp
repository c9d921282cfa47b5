/*
 * Implements the card viewer window: a PageView whose page count, page size and rendering are
 * lambdas over the held CardDocument, with tool buttons to print, save as PDF and open the
 * designer. open() loads the employee rows through CardSheet, reads the template JSON, builds the
 * document and creates the maximised viewer, closing the wait window on each of its return paths.
 * editTemplate runs the designer modally on the current layout; reloadTemplate then reads the
 * template file back into m_doc.layout and redraws. Because the lambdas read m_doc on every call,
 * the new layout shows without rebuilding the PageView.
 */
#include "cardviewer.h"

#include "carddesigner.h"

#include "core/prompter.h"
#include "core/sessionstate.h"
#include "reports/cardsheet.h"
#include "ui/main/waitwindow.h"
#include "ui/widgets/filechooser.h"
#include "ui/widgets/keys.h"
#include "ui/widgets/pageview.h"

#include "core/rightslevel.h"
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace marcora::ui {

namespace {

} // namespace

CardViewer::CardViewer(const reports::CardDocument& doc, const QString& templatePath,
                       core::Prompter& prompter, QWidget* parent)
    : QWidget(parent, Qt::Window), m_doc(doc), m_templatePath(templatePath), m_prompter(prompter)
{
    setObjectName(QStringLiteral("frm_R1KRB"));
    // The window is deleted when it is closed, so a pointer returned by open() must not be used
    // after the user closes it.
    setAttribute(Qt::WA_DeleteOnClose);

    PageView::Source source;
    // Each lambda captures this and reads m_doc when called, so a later change to m_doc.layout is
    // picked up on the next paint.
    source.pageCount = [this] { return m_doc.pageCount(); };
    // The document's page size is scaled by dpi/72, that is, read as points and turned into screen
    // pixels: 612 wide at 96 dpi gives 816 px.
    source.pageSize = [this] {
        return QSizeF(m_doc.pageSize().width() * logicalDpiX() / 72.0,
                      m_doc.pageSize().height() * logicalDpiY() / 72.0);
    };
    // Scale is dpi/72 times zoom/100: at 96 dpi and 150 % that is 1.333 × 1.5 = 2.0 pixels per
    // point.
    source.render = [this](int index, int zoom) {
        return m_doc.renderPage(index, logicalDpiX() / 72.0 * zoom / 100.0);
    };
    m_pages = new PageView(std::move(source), 200, this);
    m_pages->zoomBox()->setSuffix(QStringLiteral(" %"));
    m_print = makeToolButton(this, "btn_Print", QStyle::SP_DialogYesButton, QStringLiteral("Imprimir"),
                             QStringLiteral("Imprimir"));
    m_print->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_save = makeToolButton(this, "btn_Save", QStyle::SP_DialogSaveButton, QString(),
                            QStringLiteral("Guardar como PDF"));
    m_edit = makeToolButton(this, "btn_Edit", QStyle::SP_FileDialogDetailedView,
                            QStringLiteral("Editar reporte"), QStringLiteral("Editar reporte"));
    m_edit->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Designing the cards changes every workstation's layout: complete and administrator users.
    m_edit->setEnabled(
        core::RightsLevel::allows(core::session().CurrentUserLevel, core::RightsLevel::Right::ChangeEvents));
    m_close = new QPushButton(QStringLiteral("&Cerrar"), this);
    m_close->setObjectName(QStringLiteral("btn_Close"));
    for (QWidget* w : {m_print, m_save, m_edit})
        m_pages->addTool(w);
    m_pages->addTrailing(m_close);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    lay->addWidget(m_pages, 1);

    // The caption follows the page shown.
    connect(m_pages, &PageView::pageShown, this, [this](int page) {
        setWindowTitle(m_doc.title + QStringLiteral(" - Página ") + QString::number(page));
    });
    connect(m_print, &QToolButton::clicked, this, &CardViewer::printCards);
    connect(m_save, &QToolButton::clicked, this, &CardViewer::saveCards);
    connect(m_edit, &QToolButton::clicked, this, &CardViewer::editTemplate);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    viewerKeys(this, m_print, m_save);

    resize(980, 720);
    showPage(1);
    m_pages->setFit(PageView::Fit::Width);
}

int CardViewer::currentPage() const
{
    return m_pages->page();
}

int CardViewer::zoom() const
{
    return m_pages->zoom();
}

void CardViewer::showPage(int page)
{
    m_pages->showPage(page);
}

void CardViewer::setZoom(int percent)
{
    m_pages->setZoom(percent);
}

bool CardViewer::saveFile(const QString& pdf)
{
    QString error;
    // On failure writePdf fills error, which is shown with the "Error: " prefix; the export is
    // recorded only after a successful write, with the number of rows.
    if (!m_doc.writePdf(pdf, &error)) {
        m_prompter.error(QStringLiteral("Error: ") + error);
        return false;
    }
    reports::CardSheet::recordExport(pdf, int(m_doc.rows.size()));
    return true;
}

void CardViewer::saveCards()
{
    const QString name =
        FileChooser::saveFile(this, QStringLiteral("Marcora"), QStringLiteral("credenciales"), QString(),
                              {QStringLiteral("Documento PDF (*.pdf)")});
    // An empty name means nothing was chosen, and then nothing is written.
    if (!name.isEmpty())
        saveFile(name);
}

void CardViewer::printCards()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dlg(&printer, this);
    // The dialog's page range is limited to the pages the document has.
    dlg.setMinMax(1, m_doc.pageCount());
    if (dlg.exec() != QDialog::Accepted)
        return;
    // The button stays disabled for the whole print call and is enabled again whether or not
    // printing succeeded.
    m_print->setEnabled(false);
    if (!m_doc.print(printer))
        m_prompter.error(QStringLiteral("Error: No es posible imprimir el reporte."));
    m_print->setEnabled(true);
}

void CardViewer::editTemplate()
{
    // The designer lives on the stack and runs modally; the address sent with designerOpened is
    // valid only until this method returns.
    CardDesigner designer(m_templatePath, m_doc.layout, m_doc.rows,
                          reports::CardSheet::fieldNames(core::session()), m_prompter, this);
    emit designerOpened(&designer);
    designer.exec();
    // The template is read again whenever the file exists, whether or not the designer saved; with
    // no file, the layout in memory is kept.
    if (QFile::exists(m_templatePath))
        reloadTemplate();
}

void CardViewer::reloadTemplate()
{
    reports::CardTemplate t;
    QString error;
    // On a load error the previous layout stays in m_doc and only a warning is shown.
    if (!reports::CardTemplate::load(m_templatePath, t, &error)) {
        m_prompter.warning(QStringLiteral("Error: ") + error);
        return;
    }
    m_doc.layout = t;
    // Showing the current page again re-renders it through the render lambda with the new layout;
    // refit reapplies the fit because the card layout may change the page size.
    m_pages->showPage(m_pages->page());
    m_pages->refit();
}

CardViewer* CardViewer::open(const core::SessionState& session, const reports::ReportSelection& sel,
                             bool completeCard, bool checkDigit, int version, core::Prompter& prompter,
                             QWidget* parent)
{
    reports::CardSheet cards(session, prompter);
    QList<reports::CardSheet::Row> rows;
    // A failed load returns nullptr with no message of its own here, only closing the wait window.
    if (!cards.load(sel, checkDigit, version, rows)) {
        closeWaitWindow();
        return nullptr;
    }
    if (rows.isEmpty()) {
        closeWaitWindow();
        prompter.info(QStringLiteral("Información: En el rango de datos especificado no hay información que "
                                     "reportar.\r\nNo se generará reporte."));
        return nullptr;
    }
    // The template file lies under the database path, and completeCard picks which of the two
    // templates is used.
    const QString path = reports::CardSheet::templatePath(session.settings.DBPath, completeCard);
    QByteArray json;
    bool missing = false;
    QString error;
    // A read error or a missing file only warns: the viewer still opens with whatever JSON was
    // read. The error is cleared so the check after build reports only build's own errors.
    if (!reports::CardSheet::readTemplate(path, json, missing, error)) {
        // The window still opens, empty, so that the designer can write a good template.
        closeWaitWindow();
        prompter.warning(QStringLiteral("Error: ") + error);
        error.clear();
    } else if (missing) {
        closeWaitWindow();
        prompter.warning(reports::CardSheet::missingTemplateText(path));
    }
    const reports::CardDocument doc =
        reports::CardSheet::build(json, rows, reports::CardSheet::title(completeCard), &error);
    // Build errors are shown with the template path, but the viewer opens anyway.
    if (!error.isEmpty()) {
        closeWaitWindow();
        prompter.warning(QStringLiteral("Error: ") + path + QStringLiteral(": ") + error);
    }
    // The document is passed to the viewer, which keeps it in m_doc.
    auto* viewer = new CardViewer(doc, path, prompter, parent);
    viewer->showMaximized();
    closeWaitWindow();
    return viewer;
}

} // namespace marcora::ui
