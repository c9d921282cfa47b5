#pragma once

#include <QDialog>

namespace marcora::ui {

// frm_Filter: the range filters of the browsing windows. The window, its
// "Desde:" / "Hasta:" rows and the "Activar" / "Desactivar" / "Cancelar"
// buttons are shared; a filter only checks and keeps its range.
class FilterDialog : public QDialog
{
    Q_OBJECT
public:
    enum class Outcome { Cancelled, Activated, Deactivated };
    Outcome outcome() const { return m_outcome; }

protected:
    explicit FilterDialog(QWidget* parent);

    // Lays the window out around the two boxes of the range; `caption` says what
    // is filtered.
    void build(const QString& caption, QWidget* from, QWidget* to);
    // Checks and keeps the range shown; false keeps the window open (the reason
    // was said).
    virtual bool activate() = 0;
    // Turns the filter off.
    virtual void deactivate() = 0;

private:
    Outcome m_outcome = Outcome::Cancelled;
};

} // namespace marcora::ui
