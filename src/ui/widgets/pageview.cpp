/*
 * Builds a preview's tool bar, scroll area and page label, and turns page, zoom and fit requests
 * into calls to the owner's Source. showPage and setZoom clamp their argument, set their spin box
 * with its signals blocked so the box's handler does not run again, and redraw through render.
 * setFit and resizeEvent go through refit, which derives a zoom from the viewport size and the
 * page size. m_fit decides whether a resize changes the zoom, and markFit keeps the checked state
 * of the three fit buttons in step with it.
 */
#include "pageview.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QShortcut>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace marcora::ui {

// The icon comes from the parent's style, so `parent` must not be null.
QToolButton* makeToolButton(QWidget* parent, const char* name, QStyle::StandardPixmap icon,
                            const QString& text, const QString& hint)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setIcon(parent->style()->standardIcon(icon));
    b->setText(text);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    return b;
}

PageView::PageView(Source source, int maxZoom, QWidget* parent)
    : QWidget(parent), m_source(std::move(source)), m_maxZoom(maxZoom)
{
    m_bar = new QHBoxLayout;
    m_bar->setSpacing(4);
    auto* pageLabel = new QLabel(QStringLiteral("Pá&gina"), this);
    m_pageBox = new QSpinBox(this);
    m_pageBox->setObjectName(QStringLiteral("spn_Page"));
    // The page range starts at 1..1; showPage raises the maximum to the page count.
    m_pageBox->setRange(1, 1);
    pageLabel->setBuddy(m_pageBox);
    auto* first = makeToolButton(this, "btn_First", QStyle::SP_MediaSkipBackward, QString(),
                                 QStringLiteral("Ir a la primer página"));
    auto* prior = makeToolButton(this, "btn_Prior", QStyle::SP_MediaSeekBackward, QString(),
                                 QStringLiteral("Ir a la página anterior"));
    auto* next = makeToolButton(this, "btn_Next", QStyle::SP_MediaSeekForward, QString(),
                                QStringLiteral("Ir a la siguiente página"));
    auto* last = makeToolButton(this, "btn_Last", QStyle::SP_MediaSkipForward, QString(),
                                QStringLiteral("Ir a la última página"));
    auto* zoomLabel = new QLabel(QStringLiteral("&Zoom"), this);
    m_zoomBox = new QSpinBox(this);
    m_zoomBox->setObjectName(QStringLiteral("spn_Zoom"));
    // These are the same bounds that setZoom clamps to, so the box and m_zoom agree.
    m_zoomBox->setRange(10, maxZoom);
    m_zoomBox->setSingleStep(10);
    m_zoomBox->setValue(100);
    zoomLabel->setBuddy(m_zoomBox);
    m_width = makeToolButton(this, "btn_Width", QStyle::SP_ToolBarHorizontalExtensionButton,
                             QStringLiteral("Ancho"), QStringLiteral("Ver ancho de página"));
    m_full = makeToolButton(this, "btn_Full", QStyle::SP_FileDialogContentsView, QStringLiteral("100%"),
                            QStringLiteral("Ver al 100% de acercamiento"));
    m_whole = makeToolButton(this, "btn_Whole", QStyle::SP_FileDialogDetailedView, QStringLiteral("Página"),
                             QStringLiteral("Ver toda la página"));
    // The fit buttons are checkable so the chosen fit shows as pressed; markFit, not a button
    // group, keeps at most one of them checked.
    for (QToolButton* b : {m_width, m_full, m_whole}) {
        b->setCheckable(true);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    }
    m_bar->addWidget(pageLabel);
    m_bar->addWidget(m_pageBox);
    for (QToolButton* b : {first, prior, next, last})
        m_bar->addWidget(b);
    m_bar->addSpacing(12);
    m_bar->addWidget(zoomLabel);
    m_bar->addWidget(m_zoomBox);
    for (QToolButton* b : {m_width, m_full, m_whole})
        m_bar->addWidget(b);
    m_bar->addSpacing(12);
    // This index points past the spacing after the zoom buttons and before the stretch. addTool
    // inserts there and advances it, so the owner's tools keep the order in which they were added.
    m_toolsEnd = m_bar->count();
    m_bar->addStretch(1);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("pnl_View"));
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    // The label has no parent until setWidget hands it to the scroll area.
    m_view = new QLabel;
    m_view->setObjectName(QStringLiteral("img_Page"));
    m_scroll->setWidget(m_view);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_bar);
    layout->addWidget(m_scroll, 1);

    // Pages still being built are painted before the next one is drawn.
    auto go = [this](int page) {
        QApplication::processEvents();
        showPage(page);
    };
    connect(first, &QToolButton::clicked, this, [go] { go(1); });
    // Prior on page 1 asks for page 0, which showPage clamps back to 1; Next on the last page is
    // clamped the same way.
    connect(prior, &QToolButton::clicked, this, [this, go] { go(m_page - 1); });
    connect(next, &QToolButton::clicked, this, [this, go] { go(m_page + 1); });
    connect(last, &QToolButton::clicked, this, [this, go] { go(m_source.pageCount()); });
    // Only user edits reach this handler, because showPage sets the box with signals blocked; the
    // check also skips a value that is already shown.
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int v) {
        if (v != m_page)
            showPage(v);
    });
    // Typing a zoom drops any fit, so a later resize keeps the zoom the user chose.
    connect(m_zoomBox, &QSpinBox::valueChanged, this, [this](int v) {
        if (v == m_zoom)
            return;
        m_fit = Fit::None;
        markFit();
        setZoom(v);
    });
    connect(m_width, &QToolButton::clicked, this, [this] { setFit(Fit::Width); });
    // 100% is a fixed zoom, not a fit. setFit clears the fit and markFit unchecks all three
    // buttons, so this button is checked again only afterwards.
    connect(m_full, &QToolButton::clicked, this, [this] {
        setFit(Fit::None);
        m_full->setChecked(true);
        setZoom(100);
    });
    connect(m_whole, &QToolButton::clicked, this, [this] { setFit(Fit::Page); });
    // WindowShortcut makes the paging keys work anywhere in the window holding the view, not only
    // while the view has focus.
    auto key = [this](QKeySequence k, auto f) {
        auto* s = new QShortcut(k, this);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, f);
    };
    // Unlike the page buttons, the keys do not process pending events before drawing.
    key(QKeySequence(Qt::Key_PageDown), [this] { showPage(m_page + 1); });
    key(QKeySequence(Qt::Key_PageUp), [this] { showPage(m_page - 1); });
    key(QKeySequence(Qt::CTRL | Qt::Key_Home), [this] { showPage(1); });
    key(QKeySequence(Qt::CTRL | Qt::Key_End), [this] { showPage(m_source.pageCount()); });
}

