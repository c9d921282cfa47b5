#pragma once

#include <QDialog>

namespace marcora::ui {

// frm_Wait: "Procesando" / "Por Favor espere..." with a running bar, shown around long work.
class WaitWindow : public QDialog
{
    Q_OBJECT
public:
    explicit WaitWindow(QWidget* parent = nullptr);

private:
    void setFrameStyle();
};

// Creates and shows the wait window, painted before the caller's work starts.
void showWaitWindow(QWidget* parent = nullptr);
// Closes and frees it.
void closeWaitWindow();

} // namespace marcora::ui
