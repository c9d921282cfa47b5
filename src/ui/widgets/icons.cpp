/*
 * Draws the program's icons at run time: a rounded square in one colour with bold white text,
 * painted at 16, 24, 32 and 48 pixels into one QIcon. bar takes a glyph from the table by index,
 * level draws the number of a rights level, and application draws the program's own mark.
 */
#include "icons.h"

#include "core/rightslevel.h"
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace marcora::ui {

namespace {

struct Glyph
{
    const char* text;
    QRgb high;
    // `high` is used for the many-colour set, `low` for the 16-colour one.
    QRgb low; // one of the 16 basic colours
};

// 0 division, 1 current division, 2 divisions, 3 schedules, 4 non-working days, 5 employees,
// 6 permits, 7 import, 8 events, 9 reports, 10 group changes, 11 users, 12 options, 13 departments,
// 14 backup, 15 restore, 16 audit trail.
const Glyph kGlyphs[] = {
    {"D", 0xff7f8c8d, 0xff808080}, {"D", 0xff2e86de, 0xff0000ff},  {"Dv", 0xff16a085, 0xff008080},
    {"H", 0xffe67e22, 0xff808000}, {"31", 0xffc0392b, 0xffff0000}, {"E", 0xff27ae60, 0xff008000},
    {"P", 0xff8e44ad, 0xff800080}, {"↓", 0xff2980b9, 0xff000080},  {"R", 0xff34495e, 0xff000000},
    {"▤", 0xffd35400, 0xff800000}, {"G", 0xff1abc9c, 0xff00ffff},  {"U", 0xff9b59b6, 0xffff00ff},
    {"⚙", 0xff607d8b, 0xff808080}, {"Dp", 0xff3d9970, 0xff008000}, {"⇧", 0xff2471a3, 0xff0000ff},
    {"↺", 0xffca6f1e, 0xff808000}, {"✎", 0xff6e2c00, 0xff800000},
};

QPixmap paint(int size, const QString& text, QColor color, bool gradient)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    // Antialiasing follows the gradient, so the 16-colour set keeps hard edges.
    p.setRenderHint(QPainter::Antialiasing, gradient);
    // A 6% margin on each side leaves room for the border pen.
    QRectF r(size * 0.06, size * 0.06, size * 0.88, size * 0.88);
    if (gradient) {
        QLinearGradient g(r.topLeft(), r.bottomRight());
        g.setColorAt(0, color.lighter(135));
        g.setColorAt(1, color.darker(115));
        p.setBrush(g);
    } else {
        p.setBrush(color);
    }
    p.setPen(QPen(color.darker(150), size / 32.0 + 0.5));
    p.drawRoundedRect(r, size * 0.18, size * 0.18);
    QFont f = p.font();
    f.setBold(true);
    // Text of two or more characters gets a smaller font: at 32 px, "Dv" is drawn at 12 px and "D"
    // at 16 px.
    f.setPixelSize(int(size * (text.size() > 1 ? 0.38 : 0.5)));
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(r, Qt::AlignCenter, text);
    return pm;
}

QIcon make(const QString& text, QColor color, bool gradient)
{
    QIcon icon;
    for (int s : {16, 24, 32, 48})
        icon.addPixmap(paint(s, text, color, gradient));
    return icon;
}

} // namespace

QIcon Icons::bar(int index, bool highColor)
{
    // An index outside the table falls back to the first glyph.
    if (index < 0 || index >= int(std::size(kGlyphs)))
        index = 0;
    const Glyph& g = kGlyphs[index];
    // highColor also turns on the gradient and antialiasing.
    return make(QString::fromUtf8(g.text), QColor::fromRgb(highColor ? g.high : g.low), highColor);
}

QIcon Icons::level(int level)
{
    static const QRgb colors[] = {0xff95a5a6, 0xff3498db, 0xff27ae60, 0xffe67e22, 0xffc0392b};
    // The number drawn is the one RightsLevel::shown gives, and it also picks the colour: shown
    // level 1 takes the first entry.
    const int l = core::RightsLevel::shown(level).toInt();
    return make(QString::number(l), QColor::fromRgb(colors[l - 1]), true);
}

QIcon Icons::application()
{
    return make(QStringLiteral("M"), QColor(0x1f, 0x4e, 0x79), true);
}

} // namespace marcora::ui
