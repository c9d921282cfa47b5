#pragma once

#include <QImage>
#include <QSizeF>
#include <QStyle>
#include <QWidget>
#include <functional>

class QHBoxLayout;
class QLabel;
class QScrollArea;
class QSpinBox;
class QToolButton;

namespace marcora::ui {

// A flat tool button of the previews' bars.
QToolButton* makeToolButton(QWidget* parent, const char* name, QStyle::StandardPixmap icon,
                            const QString& text, const QString& hint);

// The paging and zooming part of the print previews: the page box with first/prior/next/last, the
// zoom box with "Ancho", "100%" and "Página", keyboard paging, and the scrolled page image, which
// follows the window's size while a fit is chosen. The owner says how many pages there are, how
// large one is and how to draw it, and adds its own buttons to the bar.
class PageView : public QWidget
{
    Q_OBJECT
public:
    struct Source
    {
        std::function<int()> pageCount;
        // A page's size in screen pixels at 100 %.
        std::function<QSizeF()> pageSize;
        // Page `index` (0-based) drawn at `zoom` percent.
        std::function<QImage(int index, int zoom)> render;
    };
    enum class Fit { None, Width, Page };

    PageView(Source source, int maxZoom, QWidget* parent);

    int page() const { return m_page; } // 1-based
    int zoom() const { return m_zoom; }
    QSpinBox* pageBox() const { return m_pageBox; }
    QSpinBox* zoomBox() const { return m_zoomBox; }

    void showPage(int page);
    void setZoom(int percent);
    void setFit(Fit fit);
    // Draws the page shown again (the document changed).
    void render();
    // Fits the zoom again when a fit is chosen (the page size changed).
    void refit();

    // The owner's buttons: after the zoom buttons, or at the far end of the bar.
    void addTool(QWidget* w);
    void addTrailing(QWidget* w);

signals:
    void pageShown(int page);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void markFit();

    Source m_source;
    int m_maxZoom;
    int m_page = 1;
    int m_zoom = 100;
    Fit m_fit = Fit::None;
    QSpinBox* m_pageBox;
    QSpinBox* m_zoomBox;
    QToolButton* m_width;
    QToolButton* m_full;
    QToolButton* m_whole;
    QHBoxLayout* m_bar;
    int m_toolsEnd;
    QScrollArea* m_scroll;
    QLabel* m_view;
};

} // namespace marcora::ui
