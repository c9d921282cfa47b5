#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeView;
class QFileSystemModel;

namespace marcora::ui {

// Browse-for-folder for the NomiPaq company database: OK is allowed only on a folder that holds
// a "nom100*.db" file.
class NomipaqFolderDialog : public QDialog
{
    Q_OBJECT
public:
    explicit NomipaqFolderDialog(const QString& start, QWidget* parent = nullptr);
    QString folder() const { return m_folder; }
    static bool holdsDatabase(const QString& folder);

private:
    void highlight(const QString& path);

    QFileSystemModel* m_model;
    QTreeView* m_tree;
    QLabel* m_status;
    QPushButton* m_ok;
    QString m_folder;
};

} // namespace marcora::ui
