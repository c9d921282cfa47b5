#pragma once

#include <QHash>
#include <QString>

class QObject;
class QWidget;

namespace marcora::ui {

// Which help page explains which window, and the F1 key that opens it.
class HelpTopics
{
public:
    // Window object name → page file, for every window that has its own page.
    static const QHash<QString, QString>& pages();

    // The page for the window holding `w`: its own, else that of the nearest window below which it
    // was opened (a filter or a message box explains nothing by itself). A window may name its
    // page itself in the property "helpPage". Empty when no window up the chain has one; then
    // `windowTitle` receives the title of the window F1 was pressed in.
    static QString pageFor(const QWidget* w, QString* windowTitle = nullptr);

    // Makes F1 open the page of the window that has the focus, in every window of the program.
    // Installing twice changes nothing.
    static void installKey();
};

} // namespace marcora::ui
