/*
 * Builds the option bar as a QToolBox whose folders are icon-mode QListWidgets, all made by
 * makeList with the same look, scroll step and signal wiring. Each item keeps its tag and
 * description in two custom data roles. Hovering an item emits its description, and clicking an
 * enabled one emits the folder index, tag and caption. The bar filters resize events of every list
 * viewport so the grid cell stays as wide as the list, which keeps one item per row. addItem needs
 * its folder to exist, from reset or addFolder, and otherwise returns null.
 */
#include "optionbar.h"

#include <QEvent>
#include <QListWidget>
#include <QScrollBar>

namespace marcora::ui {

OptionBar::OptionBar(QWidget* parent) : QToolBox(parent)
{
    setObjectName(QStringLiteral("olb_Opt"));
    setToolTip(QStringLiteral("Barra de Opciones"));
    setStatusTip(QStringLiteral("Barra de Opciones"));
    setMinimumWidth(215);
    setStyleSheet(QStringLiteral("QToolBox::tab { font-weight: bold; }"));
}

// Each list gets this bar as its viewport's event filter so eventFilter can widen its grid. It
// starts from the current m_step, so folders added after setScrollStep keep the chosen speed.
QListWidget* OptionBar::makeList()
{
    auto* list = new QListWidget(this);
    list->setViewMode(QListView::IconMode);
    // One item per row, centred: the grid is as wide as the list (kept so on resize).
    list->setFlow(QListView::LeftToRight);
    list->setWrapping(true);
    list->setFocusPolicy(Qt::NoFocus);
    list->viewport()->installEventFilter(this);
    list->setMovement(QListView::Static);
    list->setResizeMode(QListView::Adjust);
    list->setIconSize(QSize(32, 32));
    list->setGridSize(QSize(180, 76));
    list->setWordWrap(true);
    list->setSpacing(2);
    list->setMouseTracking(true);
    list->setFrameShape(QFrame::NoFrame);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setStyleSheet(
        QStringLiteral("QListWidget { background: palette(dark); color: palette(bright-text); }"));
    // The single step is m_step times 8, e.g. 5 (medium) gives 40.
    list->verticalScrollBar()->setSingleStep(m_step * 8);
    connect(list, &QListWidget::itemEntered, this,
            [this](QListWidgetItem* item) { emit itemHovered(item->data(kDescriptionRole).toString()); });
    // The folder index is looked up at click time, so it is still right after earlier folders were
    // removed. An item added with enabled false is shown, but its click emits nothing.
    connect(list, &QListWidget::itemClicked, this, [this, list](QListWidgetItem* item) {
        if (!(item->flags() & Qt::ItemIsEnabled))
            return;
        emit itemActivated(indexOf(list), item->data(kTagRole).toInt(), item->text());
    });
    return list;
}

// Folders go from the last down to the second. deleteLater defers each list's deletion to the
// event loop. An existing first folder keeps its caption; firstFolder is used only when there is
// no folder yet.
void OptionBar::reset(const QString& firstFolder)
{
    while (count() > 1) {
        QWidget* w = widget(count() - 1);
        removeItem(count() - 1);
        w->deleteLater();
    }
    if (count() == 0)
        QToolBox::addItem(makeList(), firstFolder);
    // Only the items of the first folder go; its list widget stays.
    folderList(0)->clear();
}

int OptionBar::addFolder(const QString& caption)
{
    auto* list = makeList();
    // count() is read before the add, so the name carries the new folder's index, e.g. the third
    // folder is lst_Folder2.
    list->setObjectName(QStringLiteral("lst_Folder%1").arg(count()));
    return QToolBox::addItem(list, caption);
}

QListWidgetItem* OptionBar::addItem(int folder, const QString& caption, const QIcon& icon,
                                    const QString& description, int tag, bool enabled)
{
    QListWidget* list = folderList(folder);
    // An out-of-range folder index gives null and nothing is added.
    if (!list)
        return nullptr;
    auto* item = new QListWidgetItem(icon, caption, list);
    item->setData(kTagRole, tag);
    item->setData(kDescriptionRole, description);
    item->setToolTip(description);
    item->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
    if (!enabled)
        item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
    return item;
}

QListWidget* OptionBar::folderList(int folder) const
{
    return qobject_cast<QListWidget*>(widget(folder));
}

// Exact caption match; the first match wins, and -1 means none.
int OptionBar::folderIndex(const QString& caption) const
{
    for (int i = 0; i < count(); ++i)
        if (itemText(i) == caption)
            return i;
    return -1;
}

QStringList OptionBar::folderCaptions() const
{
    QStringList out;
    for (int i = 0; i < count(); ++i)
        out << itemText(i);
    return out;
}

QStringList OptionBar::itemCaptions(int folder) const
{
    QStringList out;
    if (QListWidget* list = folderList(folder))
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
    return out;
}

QListWidgetItem* OptionBar::findItem(int folder, const QString& caption) const
{
    if (QListWidget* list = folderList(folder))
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text() == caption)
                return list->item(i);
    return nullptr;
}

// Existing lists change now, and m_step carries the value to lists made later.
void OptionBar::setScrollStep(int step)
{
    m_step = step;
    for (int i = 0; i < count(); ++i)
        if (QListWidget* list = folderList(i))
            list->verticalScrollBar()->setSingleStep(step * 8);
}

} // namespace marcora::ui

namespace marcora::ui {

// Only list viewports are watched. On a resize the grid takes the viewport width minus 2, at least
// 60, with a fixed height of 76. For example, a 215-wide viewport gives a 213-wide cell. The event
// is always passed on.
bool OptionBar::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize) {
        for (int i = 0; i < count(); ++i) {
            QListWidget* list = folderList(i);
            if (list && list->viewport() == watched) {
                const int w = std::max(60, list->viewport()->width() - 2);
                // Resetting an equal size is skipped so that an unchanged width causes no
                // relayout.
                if (list->gridSize().width() != w)
                    list->setGridSize(QSize(w, 76));
            }
        }
    }
    return QToolBox::eventFilter(watched, event);
}

} // namespace marcora::ui
