#pragma once

#include "reports/reportdocument.h"

#include <QWidget>
#include <functional>
#include <optional>

class QToolButton;
class QPushButton;

namespace marcora::core {
class Prompter;
}

namespace marcora::ui {

class JobRunner;
class PageView;

// rep_Preview: pages through a generated report, zooms, prints it, saves it as a prepared report
// (".qrp"), as PDF or as text, and loads prepared reports saved earlier.
class PreviewWindow : public QWidget
{
    Q_OBJECT
public:
    PreviewWindow(const reports::ReportDocument& doc, core::Prompter& prompter, QWidget* parent = nullptr);

    int currentPage() const; // 1-based
    int zoom() const;
    const reports::ReportDocument& document() const { return m_doc; }

    void showPage(int page);
    void setZoom(int percent);
    // Loads a prepared report; a missing file shows "No es posible leer el archivo: " + name.
    bool loadFile(const QString& fileName);
    // Saves by the chosen filter: 0 prepared report (".qrp" added to a name without "."), 1 PDF,
    // 2 text, 3 CSV, 4 Excel workbook.
    bool saveFile(const QString& fileName, int filter);

    // While the report is still being built: the window shows the pages as they come, says
    // "(Cargando...)", and "Cancelar" or closing asks the build to stop.
    void setLoading(bool loading);
    bool isLoading() const { return m_loading; }
    bool cancelRequested() const { return m_cancel; }
    // More pages are available in the document.
    void pagesAvailable();

    // Builds a report into a preview that opens with its first page: `generate` runs on a worker
    // thread with a page hook to install in the generator and the prompter it must talk to; the
    // window is created at the first finished page, and the user can page, zoom and cancel while
    // the rest is built. Nothing when the build gave no document (its message was shown) or was
    // cancelled.
    using PageHook = std::function<bool(const reports::ReportDocument&)>;
    using Generate =
        std::function<std::optional<reports::ReportDocument>(const PageHook& hook, core::Prompter& prompter)>;
    static PreviewWindow* build(const Generate& generate, core::Prompter& prompter, QWidget* parent,
                                const std::function<void(PreviewWindow*)>& opened = {});

signals:
    void loadingFinished();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void updateCaption();
    void requestCancel();
    void printReport();
    void chooseSaveFile();
    void chooseLoadFile();
    // Runs a save or a read on the job runner; `showProgress` for a long one, which can be stopped.
    bool runFileJob(const std::function<bool(const reports::ReportDocument::Progress&)>& work,
                    bool showProgress, bool* stopped = nullptr);

    reports::ReportDocument m_doc;
    core::Prompter& m_prompter;
    bool m_loading = false;
    bool m_cancel = false;
    std::function<void()> m_onCancel; // tells the build running below the window
    int m_shownCount = -1;

    // Reads prepared reports off the window's thread; the window stays painted meanwhile.
    JobRunner* m_jobs;
    PageView* m_pages;
    QToolButton* m_print;
    QToolButton* m_load;
    QToolButton* m_save;
    QPushButton* m_close;
    QPushButton* m_cancelButton;
};

} // namespace marcora::ui
