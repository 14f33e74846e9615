/*
 * Paints every icon and background of the program in code with QPainter. Each icon has its own
 * paint function that works on a fixed 48-unit grid. Images::paintIcon fits a square, as wide as
 * the shorter side of the target, into the centre of the target, scales the grid to that square
 * and picks the function by Icon id. PaintedIconEngine wraps paintIcon, so a QIcon draws sharply
 * at any size and takes its disabled and selected looks from the application style. The wallpapers
 * and the login picture are painted straight into pixmaps of the size asked for, with their shapes
 * placed at fractions of that size.
 */
#include "images.h"

#include <QApplication>
#include <QIconEngine>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QStyle>
#include <QStyleOption>
#include <QTransform>

#include <cmath>
#include <numbers>

namespace {

// Every icon is drawn on a 48 × 48 grid; the painter scales it to the size asked for.
constexpr qreal Grid = 48.0;

// A factor of 100 or more lightens by that percentage; below 100 it darkens by 200 − factor, so 60
// gives darker(140) and 70 gives darker(130). The lower the factor, the darker the shade.
QColor shade(const QColor &c, int factor)
{
    return factor >= 100 ? c.lighter(factor) : c.darker(200 - factor);
}

// Round joins and caps keep the corners and line ends of thick strokes rounded at every scale.
QPen outline(const QColor &c, qreal width = 2.0)
{
    QPen pen(c, width);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    return pen;
}

// A gradient from top to bottom in the painter's current coordinates, which are grid units inside
// the icon functions; x plays no part.
QLinearGradient vertical(qreal top, qreal bottom, const QColor &a, const QColor &b)
{
    QLinearGradient g(0, top, 0, bottom);
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    return g;
}

// A sheet of paper with a folded corner, the common ground of the record icons.
void paintSheet(QPainter &p)
{
    // The outline cuts off the top-right corner, and the fold triangle drawn next fills that cut.
    QPainterPath sheet;
    sheet.moveTo(9, 4);
    sheet.lineTo(29, 4);
    sheet.lineTo(39, 14);
    sheet.lineTo(39, 44);
    sheet.lineTo(9, 44);
    sheet.closeSubpath();
    p.setPen(outline(QColor(90, 100, 115), 1.6));
    p.setBrush(vertical(4, 44, QColor(255, 255, 255), QColor(220, 228, 238)));
    p.drawPath(sheet);
    QPainterPath fold;
    fold.moveTo(29, 4);
    fold.lineTo(29, 14);
    fold.lineTo(39, 14);
    p.setBrush(QColor(200, 210, 224));
    p.drawPath(fold);
    p.setPen(outline(QColor(160, 175, 195), 1.4));
    // Text lines at y 20, 26, 32 and 38; the first is shorter (to x 26), the rest run to 34.
    for (int y = 20; y <= 38; y += 6)
        p.drawLine(QPointF(14, y), QPointF(y == 20 ? 26 : 34, y));
}

void paintOk(QPainter &p)
{
    // The whole check mark is one closed polygon, so a single fill and stroke draw it.
    QPainterPath tick;
    tick.moveTo(6, 26);
    tick.lineTo(13, 19);
    tick.lineTo(20, 27);
    tick.lineTo(37, 8);
    tick.lineTo(44, 15);
    tick.lineTo(20, 41);
    tick.closeSubpath();
    p.setPen(outline(QColor(20, 95, 30), 2.0));
    p.setBrush(vertical(8, 41, QColor(120, 215, 90), QColor(30, 140, 40)));
    p.drawPath(tick);
}

void paintStorno(QPainter &p)
{
    // An X of two thick bars, joined into one outline so that it strokes cleanly.
    QPainterPath bar;
    // The bar is centred on the origin, so each transform turns it about its middle and then moves
    // it to the grid centre (24, 24), where the two bars cross.
    bar.addRoundedRect(QRectF(-20, -5.5, 40, 11), 2.5, 2.5);
    QTransform t1;
    t1.translate(24, 24);
    t1.rotate(45);
    QTransform t2;
    t2.translate(24, 24);
    t2.rotate(-45);
    const QPainterPath cross = t1.map(bar).united(t2.map(bar));
    p.setPen(outline(QColor(120, 15, 15), 2.0));
    p.setBrush(vertical(7, 41, QColor(245, 110, 95), QColor(185, 25, 25)));
    p.drawPath(cross);
}

void paintNew(QPainter &p)
{
    paintSheet(p);
    // A bright star in the upper left: something new.
    QPainterPath star;
    const QPointF centre(14, 14);
    // Ten points that alternate between an outer radius of 11 and an inner radius of 4.5, 36°
    // apart. The first is at −90°, which is straight up: i = 0 gives (14, 3).
    for (int i = 0; i < 10; ++i) {
        const qreal r = (i % 2 == 0) ? 11 : 4.5;
        const qreal angle = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
        const QPointF pt(centre.x() + r * std::cos(angle), centre.y() + r * std::sin(angle));
        if (i == 0)
            star.moveTo(pt);
        else
            star.lineTo(pt);
    }
    star.closeSubpath();
    p.setPen(outline(QColor(170, 110, 0), 1.4));
    p.setBrush(vertical(3, 25, QColor(255, 240, 120), QColor(245, 175, 20)));
    p.drawPath(star);
}

void paintEdit(QPainter &p)
{
    paintSheet(p);
    // The rotation and translation apply only to the pencil; restore returns to the sheet's
    // coordinates.
    p.save();
    p.translate(30, 28);
    // The pencil is drawn lying along the x axis, and this rotation about (30, 28) tilts it onto
    // the sheet.
    p.rotate(45);
    // The pencil: body, wooden tip, lead, and the eraser at the back.
    p.setPen(outline(QColor(120, 80, 10), 1.4));
    p.setBrush(vertical(-4, 4, QColor(255, 215, 80), QColor(225, 150, 20)));
    p.drawRect(QRectF(-16, -4, 24, 8));
    QPainterPath tip;
    tip.moveTo(8, -4);
    tip.lineTo(16, 0);
    tip.lineTo(8, 4);
    tip.closeSubpath();
    p.setBrush(QColor(240, 210, 160));
    p.drawPath(tip);
    p.setBrush(QColor(60, 60, 60));
    // The lead has no outline, so at small sizes it reads as a dark point, not a stroked shape.
    p.setPen(Qt::NoPen);
    QPainterPath lead;
    lead.moveTo(13, -1.5);
    lead.lineTo(16, 0);
    lead.lineTo(13, 1.5);
    lead.closeSubpath();
    p.drawPath(lead);
    p.setPen(outline(QColor(140, 40, 60), 1.4));
    p.setBrush(QColor(235, 120, 140));
    p.drawRect(QRectF(-21, -4, 5, 8));
    p.restore();
}

void paintDelete(QPainter &p)
{
    // A waste bin with its lid lifted a little.
    const QColor metal(110, 125, 140);
    // The bin is a trapezoid, 26 units wide at the top and 20 at the bottom.
    QPainterPath bin;
    bin.moveTo(11, 15);
    bin.lineTo(37, 15);
    bin.lineTo(34, 44);
    bin.lineTo(14, 44);
    bin.closeSubpath();
    p.setPen(outline(shade(metal, 60), 1.6));
    // A horizontal gradient with a light band near the middle gives the bin a metal sheen.
    QLinearGradient g(11, 0, 37, 0);
    g.setColorAt(0, QColor(175, 188, 200));
    g.setColorAt(0.45, QColor(235, 240, 245));
    g.setColorAt(1, QColor(140, 155, 170));
    p.setBrush(g);
    p.drawPath(bin);
    p.setPen(outline(shade(metal, 70), 1.6));
    for (qreal x : {18.0, 24.0, 30.0})
        p.drawLine(QPointF(x, 20), QPointF(x + (x - 24) * 0.12, 40));
    p.save();
    // The lid and its handle are drawn about the point (24, 11) and turned by −8°, which lifts one
    // end.
    p.translate(24, 11);
    p.rotate(-8);
    p.setPen(outline(shade(metal, 60), 1.6));
    p.setBrush(vertical(-3, 3, QColor(215, 222, 230), QColor(150, 165, 180)));
    p.drawRoundedRect(QRectF(-16, -3, 32, 6), 2, 2);
    p.drawRoundedRect(QRectF(-5, -7, 10, 4), 1.5, 1.5);
    p.restore();
    // A small red cross on the bin: this removes.
    p.setPen(outline(QColor(200, 30, 30), 3.0));
    p.drawLine(QPointF(19, 25), QPointF(29, 35));
    p.drawLine(QPointF(29, 25), QPointF(19, 35));
}

void paintTagShape(QPainter &p, bool tagged)
{
    QPainterPath tag;
    tag.moveTo(6, 24);
    tag.lineTo(18, 10);
    tag.lineTo(42, 10);
    tag.lineTo(42, 38);
    tag.lineTo(18, 38);
    tag.closeSubpath();
    // The hole is added to the same path and filled with the odd-even rule, so it cuts through the
    // tag and shows what lies behind.
    tag.addEllipse(QPointF(17, 24), 3.2, 3.2);
    tag.setFillRule(Qt::OddEvenFill);
    if (tagged) {
        p.setPen(outline(QColor(150, 90, 0), 1.8));
        p.setBrush(vertical(10, 38, QColor(255, 225, 90), QColor(240, 160, 20)));
    } else {
        p.setPen(outline(QColor(140, 145, 150), 1.8));
        p.setBrush(vertical(10, 38, QColor(250, 250, 250), QColor(215, 218, 222)));
    }
    p.drawPath(tag);
    // Only the tagged state gets the red tick; both states share the same outline.
    if (tagged) {
        p.setPen(outline(QColor(170, 30, 20), 3.2));
        p.drawLine(QPointF(25, 24), QPointF(30, 30));
        p.drawLine(QPointF(30, 30), QPointF(38, 16));
    }
}

void paintAttendance(QPainter &p)
{
    // A wall clock: the time of coming and going.
    QRadialGradient rim(QPointF(20, 18), 26);
    rim.setColorAt(0, QColor(110, 170, 230));
    rim.setColorAt(1, QColor(20, 70, 140));
    p.setPen(outline(QColor(15, 45, 95), 1.6));
    p.setBrush(rim);
    p.drawEllipse(QPointF(24, 24), 21, 21);
    p.setBrush(vertical(6, 42, QColor(255, 255, 255), QColor(225, 232, 240)));
    p.setPen(outline(QColor(60, 90, 130), 1.0));
    p.drawEllipse(QPointF(24, 24), 16.5, 16.5);
    p.setPen(outline(QColor(40, 50, 70), 1.8));
    // Twelve marks, 30° apart. Using sin for x and −cos for y puts h = 0 at the top and runs
    // clockwise. Marks at 0, 3, 6 and 9 start at radius 11.5, longer than the others at 13; all
    // end at 14.5.
    for (int h = 0; h < 12; ++h) {
        const qreal a = h * std::numbers::pi / 6;
        const qreal r1 = h % 3 == 0 ? 11.5 : 13.0;
        p.drawLine(QPointF(24 + r1 * std::sin(a), 24 - r1 * std::cos(a)),
                   QPointF(24 + 14.5 * std::sin(a), 24 - 14.5 * std::cos(a)));
    }
    p.setPen(outline(QColor(25, 30, 45), 3.0));
    p.drawLine(QPointF(24, 24), QPointF(24, 13));      // the hour hand at twelve...
    p.setPen(outline(QColor(25, 30, 45), 2.2));
    p.drawLine(QPointF(24, 24), QPointF(34, 28));      // ...and the minutes past it
    p.setPen(outline(QColor(200, 30, 30), 1.2));
    // A thin red second hand, with a red dot covering where the hands meet.
    p.drawLine(QPointF(24, 24), QPointF(17, 35));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 30, 30));
    p.drawEllipse(QPointF(24, 24), 2.2, 2.2);
}

