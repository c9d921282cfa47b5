#pragma once

#include "reports/carddocument.h"
#include "reports/reportselection.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QToolButton;

namespace marcora::core {
class Prompter;
struct SessionState;
} // namespace marcora::core

namespace marcora::ui {

// frm_R1KRB: shows the identification cards or the barcode label sheet laid out by the card
// template, pages and zooms through them (10 to 200 %), prints them, saves them as PDF and opens
// the card designer ("Editar reporte", rights levels 4 and 5). The caption follows the page
// shown: the title + " - Página " + page.
class CardViewer : public QWidget
{
    Q_OBJECT
public:
    CardViewer(const reports::CardDocument& doc, const QString& templatePath, core::Prompter& prompter,
               QWidget* parent = nullptr);

    // Builds the cards of the selection with the choices of the wizard's page "05" and opens the
    // viewer maximised. Nothing to show (no employee, a failed read) gives nullptr after its
    // message; the wait window is closed in every case.
    static CardViewer* open(const core::SessionState& session, const reports::ReportSelection& sel,
                            bool completeCard, bool checkDigit, int version, core::Prompter& prompter,
                            QWidget* parent = nullptr);

    int currentPage() const { return m_page; } // 1-based
    int zoom() const { return m_zoom; }
    const reports::CardDocument& document() const { return m_doc; }
    QString templatePath() const { return m_templatePath; }

    void showPage(int page);
    void setZoom(int percent);
    bool saveFile(const QString& pdf);
    // Reads the template file again (after the designer saved it) and lays the cards out anew.
    void reloadTemplate();

signals:
    // The designer was opened on the template (tests reach it through this).
    void designerOpened(QWidget* designer);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void render();
    void updateCaption();
    void fitWidth();
    void fitPage();
    qreal pxPerPoint() const;
    void editTemplate();
    void printCards();
    void saveCards();

    reports::CardDocument m_doc;
    QString m_templatePath;
    core::Prompter& m_prompter;
    int m_page = 1;
    int m_zoom = 100;
    int m_fit = 1; // 0 none, 1 page width, 2 whole page

    QSpinBox* spn_Page;
    QSpinBox* spn_Zoom;
    QToolButton* btn_Width;
    QToolButton* btn_Full;
    QToolButton* btn_Whole;
    QToolButton* btn_Print;
    QToolButton* btn_Save;
    QToolButton* btn_Edit;
    QPushButton* btn_Close;
    QScrollArea* m_scroll;
    QLabel* m_view;
};

} // namespace marcora::ui
