/*
 * Keeps each tracked window's size, place and splitter positions in the per-user state store
 * between shows. install() puts one event filter on the application. The filter restores a window
 * on its first programmatic Show and saves it on each programmatic Hide. A dynamic property marks
 * a window as restored, so later shows leave it where the user put it and hides of never-restored
 * windows write nothing. restore reads the saved geometry, places a window with nothing saved
 * inside the main window's desk panel, restores its splitters, and last clamps the window to the
 * screen with fitToScreen.
 */
#include "windowstate.h"

#include "core/userstate.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFileDialog>
#include <QMessageBox>
#include <QProgressDialog>
#include <QScreen>
#include <QSplitter>
#include <QWidget>

namespace marcora::ui {

namespace {

// Set on a window once its state was given back, so a second show (the report wizard is hidden
// and shown again) keeps where the user has it now.
const char* const kRestored = "marcoraStateRestored";

// Keys read "ventanas/<objectName>/<what>"; for example, frm_Main's geometry goes under
// "ventanas/frm_Main/geometria". Two windows with the same object name share entries.
QString key(const QWidget* window, const QString& what)
{
    return QStringLiteral("ventanas/") + window->objectName() + QLatin1Char('/') + what;
}

// Splash, wait and login boxes are placed by their own code; messages and file choosers are Qt's.
bool tracked(const QWidget* w)
{
    // Unnamed widgets and non-windows are skipped first; a window must also be a plain window or
    // dialog, so tool windows and popups never qualify.
    if (!w->isWindow() || w->objectName().isEmpty())
        return false;
    const Qt::WindowType type = w->windowType();
    if (type != Qt::Window && type != Qt::Dialog)
        return false;
    if (qobject_cast<const QMessageBox*>(w) || qobject_cast<const QFileDialog*>(w) ||
        qobject_cast<const QProgressDialog*>(w))
        return false;
    const QString name = w->objectName();
    if (!name.startsWith(QLatin1String("frm_")) && !name.startsWith(QLatin1String("dlg_")))
        return false;
    return name != QLatin1String("frm_Logo") && name != QLatin1String("frm_Wait") &&
           name != QLatin1String("frm_Login");
}

QList<QSplitter*> splitters(QWidget* window)
{
    QList<QSplitter*> list;
    // findChildren also reaches splitters inside child windows. Keeping only those whose window()
    // is this one stops a dialog's splitters from also being saved under its parent.
    for (QSplitter* s : window->findChildren<QSplitter*>())
        if (s->window() == window)
            list << s;
    return list;
}

QString splitterName(const QList<QSplitter*>& all, int i)
{
    const QString name = all.at(i)->objectName();
    // Unnamed splitters fall back to their index, e.g. "divisor1". Adding or reordering splitters
    // shifts these keys, so a stored state is then applied to a different splitter.
    return name.isEmpty() ? QStringLiteral("divisor%1").arg(i) : name;
}

// The free area right of the main window's option bar, where a function window belongs.
QRect deskArea(const QWidget* window)
{
    const QWidget* parent = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    // An invalid QRect tells restore to leave a first-time window where Qt placed it.
    if (!parent || !parent->isVisible() || parent->objectName() != QLatin1String("frm_Main"))
        return {};
    const auto* desk = parent->findChild<QWidget*>(QStringLiteral("pnl_Desk"));
    if (!desk || !desk->isVisible())
        return {};
    return QRect(desk->mapToGlobal(QPoint(0, 0)), desk->size());
}

} // namespace

void WindowState::install()
{
    static WindowState* watcher = nullptr;
    // The function-static pointer turns later calls into no-ops. Without qApp there is nothing to
    // filter. The watcher is parented to qApp, so it is destroyed with it.
    if (watcher || !qApp)
        return;
    watcher = new WindowState(qApp);
    qApp->installEventFilter(watcher);
}

void WindowState::fitToScreen(QWidget* window)
{
    if (window->isMaximized() || window->isFullScreen())
        return;
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect free = screen->availableGeometry();
    // The frame the window manager adds, as far as it is known before showing.
    const QRect frame = window->frameGeometry();
    // qMax keeps a frame reported smaller than the client area from enlarging the room.
    const QSize extra(qMax(0, frame.width() - window->width()), qMax(0, frame.height() - window->height()));
    const QSize room = free.size() - extra;
    // The minimum size wins over the room. A window whose minimum exceeds the free area stays at
    // its minimum and is then pinned to the area's left and top edges.
    QSize size = window->size().boundedTo(room).expandedTo(window->minimumSize());
    if (size != window->size())
        window->resize(size);
    QPoint pos = window->pos();
    pos.setX(
        qBound(free.left(), pos.x(), qMax(free.left(), free.right() + 1 - size.width() - extra.width())));
    pos.setY(
        qBound(free.top(), pos.y(), qMax(free.top(), free.bottom() + 1 - size.height() - extra.height())));
    if (pos != window->pos())
        window->move(pos);
}

void WindowState::restore(QWidget* window)
{
    // The window is marked before anything else, so one whose state cannot be restored is still
    // saved on hide and is not retried on the next show.
    window->setProperty(kRestored, true);
    const QByteArray geometry =
        core::UserState::value(key(window, QStringLiteral("geometria"))).toByteArray();
    // Desk placement happens only when nothing usable was saved; otherwise the saved place stands.
    if (geometry.isEmpty() || !window->restoreGeometry(geometry)) {
        const QRect desk = deskArea(window);
        if (desk.isValid()) {
            // A first opening: inside the desk, as large as the window wants and the desk allows.
            window->resize(window->size().boundedTo(desk.size()).expandedTo(window->minimumSize()));
            window->move(desk.topLeft() + QPoint(8, 8));
        }
    }
    const QList<QSplitter*> all = splitters(window);
    for (int i = 0; i < all.size(); ++i) {
        const QByteArray state = core::UserState::value(key(window, splitterName(all, i))).toByteArray();
        if (!state.isEmpty())
            all.at(i)->restoreState(state);
    }
    // This runs last so that a geometry saved on a larger or now-absent screen is pulled back into
    // view.
    fitToScreen(window);
}

void WindowState::save(QWidget* window)
{
    core::UserState::setValue(key(window, QStringLiteral("geometria")), window->saveGeometry());
    const QList<QSplitter*> all = splitters(window);
    for (int i = 0; i < all.size(); ++i)
        core::UserState::setValue(key(window, splitterName(all, i)), all.at(i)->saveState());
}

bool WindowState::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Only shows and hides caused by the program count. Spontaneous ones sent by the window
    // system, such as on minimising, are ignored.
    if ((type == QEvent::Show || type == QEvent::Hide) && watched->isWidgetType() && !event->spontaneous()) {
        auto* w = static_cast<QWidget*>(watched);
        if (tracked(w)) {
            // Each window is restored once. A hide saves only windows that were restored, so a
            // window that was never restored cannot overwrite stored state.
            if (type == QEvent::Show && !w->property(kRestored).toBool())
                restore(w);
            else if (type == QEvent::Hide && w->property(kRestored).toBool())
                save(w);
        }
    }
    // The filter never consumes an event; every event continues to its target.
    return QObject::eventFilter(watched, event);
}

} // namespace marcora::ui