void paintLog(QPainter &p)
{
    // A clipboard with the rows of a log.
    p.setPen(outline(QColor(95, 60, 25), 1.6));
    p.setBrush(vertical(3, 46, QColor(205, 150, 85), QColor(150, 95, 40)));
    p.drawRoundedRect(QRectF(7, 5, 34, 41), 3, 3);
    p.setPen(outline(QColor(110, 120, 130), 1.2));
    p.setBrush(QColor(252, 252, 248));
    p.drawRect(QRectF(11, 10, 26, 32));
    p.setPen(outline(QColor(70, 75, 85), 1.6));
    p.setBrush(vertical(1, 11, QColor(225, 230, 235), QColor(150, 160, 170)));
    p.drawRoundedRect(QRectF(17, 2, 14, 8), 2, 2);
    // Five rows, 5.5 units apart, from y 16 to 38. The third bullet is red and the others blue;
    // odd rows end at x 30, even rows at 34.
    for (int i = 0; i < 5; ++i) {
        const qreal y = 16 + i * 5.5;
        p.setPen(Qt::NoPen);
        p.setBrush(i == 2 ? QColor(210, 40, 40) : QColor(40, 120, 200));
        p.drawEllipse(QPointF(15, y), 1.6, 1.6);
        p.setPen(outline(QColor(120, 130, 145), 1.4));
        p.drawLine(QPointF(19, y), QPointF(i % 2 ? 30 : 34, y));
    }
}

