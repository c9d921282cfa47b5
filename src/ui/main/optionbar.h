#pragma once

#include <QIcon>
#include <QToolBox>

class QListWidget;
class QListWidgetItem;

namespace marcora::ui {

// The option bar: folders, one open at a time, each a list of large icons with captions.
// Every item carries a tag (what a click dispatches on) and a description for the status line.
class OptionBar : public QToolBox
{
    Q_OBJECT
public:
    explicit OptionBar(QWidget* parent = nullptr);

    // Removes every folder but the first and every item of the first.
    void reset(const QString& firstFolder);
    int addFolder(const QString& caption);
    QListWidgetItem* addItem(int folder, const QString& caption, const QIcon& icon,
                             const QString& description, int tag, bool enabled = true);
    QListWidget* folderList(int folder) const;
    int folderIndex(const QString& caption) const;
    QStringList folderCaptions() const;
    QStringList itemCaptions(int folder) const;
    QListWidgetItem* findItem(int folder, const QString& caption) const;

    // 1 slow, 5 medium, 10 fast: how many lines the lists move per wheel step.
    void setScrollStep(int step);
    int scrollStep() const { return m_step; }

    static constexpr int kTagRole = Qt::UserRole + 1;
    static constexpr int kDescriptionRole = Qt::UserRole + 2;

signals:
    void itemActivated(int folder, int tag, const QString& caption);
    void itemHovered(const QString& description);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QListWidget* makeList();
    int m_step = 1;
};

} // namespace marcora::ui
