#pragma once

#include <QDialog>

class QTimer;

namespace marcora::ui {

// The splash shown at start: product name, version, the installation's user and organisation.
// It closes itself after twenty ticks of 100 ms.
class LogoWindow : public QDialog
{
    Q_OBJECT
public:
    LogoWindow(const QString& regUser, const QString& regCompany, QWidget* parent = nullptr);
    int ticks() const { return m_counter; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void tmr_TimerTimer();

    QTimer* m_timer;
    int m_counter = 0;
};

} // namespace marcora::ui
