/*
 * Builds and drives the single help viewer: a contents tree and a search tab beside a text browser
 * that shows HTML pages from a folder. At construction, loadPages() reads every .html file in
 * helpDir() once. For each it keeps the file name, its title and a folded plain-text copy that
 * search() scans, and it orders the contents tree by the links in index.html. openPage() shows a
 * file and syncs the tree selection; showMissing() shows a notice instead and clears the current
 * page. The static showHelp() and showHelpFor() go through instance(), which keeps one window
 * behind a QPointer and moves it under the active modal dialog.
 */
#include "helpwindow.h"

#include "helptopics.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace marcora::ui {

namespace {

// An empty string means no override has been set.
QString& overrideDir()
{
    static QString dir;
    return dir;
}

// Lower case without accents, so that "dia" finds "día".
QString fold(const QString& s)
{
    // Decomposition splits a letter such as "í" into "i" plus a combining accent, and removing the
    // combining range U+0300 to U+036F below leaves the base letter. So "Día" becomes "dia".
    QString out = s.normalized(QString::NormalizationForm_D).toLower();
    out.remove(QRegularExpression(QStringLiteral("[\\x{0300}-\\x{036f}]")));
    return out;
}

} // namespace

void HelpWindow::setHelpDir(const QString& dir)
{
    // Pages already loaded by an open window stay as they are, but openPage() resolves files
    // against the new folder from then on.
    overrideDir() = dir;
}

QString HelpWindow::helpDir()
{
    // The order of precedence is the override, then the environment variable, then the first of
    // three folders relative to the executable that holds an index.html.
    if (!overrideDir().isEmpty())
        return overrideDir();
    const QString env = qEnvironmentVariable("MARCORA_HELP_DIR");
    if (!env.isEmpty())
        return env;
    const QString app = QCoreApplication::applicationDirPath();
    for (const QString& candidate :
         {app + QStringLiteral("/../share/marcora/help"), app + QStringLiteral("/../../docs/help"),
          app + QStringLiteral("/../docs/help")}) {
        // A folder counts only if index.html is in it; for example, a build directory two levels
        // below the source tree finds docs/help there.
        if (QFileInfo::exists(candidate + QStringLiteral("/index.html")))
            return QDir(candidate).absolutePath();
    }
    // When no folder qualifies, the installed location is returned anyway, and loadPages() then
    // reports that no pages were found there.
    return app + QStringLiteral("/../share/marcora/help");
}

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    // HelpKeyFilter checks this object name to ignore F1 inside the help, and HelpTopics uses it
    // as the key for the help's own page.
    setObjectName(QStringLiteral("frm_Help"));
    setWindowTitle(QStringLiteral("Ayuda de Marcora"));
    // Deleted on close. The QPointer in instance() then becomes null, so the next request builds a
    // fresh window.
    setAttribute(Qt::WA_DeleteOnClose);

    m_contents = new QTreeWidget(this);
    m_contents->setObjectName(QStringLiteral("tre_Contents"));
    m_contents->setHeaderHidden(true);
    m_contents->setRootIsDecorated(false);
    m_query = new QLineEdit(this);
    m_query->setObjectName(QStringLiteral("txt_Search"));
    m_query->setPlaceholderText(QStringLiteral("Palabras a buscar"));
    auto* go = new QPushButton(QStringLiteral("&Buscar"), this);
    go->setObjectName(QStringLiteral("btn_Search"));
    m_results = new QListWidget(this);
    m_results->setObjectName(QStringLiteral("lst_Results"));
    auto* searchPage = new QWidget(this);
    auto* sl = new QVBoxLayout(searchPage);
    auto* row = new QHBoxLayout;
    row->addWidget(m_query, 1);
    row->addWidget(go);
    sl->addWidget(new QLabel(QStringLiteral("Escriba las palabras a buscar:"), searchPage));
    sl->addLayout(row);
    sl->addWidget(m_results, 1);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tab_Help"));
    m_tabs->addTab(m_contents, QStringLiteral("C&ontenido"));
    m_tabs->addTab(searchPage, QStringLiteral("&Buscar"));
    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("txt_Page"));
    m_browser->setOpenExternalLinks(true);
    auto* split = new QSplitter(this);
    split->addWidget(m_tabs);
    split->addWidget(m_browser);
    split->setStretchFactor(1, 1);
    split->setSizes({270, 590});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(split);
    resize(900, 600);
    // A viewer: Escape puts it away.
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(esc, &QShortcut::activated, this, &QWidget::close);

    // search() returns titles, so each title is matched back to its file by comparing it with the
    // loaded pages. The file is stored in the item's UserRole for the click handler.
    auto runSearch = [this] {
        m_results->clear();
        const QStringList titles = search(m_query->text());
        for (const QString& t : titles) {
            for (const Page& p : std::as_const(m_pages))
                if (p.title == t) {
                    auto* item = new QListWidgetItem(t, m_results);
                    item->setData(Qt::UserRole, p.file);
                }
        }
        // This notice row carries no UserRole data.
        if (titles.isEmpty())
            m_results->addItem(QStringLiteral("(No se encontraron páginas)"));
    };
    connect(go, &QPushButton::clicked, this, runSearch);
    connect(m_query, &QLineEdit::returnPressed, this, runSearch);
    connect(m_results, &QListWidget::itemClicked, this, [this](QListWidgetItem* i) {
        const QString f = i->data(Qt::UserRole).toString();
        // An empty file name comes from the "no pages found" row, and clicking it opens nothing.
        if (!f.isEmpty())
            openPage(f);
    });
    connect(m_contents, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* i) { openPage(i->data(0, Qt::UserRole).toString()); });
    // Runs last, once the tree and browser it fills exist.
    loadPages();
}