// Every measure is a fraction of r, so the same card draws correctly at any size and under any
// rotation the caller sets; paintAccess, paintProgram and the wallpapers all use it.
void paintCard(QPainter &p, const QRectF &r, bool waves)
{
    p.setPen(outline(QColor(20, 50, 100), 1.4));
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, QColor(90, 160, 235));
    g.setColorAt(1, QColor(25, 75, 160));
    p.setBrush(g);
    p.drawRoundedRect(r, r.height() * 0.12, r.height() * 0.12);
    // The chip.
    const QRectF chip(r.left() + r.width() * 0.12, r.top() + r.height() * 0.28, r.width() * 0.2, r.height() * 0.3);
    p.setPen(outline(QColor(130, 100, 20), 0.8));
    p.setBrush(vertical(chip.top(), chip.bottom(), QColor(255, 230, 140), QColor(210, 165, 50)));
    p.drawRoundedRect(chip, 1, 1);
    // Two lines through the chip's centre divide it into four contacts.
    p.drawLine(QPointF(chip.left(), chip.center().y()), QPointF(chip.right(), chip.center().y()));
    p.drawLine(QPointF(chip.center().x(), chip.top()), QPointF(chip.center().x(), chip.bottom()));
    // A stripe where the holder's name goes.
    p.setPen(outline(QColor(200, 225, 250), r.height() * 0.06));
    p.drawLine(QPointF(r.left() + r.width() * 0.12, r.bottom() - r.height() * 0.2),
               QPointF(r.left() + r.width() * 0.6, r.bottom() - r.height() * 0.2));
    if (waves) {
        p.setPen(outline(QColor(255, 255, 255), r.height() * 0.055));
        p.setBrush(Qt::NoBrush);
        const QPointF c(r.right() - r.width() * 0.3, r.center().y() - r.height() * 0.05);
        for (int i = 1; i <= 3; ++i) {
            const qreal rad = r.height() * 0.11 * i;
            // drawArc takes angles in sixteenths of a degree: each arc starts at −45° and spans
            // 90°, so it opens to the right. Its three radii are 0.11, 0.22 and 0.33 of the card's
            // height.
            p.drawArc(QRectF(c.x() - rad, c.y() - rad, rad * 2, rad * 2), -45 * 16, 90 * 16);
        }
    }
}

