#pragma once

#include "core/prompter.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <functional>

class QAction;
class QLabel;
class QMenu;
class QSplitter;
class QStackedWidget;

namespace marcora::ui {

class OptionBar;

// frm_Main: the option bar, the menu and the status line from which every function is reached.
// Every bar item and "&Opciones" entry goes through one dispatch table; an entry whose window
// does not exist in this build is shown disabled.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    // How one function window is opened: it returns the window (already shown, or run modally
    // and then null).
    using Opener = std::function<QWidget*(MainWindow&)>;

    struct Entry
    {
        int tag;
        int group;       // 0 catalogues, 1 clock events, 2 reports, 3 system
        QString caption; // bar item
        int icon;
        QString description;
        QString menuText;
        QString menuName; // objectName of the menu action
        QString menuHint;
        std::function<bool()> shown;
        bool resetsShared = true;
        Opener open; // empty: the window does not exist yet
    };

    explicit MainWindow(core::Prompter& prompter, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Called once the window may really close (close question answered Yes).
    void setShutdown(std::function<void()> fn) { m_shutdown = std::move(fn); }

    void refreshAll();
    // Ends the program without the closing question.
    void closeWithoutQuestion();
    // After a restore replaced the data: every function window closes and `reopen` takes the
    // session again (options, division, login); the program ends when it gives false or is unset.
    void setReopenSession(std::function<bool()> reopen) { m_reopen = std::move(reopen); }
    void reopenSession();
    void closeAllForms(const QString& exceptName = QString());
    void resetSharedDatasets();
    void setOutlookSpeed(int speed);
    // Runs what a click on a bar item of a function folder or its menu entry runs.
    void dispatch(int tag);

    OptionBar* optionBar() const { return m_bar; }
    core::Prompter& prompter() const { return m_prompter; }
    const QList<Entry>& entries() const { return m_entries; }
    QAction* menuAction(int tag) const;
    QString userText() const;

    // Tracks a non-modal function window so that closeAllForms can find it.
    void adopt(QWidget* window);

    // "Importar datos de una instalación anterior...": asks for the old database folder (through
    // `legacyFolderChooser` when set, for tests) and runs the migration. Administrators only.
    void migrateLegacy();
    std::function<QString()> legacyFolderChooser;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void buildEntries();
    void buildMenus();
    void buildStatus();
    QWidget* buildGuide();
    // Shows the first steps in place of the empty desk while there is nothing to work on.
    void updateGuide();
    void fitUserPanel();
    void divisionClicked(int tag, const QString& caption);
    void toggleBar(bool show);
    void toggleStatus(bool show);
    void writeViewSetting(const QString& name, bool on);
    void openHelp(const QString& what);
    void openAddress(const QString& key);
    void openAbout();
    QWidget* openWindow(const Entry& e);

    core::Prompter& m_prompter;
    OptionBar* m_bar = nullptr;
    QSplitter* m_splitter = nullptr;
    QStackedWidget* m_desk = nullptr;
    QList<QPair<int, QWidget*>> m_steps; // guide step: bar tag, its button
    QLabel* m_guideNote = nullptr;
    QLabel* m_panUser = nullptr;
    QLabel* m_panCompany = nullptr;
    QLabel* m_panHint = nullptr;
    QMenu* m_menuOptions = nullptr;
    QList<QAction*> m_separators; // one per group
    QAction* m_actBar = nullptr;
    QAction* m_actStatus = nullptr;
    QAction* m_actMigrate = nullptr;
    QList<QAction*> m_speedActions;
    QList<Entry> m_entries;
    QList<QAction*> m_entryActions;
    QList<QPointer<QWidget>> m_windows;
    std::function<void()> m_shutdown;
    std::function<bool()> m_reopen;
    bool m_noDivisionNoticeDone = false;
    bool m_closing = false;
    bool m_noQuestion = false;
};

} // namespace marcora::ui