void HelpWindow::loadPages()
{
    const QDir dir(helpDir());
    // Lets relative links resolve in the help folder, such as href="index.html" in the
    // missing-page notice.
    m_browser->setSearchPaths({dir.absolutePath()});
    // Sorted by name, so pages are alphabetical before the reorder below. A missing folder yields
    // an empty list.
    const QStringList files = dir.entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
    for (const QString& f : files) {
        QFile file(dir.filePath(f));
        // Unreadable files are skipped and appear neither in the contents nor in search results.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString html = QString::fromUtf8(file.readAll());
        // Static, so the pattern is compiled once. It is non-greedy, so only the first title is
        // captured. A page without a title is listed under its file name.
        static const QRegularExpression titleRe(QStringLiteral("<title>(.*?)</title>"),
                                                QRegularExpression::CaseInsensitiveOption);
        const auto m = titleRe.match(html);
        QTextDocument doc;
        // Rendering through QTextDocument drops tags and decodes entities, so search matches
        // visible text rather than markup.
        doc.setHtml(html);
        m_pages.append({f, m.hasMatch() ? m.captured(1).trimmed() : f, fold(doc.toPlainText())});
    }
    // The contents list follows the index page, which orders the topics as a user learns them
    // (setup first, daily work after); a page the index does not link goes last, by file name.
    QStringList order{QStringLiteral("index.html")};
    // This loop only picks the index page out of the loaded ones. If index.html did not load,
    // order holds just its name and the other pages keep their alphabetical order.
    for (const Page& p : std::as_const(m_pages)) {
        if (p.file != QLatin1String("index.html"))
            continue;
        QFile index(dir.filePath(p.file));
        if (index.open(QIODevice::ReadOnly)) {
            // Captures link targets ending in .html and stops at a quote or "#", so
            // "tablero.html#x" counts as tablero.html. Targets are kept in first-seen order
            // without repeats.
            static const QRegularExpression linkRe(QStringLiteral("href=\"([^\"#]+\\.html)"));
            auto it = linkRe.globalMatch(QString::fromUtf8(index.readAll()));
            while (it.hasNext()) {
                const QString f = it.next().captured(1);
                if (!order.contains(f))
                    order << f;
            }
        }
    }
    // Pages not in the list get rank order.size(), which places them after every listed page. With
    // order = {index.html, usuarios.html}, index ranks 0, usuarios ranks 1 and any other page
    // ranks 2.
    const auto rank = [&order](const Page& p) {
        const qsizetype i = order.indexOf(p.file);
        return i < 0 ? order.size() : i;
    };
    // The sort is stable, so pages of equal rank, the unlisted ones, keep the alphabetical order
    // from entryList.
    std::stable_sort(m_pages.begin(), m_pages.end(),
                     [&rank](const Page& a, const Page& b) { return rank(a) < rank(b); });
    for (const Page& p : std::as_const(m_pages)) {
        auto* item = new QTreeWidgetItem(m_contents, {p.title});
        item->setData(0, Qt::UserRole, p.file);
    }
    // Only when the folder gave no page at all. The path is escaped because it goes into HTML.
    if (m_pages.isEmpty())
        m_browser->setHtml(QStringLiteral("<p>No se encontraron las páginas de ayuda en %1.</p>")
                               .arg(dir.absolutePath().toHtmlEscaped()));
}