void paintAccess(QPainter &p)
{
    // A door standing ajar, and the card that opens it.
    p.setPen(outline(QColor(70, 50, 30), 1.6));
    p.setBrush(vertical(3, 45, QColor(150, 110, 70), QColor(95, 65, 35)));
    p.drawRect(QRectF(6, 3, 26, 42));
    // The leaf is a quadrilateral whose right edge is longer than its left, so the door looks
    // swung open.
    QPainterPath leaf;
    leaf.moveTo(9, 6);
    leaf.lineTo(25, 9);
    leaf.lineTo(25, 44);
    leaf.lineTo(9, 42);
    leaf.closeSubpath();
    p.setBrush(vertical(6, 44, QColor(230, 185, 125), QColor(185, 130, 70)));
    p.drawPath(leaf);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 215, 90));
    p.drawEllipse(QPointF(22, 27), 1.8, 1.8);
    // The reader beside the door, its lamp green.
    p.setPen(outline(QColor(40, 45, 55), 1.2));
    p.setBrush(vertical(14, 30, QColor(110, 118, 130), QColor(55, 60, 70)));
    p.drawRoundedRect(QRectF(35, 14, 9, 16), 2, 2);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(70, 230, 90));
    p.drawEllipse(QPointF(39.5, 18), 1.6, 1.6);
    p.save();
    // The card is turned by −20° about (33, 34) and drawn without waves.
    p.translate(33, 34);
    p.rotate(-20);
    paintCard(p, QRectF(-12, -7.5, 24, 15), false);
    p.restore();
}

