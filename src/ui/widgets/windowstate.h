#pragma once

#include <QObject>

class QWidget;

namespace marcora::ui {

// Every window's size, place and splitters, kept in the user's own state (core::UserState) under
// the window's object name. Once installed, a top-level window with an object name gets them
// back the first time it is shown and keeps them when it is hidden or closed; a window shown for
// the first time opens beside the main window's option bar, never over it. Whatever was saved,
// a window never opens larger than the screen's free area or outside it.
class WindowState : public QObject
{
    Q_OBJECT
public:
    // Watches every window of the application (once; later calls do nothing).
    static void install();

    // What the watcher does, for a window shown before the watcher existed.
    static void restore(QWidget* window);
    static void save(QWidget* window);
    // Shrinks and moves `window` so that its frame lies inside the free area of its screen.
    static void fitToScreen(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

} // namespace marcora::ui
