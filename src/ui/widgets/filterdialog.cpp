/*
 * Lays out the shared range-filter window: a title band, a caption, "Desde:" and "Hasta:" rows
 * holding the subclass's two boxes, and three buttons. Activar closes the window only when the
 * subclass's activate() accepts the range; Desactivar always calls deactivate() and closes;
 * Cancelar rejects and leaves outcome() at Cancelled. The constructor lays nothing out, so the
 * subclass calls build once its boxes exist.
 */
#include "filterdialog.h"

#include "ui/widgets/titlelabel.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace marcora::ui {

FilterDialog::FilterDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frm_Filter"));
    setWindowTitle(QStringLiteral("Marcora Filtro"));
}

void FilterDialog::build(const QString& caption, QWidget* from, QWidget* to)
{
    auto* what = new QLabel(caption, this);
    what->setObjectName(QStringLiteral("lbl_Kind"));
    auto* form = new QFormLayout;
    auto row = [&](const QString& text, QWidget* box) {
        auto* l = new QLabel(text, this);
        // The buddy makes the caption's shortcut move the focus to its box.
        l->setBuddy(box);
        form->addRow(l, box);
    };
    row(QStringLiteral("Desde:"), from);
    row(QStringLiteral("Hasta:"), to);
    auto button = [&](const char* name, const char* text, const char* hint) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(QString::fromUtf8(hint));
        return b;
    };
    auto* activateButton =
        button("btn_Activate", "&Activar", "Activa el filtro con los datos suministrados.");
    // Enter in either box presses Activar.
    activateButton->setDefault(true);
    auto* deactivateButton = button("btn_Deactivate", "&Desactivar", "Desactiva el filtro.");
    auto* cancel =
        button("btn_Cancel", "&Cancelar", "Cancela los cambios hechos y cierra la ventana de filtro.");
    connect(activateButton, &QPushButton::clicked, this, [this] {
        // A refused range keeps the window open with the outcome unchanged.
        if (!activate())
            return;
        // Set before accept(), so a caller reading outcome() after exec() sees it.
        m_outcome = Outcome::Activated;
        accept();
    });
    connect(deactivateButton, &QPushButton::clicked, this, [this] {
        deactivate();
        m_outcome = Outcome::Deactivated;
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(activateButton);
    buttons->addWidget(deactivateButton);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new TitleLabel(QStringLiteral("Filtro"), this));
    layout->addWidget(what);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setMinimumWidth(380);
}

} // namespace marcora::ui