void paintProgram(QPainter &p)
{
    // The program's mark: a key card held up to a reader, with its radio waves.
    p.setPen(Qt::NoPen);
    // The light centre of the gradient is up and to the left, as in the other icons.
    QRadialGradient bg(QPointF(18, 14), 40);
    bg.setColorAt(0, QColor(255, 255, 255));
    bg.setColorAt(1, QColor(195, 215, 235));
    p.setBrush(bg);
    p.drawRoundedRect(QRectF(2, 2, 44, 44), 9, 9);
    p.save();
    p.translate(22, 27);
    p.rotate(-12);
    // The card is turned by −12° about (22, 27) and drawn with its waves; the green dot drawn next
    // is the reader's lamp.
    paintCard(p, QRectF(-17, -11, 34, 22), true);
    p.restore();
    p.setPen(outline(QColor(20, 120, 60), 2.0));
    p.setBrush(QColor(60, 200, 100));
    p.drawEllipse(QPointF(39, 9), 4, 4);
}

void paintDatabase(QPainter &p)
{
    // Three discs of stored data, and a clock of the wait in front.
    const QColor body(50, 110, 180);
    // The loop runs from the bottom disc up (tops at 28, 17 and 6), so each higher disc is drawn
    // over the one below it.
    for (int i = 2; i >= 0; --i) {
        const qreal top = 6 + i * 11;
        QPainterPath disc;
        disc.moveTo(6, top + 4);
        disc.lineTo(6, top + 12);
        // From the left side, a 180° sweep of the flattened ellipse traces its lower half, giving
        // the disc a rounded bottom edge.
        disc.arcTo(QRectF(6, top + 8, 32, 8), 180, 180);
        disc.lineTo(38, top + 4);
        disc.closeSubpath();
        p.setPen(outline(shade(body, 55), 1.4));
        QLinearGradient g(6, 0, 38, 0);
        g.setColorAt(0, QColor(70, 140, 210));
        g.setColorAt(0.4, QColor(150, 200, 245));
        g.setColorAt(1, QColor(35, 85, 150));
        p.setBrush(g);
        p.drawPath(disc);
        p.setBrush(QColor(175, 215, 250));
        // The top face is drawn last, over the disc's side, as a full ellipse.
        p.drawEllipse(QRectF(6, top, 32, 8));
    }
    // The small clock sits over the front of the discs.
    p.setPen(outline(QColor(110, 80, 10), 1.4));
    p.setBrush(vertical(26, 46, QColor(255, 240, 160), QColor(240, 190, 40)));
    p.drawEllipse(QPointF(37, 36), 9, 9);
    p.setPen(outline(QColor(60, 45, 10), 1.8));
    p.drawLine(QPointF(37, 36), QPointF(37, 30));
    p.drawLine(QPointF(37, 36), QPointF(41, 38));
}

// A QIcon engine that paints its Icon id on demand; the id is its only state.
class PaintedIconEngine : public QIconEngine
{
public:
    explicit PaintedIconEngine(Images::Icon id)
        : m_id(id)
    {
    }

