#pragma once

#include "analysis/dayexplainer.h"

#include <QDate>
#include <QWidget>
#include <functional>

class QDateEdit;
class QLabel;
class QPagedPaintDevice;
class QPainter;
class QPlainTextEdit;

namespace marcora::core {
class Prompter;
}

namespace marcora::ui {

class DayTimeline;

// "Explicación del día": one employee-day analysed again with the reasons for its result, a
// timeline picture of the day and whether the stored row agrees. Printable and savable as PNG
// or PDF. Reads only.
class DayExplanationWindow : public QWidget
{
    Q_OBJECT
public:
    DayExplanationWindow(core::Prompter& prompter, const QString& card, const QString& name,
                         const QDate& date, QWidget* parent = nullptr);
    ~DayExplanationWindow() override;

    // Opens the window as its own top-level window, deleted when closed.
    static DayExplanationWindow* open(core::Prompter& prompter, const QString& card, const QString& name,
                                      const QDate& date, QWidget* parent);

    void setDate(const QDate& date);
    const analysis::DayExplanation& explanation() const { return m_explanation; }
    bool isLoaded() const { return m_loaded; }

    bool savePng(const QString& path);
    bool savePdf(const QString& path);

    // The save dialog (tests replace it): given the title and the filter, the chosen path or empty.
    std::function<QString(const QString& title, const QString& filter, const QString& suggested)>
        saveFileDialog;

private:
    void reload();
    void printClicked();
    void pngClicked();
    void pdfClicked();
    // The path chosen to save in (empty when cancelled), through the replaceable dialog.
    QString askSavePath(const QString& title, const QString& filter, const QString& extension);
    // Title, picture and text over as many pages as the text needs.
    void renderDocument(QPagedPaintDevice& device);
    QString suggestedName(const QString& extension) const;

    core::Prompter& m_prompter;
    QString m_card;
    QString m_name;
    analysis::DayExplanation m_explanation;
    bool m_loaded = false;
    QLabel* m_heading;
    QDateEdit* m_date;
    DayTimeline* m_timeline;
    QLabel* m_comparison;
    QPlainTextEdit* m_text;
};

} // namespace marcora::ui
