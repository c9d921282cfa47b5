/*
 * Lets the user pick the folder that holds the NomiPaq database. A tree showing only directories
 * reports each new current folder to highlight(), which checks it with holdsDatabase, updates the
 * status text, enables "Aceptar" and records the folder. folder() is empty unless the last current
 * folder passed that check.
 */
#include "nomipaqfolderdialog.h"

#include <QDir>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace marcora::ui {

bool NomipaqFolderDialog::holdsDatabase(const QString& folder)
{
    // An empty path is refused up front, since QDir on an empty string would mean the working
    // directory.
    if (folder.isEmpty())
        return false;
    // One matching file is enough; directories whose names match the pattern do not count.
    return !QDir(folder).entryList({QStringLiteral("nom100*.db")}, QDir::Files).isEmpty();
}

NomipaqFolderDialog::NomipaqFolderDialog(const QString& start, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dlg_NomipaqFolder"));
    setWindowTitle(QStringLiteral("Marcora"));
    auto* text = new QLabel(QStringLiteral("Indique la ubicación de la base de datos de NomiPaq."), this);
    m_model = new QFileSystemModel(this);
    // Drives are listed so that drive roots appear as top-level entries.
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_model->setRootPath(QDir::rootPath());
    m_tree = new QTreeView(this);
    m_tree->setObjectName(QStringLiteral("tre_Folders"));
    m_tree->setModel(m_model);
    // Column 0 is the name; the size, type and date columns are hidden.
    for (int c = 1; c < m_model->columnCount(); ++c)
        m_tree->hideColumn(c);
    m_tree->header()->hide();
    m_status = new QLabel(QStringLiteral("No se han encontrado los archivos de la base de datos"), this);
    m_status->setObjectName(QStringLiteral("lbl_Status"));
    m_ok = new QPushButton(QStringLiteral("&Aceptar"), this);
    // Stays disabled until highlight() finds a database.
    m_ok->setEnabled(false);
    auto* cancel = new QPushButton(QStringLiteral("&Cancelar"), this);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& idx) { highlight(m_model->filePath(idx)); });
    auto* bl = new QHBoxLayout;
    bl->addWidget(m_status, 1);
    bl->addWidget(m_ok);
    bl->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(m_tree, 1);
    layout->addLayout(bl);
    resize(480, 420);
    // If the start path has no valid index, nothing is selected and OK stays disabled.
    const QString begin = start.isEmpty() ? QDir::homePath() : start;
    const QModelIndex idx = m_model->index(begin);
    if (idx.isValid()) {
        m_tree->setCurrentIndex(idx);
        m_tree->scrollTo(idx);
    }
}

void NomipaqFolderDialog::highlight(const QString& path)
{
    const bool found = holdsDatabase(path);
    m_status->setText(found ? QStringLiteral("Base de datos Encontrada")
                            : QStringLiteral("Base de Datos NO encontrada"));
    m_ok->setEnabled(found);
    // Cleared on failure so folder() never returns a folder that failed the check.
    m_folder = found ? path : QString();
}

} // namespace marcora::ui
