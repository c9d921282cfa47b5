#include "cardviewer.h"

#include "core/prompter.h"
#include "core/sessionstate.h"
#include "reports/cardsheet.h"
#include "ui/main/waitwindow.h"

#include <QFile>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

namespace marcora::ui {

CardViewer::CardViewer(const reports::ReportDocument& doc, core::Prompter& prompter, QWidget* parent)
    : PreviewWindow(doc, prompter, parent)
{
    setObjectName(QStringLiteral("frm_R1KRB"));
    // Connected after the preview's own handlers, so the page has already moved when these run.
    if (auto* page = findChild<QSpinBox*>(QStringLiteral("spn_Page")))
        connect(page, &QSpinBox::valueChanged, this, &CardViewer::updatePageCaption);
    for (const char* name : {"btn_First", "btn_Prior", "btn_Next", "btn_Last"})
        if (auto* b = findChild<QToolButton*>(QLatin1String(name)))
            connect(b, &QToolButton::clicked, this, &CardViewer::updatePageCaption);
    updatePageCaption();
    // Cards open at page width.
    if (auto* width = findChild<QToolButton*>(QStringLiteral("btn_Width")))
        QTimer::singleShot(0, width, &QToolButton::click);
}

void CardViewer::updatePageCaption()
{
    setWindowTitle(document().title + QStringLiteral(" - Página ") + QString::number(currentPage()));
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
        prompter.warning(QStringLiteral("No se ha encontrado el archivo con el reporte:\r\n") + path +
                         QStringLiteral("\r\nEl reporte aparecerá vacío, será necesario editar un nuevo reporte."));
    }
    QString error;
    const reports::ReportDocument doc =
        reports::CardSheet::build(json, rows, reports::CardSheet::title(completeCard), &error);
    if (!error.isEmpty()) {
        CloseWaitWindow();
        prompter.warning(QStringLiteral("Error: ") + path + QStringLiteral(": ") + error);
    }
    auto* viewer = new CardViewer(doc, prompter, parent);
    viewer->showMaximized();
    return viewer;
}

} // namespace marcora::ui