void PageView::addTool(QWidget* w)
{
    m_bar->insertWidget(m_toolsEnd++, w);
}

void PageView::addTrailing(QWidget* w)
{
    m_bar->addWidget(w);
}

void PageView::render()
{
    // With no pages the label is emptied and Source::render is never called.
    if (m_source.pageCount() == 0) {
        m_view->clear();
        return;
    }
    // Source::render takes a 0-based index while m_page is 1-based, so page 1 is index 0.
    const QImage img = m_source.render(m_page - 1, m_zoom);
    m_view->setPixmap(QPixmap::fromImage(img));
    m_view->resize(img.size());
}

void PageView::showPage(int page)
{
    // qMax keeps the upper bound at least 1 so the qBound range stays valid. For example,
    // showPage(7) shows page 5 of 5, and shows page 1 when there are no pages.
    const int count = qMax(1, m_source.pageCount());
    m_page = qBound(1, page, count);
    {
        const QSignalBlocker b(m_pageBox);
        m_pageBox->setMaximum(count);
        m_pageBox->setValue(m_page);
    }
    // pageShown is emitted on every call, even when the page did not change.
    emit pageShown(m_page);
    render();
}

void PageView::setZoom(int percent)
{
    // For example, setZoom(5) shows 10%, and a fit computing more than maxZoom is capped at
    // maxZoom.
    m_zoom = qBound(10, percent, m_maxZoom);
    {
        const QSignalBlocker b(m_zoomBox);
        m_zoomBox->setValue(m_zoom);
    }
    render();
}

void PageView::setFit(Fit fit)
{
    m_fit = fit;
    markFit();
    refit();
}

void PageView::markFit()
{
    m_width->setChecked(m_fit == Fit::Width);
    m_whole->setChecked(m_fit == Fit::Page);
    // 100% is never a fit, so any fit change unchecks it.
    m_full->setChecked(false);
}

void PageView::refit()
{
    const QSizeF page = m_source.pageSize();
    // A zero or negative page size leaves the zoom as it is, so no ratio is divided by zero.
    if (m_fit == Fit::None || page.width() <= 0 || page.height() <= 0)
        return;
    // Four pixels are kept free in each direction. For example, a viewport 804 wide on a page 400
    // wide gives 200; Width uses that alone, Page takes the smaller of the two ratios, and the
    // result is truncated to int and then clamped by setZoom.
    const qreal zw = (m_scroll->viewport()->width() - 4) * 100.0 / page.width();
    const qreal zh = (m_scroll->viewport()->height() - 4) * 100.0 / page.height();
    setZoom(int(m_fit == Fit::Width ? zw : qMin(zw, zh)));
}

void PageView::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // Each resize recomputes the zoom only while a fit is chosen; with Fit::None the zoom stays.
    refit();
}

} // namespace marcora::ui
