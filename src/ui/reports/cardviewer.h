#pragma once

#include "reports/carddocument.h"
#include "reports/reportselection.h"

#include <QWidget>

class QPushButton;
class QToolButton;

namespace marcora::core {
class Prompter;
struct SessionState;
} // namespace marcora::core

namespace marcora::ui {

class PageView;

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

    int currentPage() const; // 1-based
    int zoom() const;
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

private:
    void editTemplate();
    void printCards();
    void saveCards();

    reports::CardDocument m_doc;
    QString m_templatePath;
    core::Prompter& m_prompter;
    PageView* m_pages;
    QToolButton* m_print;
    QToolButton* m_save;
    QToolButton* m_edit;
    QPushButton* m_close;
};

} // namespace marcora::ui