    // The disabled look needs a finished pixmap to hand to the style, so the disabled mode goes
    // through pixmap(). Other modes paint straight onto the given painter, and the icon state is
    // ignored.
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        if (mode == QIcon::Disabled) {
            painter->drawPixmap(rect, pixmap(rect.size(), mode, QIcon::Off));
            return;
        }
        Images::paintIcon(*painter, m_id, rect);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pm(size);
        // Starts transparent, so only the icon's shapes cover the target.
        pm.fill(Qt::transparent);
        {
            QPainter p(&pm);
            Images::paintIcon(p, m_id, QRectF(QPointF(0, 0), QSizeF(size)));
        }
        // Disabled and Selected go through the application style's generated pixmap; without a
        // style the plain pixmap is returned.
        if (mode != QIcon::Normal && mode != QIcon::Active) {
            QStyleOption opt;
            if (QStyle *style = QApplication::style())
                return style->generatedIconPixmap(mode, pm, &opt);
        }
        Q_UNUSED(state);
        return pm;
    }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        // Square, with the shorter side, like the square that paintIcon fills.
        const int side = qMin(size.width(), size.height());
        return QSize(side, side);
    }

    // QIcon uses clone when it needs its own engine; copying the id is enough.
    QIconEngine *clone() const override { return new PaintedIconEngine(m_id); }
    QString key() const override { return QStringLiteral("halvane.painted"); }

private:
    Images::Icon m_id;
};

// Soft circles of light, for the blue wallpaper.
void paintGlow(QPainter &p, const QPointF &c, qreal r, const QColor &colour)
{
    // The colour's own alpha at the centre fades to zero at radius r, so the glow blends into the
    // background with no edge.
    QRadialGradient g(c, r);
    QColor inner = colour;
    QColor outer = colour;
    outer.setAlpha(0);
    g.setColorAt(0, inner);
    g.setColorAt(1, outer);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(c, r, r);
}

} // namespace

// Fits the 48-unit grid into the largest square centred in rect. A 64 × 32 rect gives side 32, a
// move to (16, 0) and a scale of 32/48, so the icon fills (16, 0) to (48, 32). An empty rect draws
// nothing.
void Images::paintIcon(QPainter &p, Icon id, const QRectF &rect)
{
    const qreal side = qMin(rect.width(), rect.height());
    if (side <= 0)
        return;
    // save and restore leave the caller's painter as it was, whatever the icon function changes.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(rect.center().x() - side / 2, rect.center().y() - side / 2);
    p.scale(side / Grid, side / Grid);
    switch (id) {
    case Ok: paintOk(p); break;
    case Storno: paintStorno(p); break;
    case New: paintNew(p); break;
    case Edit: paintEdit(p); break;
    case Delete: paintDelete(p); break;
    case Tag: paintTagShape(p, true); break;
    case Untag: paintTagShape(p, false); break;
    case Attendance: paintAttendance(p); break;
    case Log: paintLog(p); break;
    case Access: paintAccess(p); break;
    case Program: paintProgram(p); break;
    case Database: paintDatabase(p); break;
    }
    p.restore();
}

QIcon Images::icon(Icon id)
{
    // QIcon takes ownership of the engine it is given.
    return QIcon(new PaintedIconEngine(id));
}

QPixmap Images::pixmap(Icon id, int size)
{
    // A square pixmap of size × size that starts transparent, so only the icon's shapes show.
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    paintIcon(p, id, QRectF(0, 0, size, size));
    return pm;
}

QPixmap Images::frameWallpaper(const QSize &size)
{
    // A zero or negative size becomes at least 1 × 1, so the pixmap and the painter are always
    // valid.
    QPixmap pm(size.expandedTo(QSize(1, 1)));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = pm.width();
    const qreal h = pm.height();
    QLinearGradient g(0, 0, w * 0.3, h);
    g.setColorAt(0, QColor(214, 223, 233));
    g.setColorAt(1, QColor(158, 176, 196));
    // The gradient covers the whole pixmap, so it needs no transparent fill first.
    p.fillRect(pm.rect(), g);
    // A faint weave of diagonal lines, like brushed metal of a door plate.
    p.setPen(QPen(QColor(255, 255, 255, 28), 1));
    for (qreal x = -h; x < w; x += 14)
        p.drawLine(QPointF(x, h), QPointF(x + h, 0));
    // The program's card, large and pale, in the lower right.
    const qreal cw = qMin(w, h) * 0.45;
    if (cw > 40) {
        p.save();
        p.setOpacity(0.13);
        // The card is placed relative to the lower-right corner, so it stays there as the size
        // changes.
        p.translate(w - cw * 0.8, h - cw * 0.55);
        p.rotate(-12);
        paintCard(p, QRectF(-cw / 2, -cw * 0.32, cw, cw * 0.64), true);
        p.restore();
    }
    return pm;
}

