#pragma once

#include "previewwindow.h"

#include "reports/reportselection.h"

namespace marcora::core {
struct SessionState;
}

namespace marcora::ui {

// frm_R1KRB: shows the identification cards or the barcode label sheet laid out by the card
// template, pages and zooms through them, prints them and saves them (PDF among the formats).
// The caption follows the page shown: the title + " - Página " + page.
class CardViewer : public PreviewWindow
{
    Q_OBJECT
public:
    CardViewer(const reports::ReportDocument& doc, core::Prompter& prompter, QWidget* parent = nullptr);

    // Builds the cards of the selection with the choices of the wizard's page "05" and opens the
    // viewer maximised. Nothing to show (no employee, a failed read) gives nullptr after its
    // message; the wait window is closed in every case.
    static CardViewer* open(const core::SessionState& session, const reports::ReportSelection& sel,
                            bool completeCard, bool checkDigit, int version, core::Prompter& prompter,
                            QWidget* parent = nullptr);

private:
    void updatePageCaption();
};

} // namespace marcora::ui
