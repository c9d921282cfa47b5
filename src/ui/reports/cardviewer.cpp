#include "cardviewer.h"

#include "carddesigner.h"

#include "core/prompter.h"
#include "core/sessionstate.h"
#include "reports/cardsheet.h"
#include "ui/main/waitwindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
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

QString missingTemplateText(const QString& path)
{
    return QStringLiteral("No se ha encontrado el archivo con el reporte:\r\n") + path +
           QStringLiteral("\r\nEl reporte aparecerá vacío, será necesario editar un nuevo reporte.");
}

} // namespace

CardViewer::CardViewer(const reports::CardDocument& doc, const QString& templatePath, core::Prompter& prompter,
                       QWidget* parent)
    : QWidget(parent, Qt::Window), m_doc(doc), m_templatePath(templatePath), m_prompter(prompter)
{
    setObjectName(QStringLiteral("frm_R1KRB"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto* bar = new QHBoxLayout;
    bar->setSpacing(4);
    auto* lblPage = new QLabel(QStringLiteral("Pá&gina"), this);
    spn_Page = new QSpinBox(this);
    spn_Page->setObjectName(QStringLiteral("spn_Page"));
    spn_Page->setRange(1, 9999);
    lblPage->setBuddy(spn_Page);
    auto* first = tool(this, "btn_First", QStyle::SP_MediaSkipBackward, QString(), QStringLiteral("Ir a la primer página"));
    auto* prior = tool(this, "btn_Prior", QStyle::SP_MediaSeekBackward, QString(), QStringLiteral("Ir a la página anterior"));
    auto* next = tool(this, "btn_Next", QStyle::SP_MediaSeekForward, QString(), QStringLiteral("Ir a la siguiente página"));
    auto* last = tool(this, "btn_Last", QStyle::SP_MediaSkipForward, QString(), QStringLiteral("Ir a la última página"));
    auto* lblZoom = new QLabel(QStringLiteral("&Zoom"), this);
    spn_Zoom = new QSpinBox(this);
    spn_Zoom->setObjectName(QStringLiteral("spn_Zoom"));
    spn_Zoom->setRange(10, 200);
    spn_Zoom->setSingleStep(10);
    spn_Zoom->setSuffix(QStringLiteral(" %"));
    spn_Zoom->setValue(100);
    lblZoom->setBuddy(spn_Zoom);
    btn_Width = tool(this, "btn_Width", QStyle::SP_ToolBarHorizontalExtensionButton, QStringLiteral("Ancho"),
                     QStringLiteral("Ver ancho de página"));
    btn_Full = tool(this, "btn_Full", QStyle::SP_FileDialogContentsView, QStringLiteral("100%"),
                    QStringLiteral("Ver al 100% de acercamiento"));
    btn_Whole = tool(this, "btn_Whole", QStyle::SP_FileDialogDetailedView, QStringLiteral("Página"),
                     QStringLiteral("Ver toda la página"));
    for (QToolButton* b : {btn_Width, btn_Full, btn_Whole})
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    btn_Print = tool(this, "btn_Print", QStyle::SP_DialogYesButton, QStringLiteral("Imprimir"), QStringLiteral("Imprimir"));
    btn_Print->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btn_Save = tool(this, "btn_Save", QStyle::SP_DialogSaveButton, QString(), QStringLiteral("Guardar como PDF"));
    btn_Edit = tool(this, "btn_Edit", QStyle::SP_FileDialogDetailedView, QStringLiteral("Editar reporte"),
                    QStringLiteral("Editar reporte"));
    btn_Edit->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Designing the cards changes every workstation's layout: complete and administrator users.
    btn_Edit->setEnabled(core::session().CurrentUserLevel >= 4);
    btn_Close = new QPushButton(QStringLiteral("&Cerrar"), this);
    btn_Close->setObjectName(QStringLiteral("btn_Close"));
    bar->addWidget(lblPage);
    bar->addWidget(spn_Page);
    for (QToolButton* b : {first, prior, next, last})
        bar->addWidget(b);
    bar->addSpacing(12);
    bar->addWidget(lblZoom);
    bar->addWidget(spn_Zoom);
    for (QToolButton* b : {btn_Width, btn_Full, btn_Whole})
        bar->addWidget(b);
    bar->addSpacing(12);
    bar->addWidget(btn_Print);
    bar->addWidget(btn_Save);
    bar->addWidget(btn_Edit);
    bar->addStretch(1);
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

    connect(first, &QToolButton::clicked, this, [this] { showPage(1); });
    connect(prior, &QToolButton::clicked, this, [this] { showPage(m_page - 1); });
    connect(next, &QToolButton::clicked, this, [this] { showPage(m_page + 1); });
    connect(last, &QToolButton::clicked, this, [this] { showPage(m_doc.pageCount()); });
    connect(spn_Page, &QSpinBox::valueChanged, this, [this](int v) {
        if (v != m_page)
            showPage(v);
    });
    connect(spn_Zoom, &QSpinBox::valueChanged, this, [this](int v) {
        if (v == m_zoom)
            return;
        m_fit = 0;
        setZoom(v);
    });
    connect(btn_Width, &QToolButton::clicked, this, [this] {
        m_fit = 1;
        fitWidth();
    });
    connect(btn_Full, &QToolButton::clicked, this, [this] {
        m_fit = 0;
        setZoom(100);
    });
    connect(btn_Whole, &QToolButton::clicked, this, [this] {
        m_fit = 2;
        fitPage();
    });
    connect(btn_Print, &QToolButton::clicked, this, &CardViewer::printCards);
    connect(btn_Save, &QToolButton::clicked, this, &CardViewer::saveCards);
    connect(btn_Edit, &QToolButton::clicked, this, &CardViewer::editTemplate);
    connect(btn_Close, &QPushButton::clicked, this, &QWidget::close);

    resize(980, 720);
    showPage(1);
    fitWidth();
}

qreal CardViewer::pxPerPoint() const
{
    return logicalDpiX() / 72.0 * m_zoom / 100.0;
}

void CardViewer::updateCaption()
{
    setWindowTitle(m_doc.title + QStringLiteral(" - Página ") + QString::number(m_page));
}

void CardViewer::render()
{
    const QImage img = m_doc.renderPage(m_page - 1, pxPerPoint());
    m_view->setPixmap(QPixmap::fromImage(img));
    m_view->resize(img.size());
}

void CardViewer::showPage(int page)
{
    m_page = qBound(1, page, m_doc.pageCount());
    {
        const QSignalBlocker b(spn_Page);
        spn_Page->setMaximum(m_doc.pageCount());
        spn_Page->setValue(m_page);
    }
    updateCaption();
    render();
}

void CardViewer::setZoom(int percent)
{
    m_zoom = qBound(10, percent, 200);
    {
        const QSignalBlocker b(spn_Zoom);
        spn_Zoom->setValue(m_zoom);
    }
    render();
}

void CardViewer::fitWidth()
{
    const qreal avail = m_scroll->viewport()->width() - 4;
    setZoom(int(avail * 100.0 / (m_doc.pageSize().width() * logicalDpiX() / 72.0)));
}

void CardViewer::fitPage()
{
    const qreal zw = (m_scroll->viewport()->width() - 4) * 100.0 / (m_doc.pageSize().width() * logicalDpiX() / 72.0);
    const qreal zh =
        (m_scroll->viewport()->height() - 4) * 100.0 / (m_doc.pageSize().height() * logicalDpiY() / 72.0);
    setZoom(int(qMin(zw, zh)));
}

void CardViewer::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    if (m_fit == 1)
        fitWidth();
    else if (m_fit == 2)
        fitPage();
}

bool CardViewer::saveFile(const QString& pdf)
{
    QString error;
    if (!m_doc.writePdf(pdf, &error)) {
        m_prompter.error(QStringLiteral("Error: ") + error);
        return false;
    }
    return true;
}

void CardViewer::saveCards()
{
    const QString name = QFileDialog::getSaveFileName(this, QStringLiteral("Marcora"), QDir::homePath(),
                                                      QStringLiteral("Documento PDF (*.pdf)"));
    if (!name.isEmpty())
        saveFile(name.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) ? name : name + QStringLiteral(".pdf"));
}

