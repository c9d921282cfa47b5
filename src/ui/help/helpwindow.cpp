#include "helpwindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace marcora::ui {

namespace {

QString& overrideDir()
{
    static QString dir;
    return dir;
}

// Lower case without accents, so that "dia" finds "día".
QString fold(const QString& s)
{
    QString out = s.normalized(QString::NormalizationForm_D).toLower();
    out.remove(QRegularExpression(QStringLiteral("[\\x{0300}-\\x{036f}]")));
    return out;
}

} // namespace

void HelpWindow::setHelpDir(const QString& dir)
{
    overrideDir() = dir;
}

QString HelpWindow::helpDir()
{
    if (!overrideDir().isEmpty())
        return overrideDir();
    const QString env = qEnvironmentVariable("MARCORA_HELP_DIR");
    if (!env.isEmpty())
        return env;
    const QString app = QCoreApplication::applicationDirPath();
    for (const QString& candidate :
         {app + QStringLiteral("/../share/marcora/help"), app + QStringLiteral("/../../docs/help"),
          app + QStringLiteral("/../docs/help")}) {
        if (QFileInfo::exists(candidate + QStringLiteral("/index.html")))
            return QDir(candidate).absolutePath();
    }
    return app + QStringLiteral("/../share/marcora/help");
}

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frm_Help"));
    setWindowTitle(QStringLiteral("Ayuda de Marcora"));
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
        if (titles.isEmpty())
            m_results->addItem(QStringLiteral("(No se encontraron páginas)"));
    };
    connect(go, &QPushButton::clicked, this, runSearch);
    connect(m_query, &QLineEdit::returnPressed, this, runSearch);
    connect(m_results, &QListWidget::itemClicked, this, [this](QListWidgetItem* i) {
        const QString f = i->data(Qt::UserRole).toString();
        if (!f.isEmpty())
            openPage(f);
    });
    connect(m_contents, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* i) { openPage(i->data(0, Qt::UserRole).toString()); });
    loadPages();
}

void HelpWindow::loadPages()
{
    const QDir dir(helpDir());
    m_browser->setSearchPaths({dir.absolutePath()});
    const QStringList files = dir.entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
    for (const QString& f : files) {
        QFile file(dir.filePath(f));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString html = QString::fromUtf8(file.readAll());
        static const QRegularExpression titleRe(QStringLiteral("<title>(.*?)</title>"),
                                                QRegularExpression::CaseInsensitiveOption);
        const auto m = titleRe.match(html);
        QTextDocument doc;
        doc.setHtml(html);
        m_pages.append({f, m.hasMatch() ? m.captured(1).trimmed() : f, fold(doc.toPlainText())});
    }
    // The contents page leads, the rest follow by file name.
    std::stable_sort(m_pages.begin(), m_pages.end(), [](const Page& a, const Page& b) {
        return (a.file == QLatin1String("index.html")) > (b.file == QLatin1String("index.html"));
    });
    for (const Page& p : std::as_const(m_pages)) {
        auto* item = new QTreeWidgetItem(m_contents, {p.title});
        item->setData(0, Qt::UserRole, p.file);
    }
    if (m_pages.isEmpty())
        m_browser->setHtml(QStringLiteral("<p>No se encontraron las páginas de ayuda en %1.</p>")
                               .arg(dir.absolutePath().toHtmlEscaped()));
}

QStringList HelpWindow::search(const QString& text)
{
    const QStringList words =
        fold(text).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    QStringList out;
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
    m_browser->setSource(QUrl::fromLocalFile(QDir(helpDir()).filePath(fileName)));
    for (int i = 0; i < m_contents->topLevelItemCount(); ++i)
        if (m_contents->topLevelItem(i)->data(0, Qt::UserRole).toString() == fileName)
            m_contents->setCurrentItem(m_contents->topLevelItem(i));
}

void HelpWindow::showSearch()
{
    m_tabs->setCurrentIndex(1);
    m_query->setFocus();
}

HelpWindow* HelpWindow::showHelp(QWidget* parent, const QString& what)
{
    static QPointer<HelpWindow> window;
    if (!window)
        window = new HelpWindow(parent);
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
