#pragma once

#include <QWidget>

class QLineEdit;
class QListWidget;
class QTabWidget;
class QTextBrowser;
class QTreeWidget;

namespace marcora::ui {

// The help window over the Spanish HTML pages installed with the program: contents, search
// across every page, and the page itself.
class HelpWindow : public QWidget
{
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);

    // Where the pages are: $MARCORA_HELP_DIR, the installed share folder, or the source tree.
    static QString helpDir();
    static void setHelpDir(const QString& dir);

    // Opens (or raises) the one help window: "contenido", "buscar", "ayuda" or a page file name.
    static HelpWindow* showHelp(QWidget* parent, const QString& what);
    // Opens the page of the window holding `w` (F1), or says that it has none.
    static HelpWindow* showHelpFor(QWidget* w);

    // The page file shown now; empty while a notice (missing page) is shown.
    QString currentPage() const { return m_current; }

    void openPage(const QString& fileName);
    void showSearch();
    // Titles of the pages whose text holds every word of `text` (case and accents ignored).
    QStringList search(const QString& text);

private:
    struct Page
    {
        QString file;
        QString title;
        QString plain;
    };
    void loadPages();
    void showMissing(const QString& what);
    // Keeps the window usable over a modal dialog: there it becomes the dialog's own window.
    static HelpWindow* instance(QWidget* parent);

    QList<Page> m_pages;
    QTabWidget* m_tabs;
    QTreeWidget* m_contents;
    QLineEdit* m_query;
    QListWidget* m_results;
    QTextBrowser* m_browser;
    QString m_current;
};

} // namespace marcora::ui
