/*
 * Frameless splash dialog showing the product name, a subtitle, the version and the registered
 * user and company. Each showing resets a tick counter, sets a wait cursor and starts a 100 ms
 * timer; the twentieth tick, about two seconds later, stops the timer, restores the cursor and
 * accepts. The cursor set in showEvent is paired with the restore on that last tick, so the
 * pairing holds when the dialog closes through the timer.
 */
#include "logowindow.h"

#include "core/version.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace marcora::ui {

LogoWindow::LogoWindow(const QString& regUser, const QString& regCompany, QWidget* parent)
    : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frm_Logo"));
    setWindowTitle(QStringLiteral("Marcora"));
    // Left off because the dialog is made on the stack and run with exec, as the splash hook does.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setStyleSheet(QStringLiteral(
        "QDialog#frm_Logo { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #1f4e79, "
        "stop:1 #2e75b6); } QLabel { color: white; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 28, 32, 24);
    auto* product = new QLabel(QStringLiteral("Marcora"), this);
    product->setObjectName(QStringLiteral("lbl_Product"));
    QFont f = product->font();
    f.setPointSize(28);
    f.setBold(true);
    product->setFont(f);
    auto* subtitle = new QLabel(QStringLiteral("Control de asistencia"), this);
    auto* version = new QLabel(QStringLiteral("Versión ") + core::programVersion(), this);
    version->setObjectName(QStringLiteral("lbl_Version"));
    auto* user = new QLabel(regUser, this);
    user->setObjectName(QStringLiteral("lbl_RegUser"));
    auto* company = new QLabel(regCompany, this);
    company->setObjectName(QStringLiteral("lbl_RegCompany"));
    layout->addWidget(product);
    layout->addWidget(subtitle);
    layout->addSpacing(24);
    layout->addWidget(version);
    layout->addWidget(user);
    layout->addWidget(company);
    // A fixed 420×240 size keeps the splash the same however long the user or company text is.
    setFixedSize(420, 240);

    m_timer = new QTimer(this);
    m_timer->setInterval(100);
    connect(m_timer, &QTimer::timeout, this, &LogoWindow::tmr_TimerTimer);
}

void LogoWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Reset on each show, so showing the dialog again waits the full twenty ticks.
    m_counter = 0;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_timer->start();
}

void LogoWindow::tmr_TimerTimer()
{
    // Pre-increment: ticks run 1..20 and the twentieth accepts, 20 × 100 ms = 2 s after the show.
    if (++m_counter >= 20) {
        m_timer->stop();
        QApplication::restoreOverrideCursor();
        accept();
    }
}

} // namespace marcora::ui