QPixmap Images::loginWallpaper(const QSize &size)
{
    QPixmap pm(size.expandedTo(QSize(1, 1)));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = pm.width();
    const qreal h = pm.height();
    // A light blue: the windows' own texts on it (black labels, the teal headings of the people
    // windows, the dark red and green of the attendance rows) must read well.
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, QColor(222, 234, 248));
    g.setColorAt(1, QColor(176, 199, 228));
    p.fillRect(pm.rect(), g);
    // The glows' radii follow the longer side, so both reach well across the pixmap whatever its
    // shape.
    paintGlow(p, QPointF(w * 0.15, h * 0.2), qMax(w, h) * 0.45, QColor(255, 255, 255, 110));
    paintGlow(p, QPointF(w * 0.9, h * 0.85), qMax(w, h) * 0.35, QColor(150, 200, 235, 70));
    return pm;
}

QPixmap Images::loginPicture(const QSize &size)
{
    QPixmap pm(size.expandedTo(QSize(1, 1)));
    // The rounded panel leaves its corners empty, so the pixmap starts transparent.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = pm.width();
    const qreal h = pm.height();
    // A pale panel with a padlock and the key card that unlocks it.
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, QColor(235, 242, 250));
    g.setColorAt(1, QColor(190, 208, 230));
    p.setPen(QPen(QColor(255, 255, 255, 160), 1.5));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(1, 1, w - 2, h - 2), 8, 8);

    // The lock's scale is the smaller of 40 % of the width and 80 % of the height; a 200 × 100
    // picture gives s = 80.
    const qreal s = qMin(w * 0.4, h * 0.8);
    const QPointF lockCentre(w * 0.3, h * 0.5 + s * 0.1);
    p.setPen(QPen(QColor(90, 100, 115), s * 0.09, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    const QRectF shackle(lockCentre.x() - s * 0.25, lockCentre.y() - s * 0.62, s * 0.5, s * 0.6);
    // The shackle's top half arc runs from 0° to 180°. The left leg reaches into the body, whose
    // top is 0.12·s above lockCentre, while the right leg stops 0.1·s above that top.
    p.drawArc(shackle, 0, 180 * 16);
    p.drawLine(QPointF(shackle.left(), shackle.center().y()), QPointF(shackle.left(), lockCentre.y() - s * 0.1));
    p.drawLine(QPointF(shackle.right(), shackle.center().y()), QPointF(shackle.right(), lockCentre.y() - s * 0.22));
    const QRectF body(lockCentre.x() - s * 0.38, lockCentre.y() - s * 0.12, s * 0.76, s * 0.58);
    p.setPen(QPen(QColor(120, 80, 10), s * 0.025));
    p.setBrush(vertical(body.top(), body.bottom(), QColor(255, 220, 100), QColor(215, 150, 30)));
    p.drawRoundedRect(body, s * 0.06, s * 0.06);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(80, 55, 10));
    // A round hole with a slot below it make the keyhole, both placed from the body's centre.
    p.drawEllipse(QPointF(body.center().x(), body.center().y() - s * 0.05), s * 0.06, s * 0.06);
    p.drawRect(QRectF(body.center().x() - s * 0.025, body.center().y() - s * 0.03, s * 0.05, s * 0.15));

    p.save();
    p.translate(w * 0.68, h * 0.52);
    p.rotate(-15);
    // The card's width is the smaller of 45 % of the width and 110 % of the height, so a wide,
    // short picture does not make the card taller than the panel.
    const qreal cw = qMin(w * 0.45, h * 1.1);
    paintCard(p, QRectF(-cw / 2, -cw * 0.32, cw, cw * 0.64), true);
    p.restore();
    return pm;
}

QPixmap Images::settingsBackground(const QSize &size)
{
    QPixmap pm(size.expandedTo(QSize(1, 1)));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = pm.width();
    const qreal h = pm.height();
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor(248, 250, 253));
    g.setColorAt(1, QColor(215, 226, 240));
    p.fillRect(pm.rect(), g);
    p.setPen(QPen(QColor(120, 150, 190, 30), 1));
    // Faint horizontal lines every 12 pixels over the diagonal gradient.
    for (qreal y = 0; y < h; y += 12)
        p.drawLine(QPointF(0, y), QPointF(w, y));
    return pm;
}
