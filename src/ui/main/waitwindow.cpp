/*
 * Shows one frameless "please wait" dialog with a busy bar. A function-local static QPointer
 * tracks the open one, so a second show does nothing and close can find it. The dialog deletes
 * itself when closed.
 */
#include "waitwindow.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

namespace marcora::ui {

namespace {
// The QPointer becomes null by itself once the dialog is destroyed.
QPointer<WaitWindow>& current()
{
    static QPointer<WaitWindow> w;
    return w;
}
} // namespace

WaitWindow::WaitWindow(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frm_Wait"));
    setWindowTitle(QStringLiteral("Marcora"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 18);
    auto* title = new QLabel(QStringLiteral("Procesando"), this);
    title->setObjectName(QStringLiteral("lbl_Procesando"));
    QFont f = title->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 3);
    title->setFont(f);
    auto* text = new QLabel(QStringLiteral("Por Favor espere..."), this);
    text->setObjectName(QStringLiteral("lbl_Espere"));
    auto* bar = new QProgressBar(this);
    bar->setObjectName(QStringLiteral("ani_Wait"));
    // A 0..0 range makes the bar a busy indicator with no percentage.
    bar->setRange(0, 0); // a running animation
    bar->setTextVisible(false);
    layout->addWidget(title, 0, Qt::AlignHCenter);
    layout->addWidget(text, 0, Qt::AlignHCenter);
    layout->addWidget(bar);
    setFrameStyle();
    setMinimumWidth(260);
}

void WaitWindow::setFrameStyle()
{
    setStyleSheet(QStringLiteral("QDialog#frm_Wait { border: 2px solid palette(dark); }"));
}

void showWaitWindow(QWidget* parent)
{
    // While one is open, another call is ignored, including its parent.
    if (current())
        return;
    auto* w = new WaitWindow(parent);
    current() = w;
    w->show();
    // Processing events paints the dialog before the caller's blocking work starts.
    QApplication::processEvents();
}

void closeWaitWindow()
{
    if (current())
        current()->close();
    // Closing only schedules the deletion, so the pointer is cleared at once; a show right after
    // then makes a new window instead of seeing the closing one.
    current() = nullptr;
}

} // namespace marcora::ui