void CardViewer::printCards()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dlg(&printer, this);
    dlg.setMinMax(1, m_doc.pageCount());
    if (dlg.exec() != QDialog::Accepted)
        return;
    btn_Print->setEnabled(false);
    if (!m_doc.print(printer))
        m_prompter.error(QStringLiteral("Error: No es posible imprimir el reporte."));
    btn_Print->setEnabled(true);
}

void CardViewer::editTemplate()
{
    CardDesigner designer(m_templatePath, m_doc.layout, m_doc.rows, reports::CardSheet::fieldNames(core::session()),
                          m_prompter, this);
    emit designerOpened(&designer);
    designer.exec();
    if (QFile::exists(m_templatePath))
        reloadTemplate();
}

void CardViewer::reloadTemplate()
{
    reports::CardTemplate t;
    QString error;
    if (!reports::CardTemplate::load(m_templatePath, t, &error)) {
        m_prompter.warning(QStringLiteral("Error: ") + error);
        return;
    }
    m_doc.layout = t;
    showPage(m_page);
    if (m_fit == 1)
        fitWidth();
}

CardViewer* CardViewer::open(const core::SessionState& session, const reports::ReportSelection& sel,
                             bool completeCard, bool checkDigit, int version, core::Prompter& prompter,
                             QWidget* parent)
{
    reports::CardSheet cards(session, prompter);
    QList<reports::CardSheet::Row> rows;
    if (!cards.load(sel, checkDigit, version, rows)) {
        CloseWaitWindow();
        return nullptr;
    }
    if (rows.isEmpty()) {
        CloseWaitWindow();
        prompter.info(QStringLiteral("Información: En el rango de datos especificado no hay información que "
                                     "reportar.\r\nNo se generará reporte."));
        return nullptr;
    }
    const QString path = reports::CardSheet::templatePath(session.settings.DBPath, completeCard);
    QByteArray json;
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) {
        json = f.readAll();
    } else {
        CloseWaitWindow();
        prompter.warning(missingTemplateText(path));
    }
    QString error;
    const reports::CardDocument doc =
        reports::CardSheet::build(json, rows, reports::CardSheet::title(completeCard), &error);
    if (!error.isEmpty()) {
        CloseWaitWindow();
        prompter.warning(QStringLiteral("Error: ") + path + QStringLiteral(": ") + error);
    }
    auto* viewer = new CardViewer(doc, path, prompter, parent);
    viewer->showMaximized();
    CloseWaitWindow();
    return viewer;
}

} // namespace marcora::ui