QStringList HelpWindow::search(const QString& text)
{
    // Folds the query the same way as the page text, then splits on runs of whitespace and drops
    // empty pieces.
    const QStringList words =
        fold(text).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    QStringList out;
    // An empty or all-blank query matches nothing rather than every page.
    if (words.isEmpty())
        return out;
    for (const Page& p : std::as_const(m_pages)) {
        bool all = true;
        for (const QString& w : words)
            all = all && p.plain.contains(w);
        if (all)
            out << p.title;
    }
    return out;
}

void HelpWindow::openPage(const QString& fileName)
{
    // Resolved against helpDir() afresh, not against the folder loaded at construction.
    const QString path = QDir(helpDir()).filePath(fileName);
    if (!QFileInfo::exists(path)) {
        showMissing(QStringLiteral("La página de ayuda «%1» no se encontró en %2.")
                        .arg(fileName, QDir(helpDir()).absolutePath()));
        return;
    }
    // Set only once the file is known to exist, so currentPage() stays empty while a notice is
    // shown.
    m_current = fileName;
    m_browser->setSource(QUrl::fromLocalFile(path));
    // Selects the tree entry for this file. If no entry matches, the previous selection stays.
    for (int i = 0; i < m_contents->topLevelItemCount(); ++i)
        if (m_contents->topLevelItem(i)->data(0, Qt::UserRole).toString() == fileName)
            m_contents->setCurrentItem(m_contents->topLevelItem(i));
}

void HelpWindow::showMissing(const QString& what)
{
    // Both are cleared so that neither the current page nor the tree selection points at a page
    // that is not shown.
    m_current.clear();
    m_contents->clearSelection();
    m_browser->setHtml(QStringLiteral("<h1>Página no disponible</h1><p>%1</p><p>Consulte el "
                                      "<a href=\"index.html\">Contenido</a> o use la pestaña "
                                      "<b>Buscar</b>.</p>")
                           .arg(what.toHtmlEscaped()));
}

void HelpWindow::showSearch()
{
    // Index 1 is the search tab, the second tab added in the constructor.
    m_tabs->setCurrentIndex(1);
    m_query->setFocus();
}

HelpWindow* HelpWindow::instance(QWidget* parent)
{
    static QPointer<HelpWindow> window;
    // Created on first use, or again after the previous window closed and was deleted; parent only
    // matters at that point.
    if (!window)
        window = new HelpWindow(parent);
    // A modal dialog blocks every window that is not its own: the help goes with it.
    QWidget* modal = QApplication::activeModalWidget();
    // The parent check avoids reparenting on every call. Reparenting hides a widget in Qt, so a
    // window that was visible is shown again.
    if (modal && modal != window && window->parentWidget() != modal) {
        const bool shown = window->isVisible();
        window->setParent(modal, Qt::Window);
        if (shown)
            window->show();
    }
    return window;
}

HelpWindow* HelpWindow::showHelpFor(QWidget* w)
{
    QString title;
    const QString page = HelpTopics::pageFor(w, &title);
    // The help belongs to the outermost window (the main window), not to the one F1 was pressed
    // in: closing a list must not take the help with it.
    QWidget* root = w ? w->window() : nullptr;
    // Each step moves to the window of the parent, ending at the top window.
    while (root && root->parentWidget())
        root = root->parentWidget()->window();
    HelpWindow* help = instance(root);
    // Switches to the contents tab, where openPage() marks the page.
    help->m_tabs->setCurrentIndex(0);
    // An empty page means no window up the chain had one; the notice names the window F1 was
    // pressed in.
    if (page.isEmpty())
        help->showMissing(QStringLiteral("La ventana «%1» todavía no tiene una página de ayuda.").arg(title));
    else
        help->openPage(page);
    // Raising and activating also bring an already open help window to the front.
    help->show();
    help->raise();
    help->activateWindow();
    return help;
}

HelpWindow* HelpWindow::showHelp(QWidget* parent, const QString& what)
{
    HelpWindow* window = instance(parent);
    // Any string other than the three keywords is taken as a page file name; an empty string opens
    // the index.
    if (what == QLatin1String("buscar")) {
        window->showSearch();
        window->openPage(QStringLiteral("index.html"));
    } else if (what == QLatin1String("ayuda")) {
        window->m_tabs->setCurrentIndex(0);
        window->openPage(QStringLiteral("como-usar-la-ayuda.html"));
    } else if (what == QLatin1String("contenido") || what.isEmpty()) {
        window->m_tabs->setCurrentIndex(0);
        window->openPage(QStringLiteral("index.html"));
    } else {
        window->openPage(what);
    }
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

} // namespace marcora::ui
