// Draws the ribbon's image strips: each picture drawn on a 16 x 16 grid and
// scaled to the strip's image size, the pictures side by side on a
// transparent background, saved as <output>/<strip number>.png.
//
// Usage: tvq_ribbonart <output folder>
// Exit status: 0 every strip written, 1 a strip could not be written, 2 wrong usage.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

#include <functional>
#include <map>
#include <vector>

namespace {

using Draw = std::function<void(QPainter&)>;

// The palette every picture draws with. kPaper fills sheets and lettering on badges, and kGrey
// outlines sheets and draws rule lines unless a caller passes another colour.
const QColor kInk(40, 40, 48);
const QColor kBlue(40, 100, 190);
const QColor kGreen(40, 150, 70);
const QColor kRed(200, 50, 40);
const QColor kGold(220, 160, 30);
const QColor kPaper(255, 255, 255);
const QColor kGrey(120, 120, 128);

// Round caps and joins soften short strokes on the 16-unit grid. The default width of 1.0 is one
// grid unit, so it becomes 2 pixels in a 32-pixel strip and 3 in a 48-pixel one, since DrawStrip
// scales by size / 16.
QPen Pen(const QColor& colour, double width = 1.0)
{
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A page with its top right corner cut off: the top edge runs to x 10, then a diagonal to (12.5,
// 4), then down to 14.5. Half-unit coordinates centre a 1-unit pen on a pixel row or column when
// the strip size is 16.
void Sheet(QPainter& p, const QColor& fill = kPaper)
{
    QPainterPath path;
    path.moveTo(3.5, 1.5);
    path.lineTo(10, 1.5);
    path.lineTo(12.5, 4);
    path.lineTo(12.5, 14.5);
    path.lineTo(3.5, 14.5);
    path.closeSubpath();
    p.setPen(Pen(kGrey));
    p.setBrush(fill);
    p.drawPath(path);
}

// Horizontal rules from left to right, one at each y given, with a 0.8 pen so they sit lighter
// than outlines.
void Lines(QPainter& p, double left, double right, std::initializer_list<double> ys, const QColor& colour = kGrey)
{
    p.setPen(Pen(colour, 0.8));
    for (double y : ys)
        p.drawLine(QPointF(left, y), QPointF(right, y));
}

// A note head with its stem up, the head centred at (x, y).
void Note(QPainter& p, double x, double y, const QColor& colour = kInk, bool stem = true, bool hollow = false)
{
    // The save and restore keep the 20-degree tilt to the head alone. The stem is drawn afterwards
    // in the untilted frame, so it stays vertical at x + 1.8, the head's right edge, rising from
    // 0.5 to 8 units above the head's centre.
    p.save();
    p.translate(x, y);
    p.rotate(-20);
    p.setPen(Pen(colour, 1.0));
    // A hollow head is outlined only; the "notes" picture uses this for its second note.
    p.setBrush(hollow ? QBrush(Qt::NoBrush) : QBrush(colour));
    p.drawEllipse(QPointF(0, 0), 2.0, 1.4);
    p.restore();
    if (stem) {
        p.setPen(Pen(colour, 1.0));
        p.drawLine(QPointF(x + 1.8, y - 0.5), QPointF(x + 1.8, y - 8));
    }
}

void Staff(QPainter& p)
{
    Lines(p, 1, 15, {4, 6.5, 9, 11.5, 14});
}

void Text(QPainter& p, const QString& text, const QRectF& box, const QColor& colour, double size, bool bold = true)
{
    // size is a height in grid units, not in points or pixels.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(bold);
    p.save();
    // Draw large and scale down so small letters keep their shape.
    p.translate(box.topLeft());
    p.scale(0.125, 0.125);
    // The font is 8 times the asked size and the frame is scaled by 1/8, so the net height is size
    // units. int() truncates: size 6 gives 48 pixels (exactly 6 units), while size 4.8 gives 38
    // pixels, which is 4.75 units.
    font.setPixelSize(int(size * 8));
    p.setFont(font);
    p.setPen(colour);
    // The box is multiplied by 8 to match the scaled frame, and the text is centred in it both
    // ways.
    p.drawText(QRectF(0, 0, box.width() * 8, box.height() * 8), Qt::AlignCenter, text);
    p.restore();
}

void Arrow(QPainter& p, QPointF from, QPointF to, const QColor& colour)
{
    p.setPen(Pen(colour, 1.5));
    p.drawLine(from, to);
    // d is the unit vector along the shaft and n is d turned a quarter turn. For an arrow from
    // (10, 11) to (10, 3), d is (0, -1) and n is (1, 0), so the tip is at (10, 2) and the base
    // corners are at (7.8, 5.5) and (12.2, 5.5).
    const QPointF d = (to - from) / std::hypot(to.x() - from.x(), to.y() - from.y());
    const QPointF n(-d.y(), d.x());
    QPolygonF head{to + d * 1.0, to - d * 2.5 + n * 2.2, to - d * 2.5 - n * 2.2};
    p.setBrush(colour);
    p.setPen(Pen(colour, 0.5));
    p.drawPolygon(head);
}

// The body in the given colour with a darker outline, a paper label across the top and a grey
// plate near the bottom, all inside 2.5 to 13.5.
void Disk(QPainter& p, const QColor& colour)
{
    p.setPen(Pen(colour.darker(140)));
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(2.5, 2.5, 11, 11), 1, 1);
    p.setBrush(kPaper);
    p.drawRect(QRectF(4.5, 2.5, 7, 4.5));
    p.setBrush(kGrey);
    p.drawRect(QRectF(5, 9.5, 6, 4));
}

// A paper sheet behind, a dark body over it, then a second sheet drawn last so it shows in front
// of the body's lower part.
void Printer(QPainter& p)
{
    p.setPen(Pen(kGrey));
    p.setBrush(kPaper);
    p.drawRect(QRectF(4.5, 1.5, 7, 5));
    p.setBrush(QColor(90, 90, 100));
    p.drawRoundedRect(QRectF(1.5, 6.5, 13, 6), 1, 1);
    p.setBrush(kPaper);
    p.drawRect(QRectF(4.5, 10.5, 7, 4));
}

// The tab runs from x 1.5 to 6 at y 3.5 and then steps down to the body's top edge at y 5 by x
// 7.5.
void Folder(QPainter& p)
{
    p.setPen(Pen(kGold.darker(150)));
    p.setBrush(kGold);
    QPainterPath path;
    path.moveTo(1.5, 3.5);
    path.lineTo(6, 3.5);
    path.lineTo(7.5, 5);
    path.lineTo(14.5, 5);
    path.lineTo(14.5, 13.5);
    path.lineTo(1.5, 13.5);
    path.closeSubpath();
    p.drawPath(path);
}

// Two unfilled rings at the bottom; each blade starts just above the opposite ring, so the two
// blades cross in the middle.
void Scissors(QPainter& p, const QColor& colour)
{
    p.setPen(Pen(colour, 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(4.5, 12), 2.2, 2.2);
    p.drawEllipse(QPointF(11.5, 12), 2.2, 2.2);
    p.drawLine(QPointF(6, 10.5), QPointF(12, 2));
    p.drawLine(QPointF(10, 10.5), QPointF(4, 2));
}

// The clip is drawn last, at y 1.5, so it overlaps the board's top edge at y 2.5.
void Clipboard(QPainter& p)
{
    p.setPen(Pen(QColor(120, 80, 40)));
    p.setBrush(QColor(190, 140, 80));
    p.drawRoundedRect(QRectF(2.5, 2.5, 11, 12.5), 1, 1);
    p.setBrush(kPaper);
    p.drawRect(QRectF(4.5, 5, 7, 8.5));
    p.setBrush(kGrey);
    p.drawRoundedRect(QRectF(5.5, 1.5, 5, 2.5), 1, 1);
}

// The second sheet is drawn after the first and covers its lower right part. The blue lines from x
// 8 to 13 fall only on that front sheet.
void TwoSheets(QPainter& p)
{
    p.setPen(Pen(kGrey));
    p.setBrush(kPaper);
    p.drawRect(QRectF(1.5, 1.5, 8, 10));
    p.drawRect(QRectF(6.5, 4.5, 8, 10));
    Lines(p, 8, 13, {7.5, 9.5, 11.5}, kBlue);
}

void Justify(QPainter& p, int align)  // 0 left, 1 centre, 2 right
{
    const double widths[] = {12, 8, 11, 7, 12};
    p.setPen(Pen(kInk, 1.3));
    for (int i = 0; i < 5; ++i) {
        const double w = widths[i];
        const double left = align == 0 ? 2 : align == 1 ? 8 - w / 2 : 14 - w;
        p.drawLine(QPointF(left, 2.5 + i * 2.75), QPointF(left + w, 2.5 + i * 2.75));
    }
}

// Whichever square is blue ends on top. With front true, the lower right square is blue and is
// drawn second. With front false, the upper left square is blue.
void Layers(QPainter& p, bool front)
{
    p.setPen(Pen(kGrey));
    p.setBrush(front ? QColor(200, 200, 205) : kBlue);
    p.drawRect(QRectF(1.5, 1.5, 8, 8));
    p.setBrush(front ? kBlue : QColor(200, 200, 205));
    p.drawRect(QRectF(6.5, 6.5, 8, 8));
    // The blue square is painted again so it covers the part of the grey square that overlaps it.
    if (!front) {
        p.setBrush(kBlue);
        p.drawRect(QRectF(1.5, 1.5, 8, 8));
    }
}

// Two bracket corners with the numbers 1 and 2 under them. remove adds a red slash across both.
void Repeat(QPainter& p, bool remove)
{
    p.setPen(Pen(kInk, 1.2));
    p.drawLine(QPointF(2, 14), QPointF(2, 4));
    p.drawLine(QPointF(2, 4), QPointF(7, 4));
    p.drawLine(QPointF(9, 4), QPointF(14, 4));
    p.drawLine(QPointF(9, 4), QPointF(9, 14));
    Text(p, QStringLiteral("1"), QRectF(2.5, 5, 5, 6), kInk, 6);
    Text(p, QStringLiteral("2"), QRectF(9.5, 5, 5, 6), kInk, 6);
    if (remove) {
        p.setPen(Pen(kRed, 1.8));
        p.drawLine(QPointF(3, 13), QPointF(14, 2));
    }
}

// The drones are drawn before the bag so its ellipse hides their feet. Each drone is 1 unit wide
// and 8 tall, and each one steps 2.2 right and 1.2 down from the last; with 3 drones they start at
// x 6, 8.2 and 10.4.
void Bagpipe(QPainter& p, int drones, const QColor& bag)
{
    p.setPen(Pen(QColor(60, 40, 20), 0.9));
    p.setBrush(QColor(60, 40, 20));
    for (int i = 0; i < drones; ++i)
        p.drawRect(QRectF(6 + i * 2.2, 0.8 + i * 1.2, 1.0, 8));
    p.setBrush(bag);
    p.setPen(Pen(bag.darker(150)));
    p.drawEllipse(QRectF(3, 7, 9, 6));
    p.setPen(Pen(QColor(60, 40, 20), 1.2));
    p.drawLine(QPointF(5, 12), QPointF(4, 15.5));
}

// A dark body and bell, with seven gold holes 1.5 units apart, running from y 3 to y 12 on the
// body's centre line.
void Chanter(QPainter& p)
{
    p.setPen(Pen(QColor(60, 40, 20)));
    p.setBrush(QColor(60, 40, 20));
    p.drawRect(QRectF(7, 1, 2, 13));
    p.drawEllipse(QRectF(6, 13, 4, 2.5));
    p.setBrush(kGold);
    for (int i = 0; i < 7; ++i)
        p.drawEllipse(QPointF(8, 3 + i * 1.5), 0.4, 0.4);
}

// Six quadratic arcs, each 2.4 units wide. The control points alternate between y 3 and y 13, so
// the curve swings up, then down. The last arc ends at x 3.4 + 5 × 2.4 = 15.4.
void Wave(QPainter& p, const QColor& colour)
{
    QPainterPath path;
    path.moveTo(1, 8);
    for (int i = 0; i < 6; ++i)
        path.quadTo(2.2 + i * 2.4, i % 2 ? 13 : 3, 3.4 + i * 2.4, 8);
    p.setPen(Pen(colour, 1.3));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

// Three or more letters get a size of 4.8 instead of 6, to fit the 13-unit box. "BWW" and "TQP"
// take 4.8, while "v2" takes 6.
void Badge(QPainter& p, const QString& letters, const QColor& colour)
{
    p.setPen(Pen(colour.darker(140)));
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(1.5, 3.5, 13, 9), 2, 2);
    Text(p, letters, QRectF(1.5, 3.5, 13, 9), kPaper, letters.size() > 2 ? 4.8 : 6);
}

// A 9 by 8 window with a blue title bar 2 units high, placed with its top left corner at (x, y).
void Window(QPainter& p, double x, double y)
{
    p.setPen(Pen(kGrey));
    p.setBrush(kPaper);
    p.drawRect(QRectF(x, y, 9, 8));
    p.setBrush(kBlue);
    p.drawRect(QRectF(x, y, 9, 2));
}

// A picture for a place the ribbon does not show: a plain tile.
Draw Tile(const QColor& colour)
{
    // The lambda captures colour by value, so each returned Draw keeps its own colour after Tile
    // returns.
    return [colour](QPainter& p) {
        p.setPen(Pen(colour.darker(130)));
        p.setBrush(colour.lighter(130));
        p.drawRoundedRect(QRectF(3.5, 3.5, 9, 9), 2, 2);
    };
}

std::map<QString, Draw> Pictures()
{
    // Names are the keys that Strips refers to. Each function draws on the 16-unit grid, and later
    // shapes in a lambda cover earlier ones.
    std::map<QString, Draw> d;
    d["new"] = [](QPainter& p) { Sheet(p); p.setPen(Pen(kGold, 1.5)); p.drawLine(QPointF(12, 10), QPointF(12, 15)); p.drawLine(QPointF(9.5, 12.5), QPointF(14.5, 12.5)); };
    d["open"] = [](QPainter& p) { Folder(p); Arrow(p, QPointF(10, 11), QPointF(10, 3), kGreen); };
    d["save"] = [](QPainter& p) { Disk(p, kBlue); };
    d["saveas"] = [](QPainter& p) { Disk(p, kBlue); p.setPen(Pen(kRed, 1.6)); p.drawLine(QPointF(9, 15), QPointF(15, 9)); };
    d["print"] = [](QPainter& p) { Printer(p); };
    // The gold polygon is drawn after the printer, so it sits over the sheet at the top.
    d["quickprint"] = [](QPainter& p) { Printer(p); p.setBrush(kGold); p.setPen(Pen(kGold.darker(140), 0.6)); p.drawPolygon(QPolygonF{{11, 0.5}, {8, 5}, {10.5, 5}, {9, 9}, {13, 3.5}, {10.5, 3.5}}); };
    d["preview"] = [](QPainter& p) { Sheet(p); p.setPen(Pen(kInk, 1.4)); p.setBrush(QColor(200, 230, 255)); p.drawEllipse(QPointF(7.5, 8), 3, 3); p.drawLine(QPointF(9.6, 10.2), QPointF(13.5, 14)); };
    d["close"] = [](QPainter& p) { Sheet(p); p.setPen(Pen(kRed, 1.8)); p.drawLine(QPointF(5.5, 6), QPointF(10.5, 12)); p.drawLine(QPointF(10.5, 6), QPointF(5.5, 12)); };
    d["pagesetup"] = [](QPainter& p) { Sheet(p); p.setPen(QPen(kBlue, 0.7, Qt::DashLine)); p.setBrush(Qt::NoBrush); p.drawRect(QRectF(5, 4, 6, 9)); };
    d["exit"] = [](QPainter& p) { p.setPen(Pen(kGrey)); p.setBrush(QColor(230, 230, 235)); p.drawRect(QRectF(2.5, 1.5, 7, 13)); Arrow(p, QPointF(6, 8), QPointF(14, 8), kRed); };
    d["paste"] = [](QPainter& p) { Clipboard(p); Lines(p, 5.5, 10.5, {7, 9, 11}, kBlue); };
    d["copy"] = [](QPainter& p) { TwoSheets(p); };
    d["cut"] = [](QPainter& p) { Scissors(p, kInk); };
    d["selectall"] = [](QPainter& p) { p.setPen(QPen(kBlue, 1.0, Qt::DashLine)); p.setBrush(QColor(200, 220, 255)); p.drawRect(QRectF(1.5, 1.5, 13, 13)); };
    d["properties"] = [](QPainter& p) { Sheet(p); Lines(p, 5, 11, {5, 7.5, 10}, kInk); p.setBrush(kGreen); p.setPen(Pen(kGreen.darker(140), 0.6)); p.drawRect(QRectF(9, 11, 4, 3)); };
    // Qt angles are in sixteenths of a degree, so 180 * 16 is a half circle, which forms the upper
    // half of the shackle's ellipse. The two short lines carry its sides down into the body.
    d["lock"] = [](QPainter& p) { p.setPen(Pen(kGrey, 1.6)); p.setBrush(Qt::NoBrush); p.drawArc(QRectF(4.5, 1.5, 7, 9), 0, 180 * 16); p.drawLine(QPointF(4.5, 6), QPointF(4.5, 8)); p.drawLine(QPointF(11.5, 6), QPointF(11.5, 8)); p.setBrush(kGold); p.setPen(Pen(kGold.darker(150))); p.drawRoundedRect(QRectF(2.5, 7.5, 11, 7), 1, 1); p.setBrush(kInk); p.drawEllipse(QPointF(8, 11), 1, 1); };
    d["page"] = [](QPainter& p) { Sheet(p); Lines(p, 5, 11, {6, 8, 10, 12}); };
    d["text"] = [](QPainter& p) { p.setPen(Pen(kGrey)); p.setBrush(kPaper); p.drawRect(QRectF(1.5, 2.5, 13, 11)); Text(p, QStringLiteral("A"), QRectF(1.5, 2.5, 13, 11), kBlue, 10); };
    d["music"] = [](QPainter& p) { p.setPen(Pen(kGrey)); p.setBrush(kPaper); p.drawRect(QRectF(0.5, 1.5, 15, 13)); Staff(p); Note(p, 5, 11.5); Note(p, 10.5, 9); };
    d["abbreviation"] = [](QPainter& p) { p.setPen(Pen(kGrey)); p.setBrush(kPaper); p.drawRect(QRectF(0.5, 1.5, 15, 13)); Staff(p); Text(p, QStringLiteral("≈"), QRectF(0.5, 1.5, 15, 13), kRed, 10); };
    d["image"] = [](QPainter& p) { p.setPen(Pen(kGrey)); p.setBrush(QColor(200, 230, 255)); p.drawRect(QRectF(1.5, 2.5, 13, 11)); p.setBrush(kGreen); p.setPen(Qt::NoPen); p.drawPolygon(QPolygonF{{2, 13}, {6.5, 7}, {9, 10}, {11, 8}, {14, 13}}); p.setBrush(kGold); p.drawEllipse(QPointF(11.5, 5.5), 1.5, 1.5); };
    // The heads have no stems of their own. The stems are drawn here at head x + 1.8, matching
    // Note, so 3.5 + 1.8 = 5.3, and they join a 2.0-wide beam at y 3.
    d["group"] = [](QPainter& p) { Note(p, 3.5, 12, kInk, false); Note(p, 8.5, 10, kInk, false); Note(p, 13, 12, kInk, false); p.setPen(Pen(kInk, 1.0)); p.drawLine(QPointF(5.3, 11.5), QPointF(5.3, 3)); p.drawLine(QPointF(10.3, 9.5), QPointF(10.3, 3)); p.drawLine(QPointF(14.8, 11.5), QPointF(14.8, 3)); p.setPen(Pen(kInk, 2.0)); p.drawLine(QPointF(5.3, 3), QPointF(14.8, 3)); };
    d["ungroup"] = [](QPainter& p) { Note(p, 4, 12); Note(p, 11, 12); p.setPen(Pen(kInk, 1.0)); p.drawLine(QPointF(5.8, 4), QPointF(8, 6)); p.drawLine(QPointF(12.8, 4), QPointF(15, 6)); };
    d["dot"] = [](QPainter& p) { Note(p, 6, 12); p.setPen(Qt::NoPen); p.setBrush(kRed); p.drawEllipse(QPointF(11.5, 12), 1.6, 1.6); };
    d["notecut"] = [](QPainter& p) { Note(p, 6, 12); p.setPen(Pen(kRed, 1.2)); p.drawLine(QPointF(7.8, 4), QPointF(11, 6.5)); p.drawLine(QPointF(7.8, 6.5), QPointF(11, 9)); };
    d["tie"] = [](QPainter& p) { Note(p, 3.5, 12, kInk, false); Note(p, 12.5, 12, kInk, false); p.setPen(Pen(kBlue, 1.3)); p.setBrush(Qt::NoBrush); p.drawArc(QRectF(3.5, 8, 9, 7), 0, 180 * 16); };
    d["insertbar"] = [](QPainter& p) { Lines(p, 1, 15, {4, 7, 10, 13}); p.setPen(Pen(kInk, 1.2)); p.drawLine(QPointF(3, 4), QPointF(3, 13)); p.drawLine(QPointF(13, 4), QPointF(13, 13)); p.setPen(Pen(kGreen, 1.8)); p.drawLine(QPointF(8, 5), QPointF(8, 12)); p.drawLine(QPointF(4.5, 8.5), QPointF(11.5, 8.5)); };
    d["repeats"] = [](QPainter& p) { Repeat(p, false); };
    d["deleterepeats"] = [](QPainter& p) { Repeat(p, true); };
    d["left"] = [](QPainter& p) { Justify(p, 0); };
    d["centre"] = [](QPainter& p) { Justify(p, 1); };
    d["right"] = [](QPainter& p) { Justify(p, 2); };
    d["delete"] = [](QPainter& p) { p.setPen(Pen(kRed, 2.2)); p.drawLine(QPointF(3, 3), QPointF(13, 13)); p.drawLine(QPointF(13, 3), QPointF(3, 13)); };
    d["front"] = [](QPainter& p) { Layers(p, true); };
    d["back"] = [](QPainter& p) { Layers(p, false); };
    d["organise"] = [](QPainter& p) { p.setPen(Pen(kGrey)); p.setBrush(kBlue); p.drawRect(QRectF(1.5, 1.5, 5, 5)); p.drawRect(QRectF(9.5, 1.5, 5, 5)); p.drawRect(QRectF(1.5, 9.5, 5, 5)); p.drawRect(QRectF(9.5, 9.5, 5, 5)); };
    d["check"] = [](QPainter& p) { Note(p, 5, 12); p.setPen(Pen(kGreen, 2.0)); p.drawLine(QPointF(8.5, 9), QPointF(10.5, 12)); p.drawLine(QPointF(10.5, 12), QPointF(15, 4)); };
    d["notes"] = [](QPainter& p) { Note(p, 4, 12); Note(p, 10, 10, kInk, true, true); };
    d["doublings"] = [](QPainter& p) { Note(p, 4, 6, kRed, true); Note(p, 8, 8, kRed, true); Note(p, 12, 12); };
    d["embellishments"] = [](QPainter& p) { Note(p, 3, 5, kRed); Note(p, 6.5, 8, kRed); Note(p, 10, 5, kRed); Note(p, 13, 13); };
    d["piobaireachd"] = [](QPainter& p) { for (int i = 0; i < 4; ++i) Note(p, 2.5 + i * 3, 12.5, kGreen); p.setPen(Pen(kGreen, 1.6)); p.drawLine(QPointF(4.3, 4.5), QPointF(13.3, 4.5)); };
    d["rewind"] = [](QPainter& p) { p.setPen(Qt::NoPen); p.setBrush(kBlue); p.drawRect(QRectF(2, 3, 2, 10)); p.drawPolygon(QPolygonF{{4, 8}, {9, 3}, {9, 13}}); p.drawPolygon(QPolygonF{{9, 8}, {14, 3}, {14, 13}}); };
    d["back1"] = [](QPainter& p) { p.setPen(Qt::NoPen); p.setBrush(kBlue); p.drawPolygon(QPolygonF{{2, 8}, {8, 3}, {8, 13}}); p.drawPolygon(QPolygonF{{8, 8}, {14, 3}, {14, 13}}); };
    d["stop"] = [](QPainter& p) { p.setPen(Qt::NoPen); p.setBrush(kRed); p.drawRoundedRect(QRectF(3, 3, 10, 10), 1, 1); };
    d["play"] = [](QPainter& p) { p.setPen(Qt::NoPen); p.setBrush(kGreen); p.drawPolygon(QPolygonF{{4, 2}, {14, 8}, {4, 14}}); };
    d["pause"] = [](QPainter& p) { p.setPen(Qt::NoPen); p.setBrush(kBlue); p.drawRect(QRectF(3.5, 3, 3, 10)); p.drawRect(QRectF(9.5, 3, 3, 10)); };
    d["forward"] = [](QPainter& p) { p.setPen(Qt::NoPen); p.setBrush(kBlue); p.drawPolygon(QPolygonF{{2, 3}, {8, 8}, {2, 13}}); p.drawPolygon(QPolygonF{{8, 3}, {14, 8}, {8, 13}}); };
    d["single"] = [](QPainter& p) { p.setPen(Qt::NoPen); p.setBrush(kGreen); p.drawPolygon(QPolygonF{{3, 3}, {10, 8}, {3, 13}}); p.drawRect(QRectF(11, 3, 2, 10)); };
    // The arc starts at 30 degrees and turns through 300. That leaves a 60-degree gap on the
    // right, and the arrowhead is drawn near the gap's upper side.
    d["loop"] = [](QPainter& p) { p.setPen(Pen(kGreen, 1.6)); p.setBrush(Qt::NoBrush); p.drawArc(QRectF(2.5, 3.5, 11, 9), 30 * 16, 300 * 16); p.setBrush(kGreen); p.setPen(Qt::NoPen); p.drawPolygon(QPolygonF{{15, 4}, {12.5, 8.5}, {10, 4.5}}); };
    d["bagpipes"] = [](QPainter& p) { Bagpipe(p, 3, QColor(40, 90, 60)); };
    d["chanter"] = [](QPainter& p) { Chanter(p); };
    d["smallpipesBb"] = [](QPainter& p) { Bagpipe(p, 3, QColor(120, 40, 50)); Text(p, QStringLiteral("B♭"), QRectF(8, 10, 8, 6), kInk, 5); };
    d["smallpipesA"] = [](QPainter& p) { Bagpipe(p, 3, QColor(50, 60, 130)); Text(p, QStringLiteral("A"), QRectF(9, 10, 7, 6), kInk, 5.5); };
    d["smallpipesC"] = [](QPainter& p) { Bagpipe(p, 3, QColor(130, 90, 30)); Text(p, QStringLiteral("C"), QRectF(9, 10, 7, 6), kInk, 5.5); };
    d["smallpipesD"] = [](QPainter& p) { Bagpipe(p, 3, QColor(90, 50, 120)); Text(p, QStringLiteral("D"), QRectF(9, 10, 7, 6), kInk, 5.5); };
    d["importtqb"] = [](QPainter& p) { Badge(p, QStringLiteral("v2"), kBlue); Arrow(p, QPointF(8, 0.5), QPointF(8, 5.5), kGreen); };
    d["importbww"] = [](QPainter& p) { Badge(p, QStringLiteral("BWW"), kGreen.darker(120)); };
    d["exporttqp"] = [](QPainter& p) { Badge(p, QStringLiteral("TQP"), kRed); };
    d["exportwav"] = [](QPainter& p) { p.setPen(Pen(kGrey)); p.setBrush(kPaper); p.drawRect(QRectF(0.5, 2.5, 15, 11)); Wave(p, kBlue); };
    d["windows"] = [](QPainter& p) { Window(p, 1.5, 1.5); Window(p, 5.5, 6.5); };
    d["newwindow"] = [](QPainter& p) { Window(p, 1.5, 3.5); p.setPen(Pen(kGold, 1.5)); p.drawLine(QPointF(12.5, 9), QPointF(12.5, 15)); p.drawLine(QPointF(9.5, 12), QPointF(15.5, 12)); };
    d["statusbar"] = [](QPainter& p) { Window(p, 1.5, 2.5); p.setPen(Pen(kGrey)); p.setBrush(kGrey); p.drawRect(QRectF(1.5, 9, 9, 1.5)); };
    d["zoom"] = [](QPainter& p) { p.setPen(Pen(kInk, 1.4)); p.setBrush(QColor(200, 230, 255)); p.drawEllipse(QPointF(6.5, 6.5), 4.5, 4.5); p.drawLine(QPointF(10, 10), QPointF(14.5, 14.5)); };
    d["margins"] = [](QPainter& p) { Sheet(p); p.setPen(QPen(kRed, 0.7, Qt::DashLine)); p.drawLine(QPointF(5.5, 2), QPointF(5.5, 14)); p.drawLine(QPointF(10.5, 4), QPointF(10.5, 14)); };
    d["help"] = [](QPainter& p) { p.setPen(Pen(kBlue.darker(130))); p.setBrush(kBlue); p.drawEllipse(QRectF(1.5, 1.5, 13, 13)); Text(p, QStringLiteral("?"), QRectF(1.5, 1.5, 13, 13), kPaper, 10); };
    d["tempo"] = [](QPainter& p) { p.setPen(Pen(QColor(120, 80, 40))); p.setBrush(QColor(190, 140, 80)); p.drawPolygon(QPolygonF{{5, 2}, {11, 2}, {14, 15}, {2, 15}}); p.setPen(Pen(kInk, 1.3)); p.drawLine(QPointF(8, 13), QPointF(12, 3)); };
    // Four lines through the centre at 45-degree steps give eight spokes. The grey disc and the
    // paper hole are drawn over the spokes' inner parts.
    d["configuration"] = [](QPainter& p) { p.setPen(Pen(kGrey, 2.5)); for (int i = 0; i < 4; ++i) { p.save(); p.translate(8, 8); p.rotate(i * 45); p.drawLine(QPointF(0, -6.5), QPointF(0, 6.5)); p.restore(); } p.setPen(Pen(kGrey)); p.setBrush(kGrey); p.drawEllipse(QPointF(8, 8), 4.5, 4.5); p.setBrush(kPaper); p.drawEllipse(QPointF(8, 8), 2, 2); };
    d["actions"] = [](QPainter& p) { p.setPen(Pen(kInk, 1.2)); p.setBrush(kPaper); p.drawPolygon(QPolygonF{{3, 2}, {3, 13}, {6, 10}, {8.5, 15}, {10.5, 14}, {8, 9}, {12, 9}}); };
    d["appbutton"] = [](QPainter& p) {
        // The radial gradient is centred above the middle at (8, 6) with radius 9, going from
        // light in the middle to dark at the rim. The bagpipe is drawn over it.
        QRadialGradient glow(QPointF(8, 6), 9);
        glow.setColorAt(0, QColor(90, 150, 230));
        glow.setColorAt(1, QColor(20, 60, 140));
        p.setPen(Pen(QColor(20, 40, 90), 0.8));
        p.setBrush(glow);
        p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
        Bagpipe(p, 3, QColor(200, 60, 50));
    };
    return d;
}

// number names the output file. size is the width and height in pixels of each picture. The
// pictures are drawn left to right in vector order.
struct Strip {
    int number;
    int size;
    std::vector<const char*> pictures;  // nullptr: a plain tile
};

std::vector<Strip> Strips()
{
    // The Insert and Edit categories share one set of 31 pictures.
    const std::vector<const char*> insertEdit{
        "paste", "copy", "properties", "repeats", "lock", "page", "text", "music", "abbreviation", "image",
        "zoom", "group", "ungroup", "dot", "notecut", "tie", "insertbar", "left", "right", "centre", "delete",
        "deleterepeats", "front", "back", "organise", "check", "notes", "doublings", "embellishments",
        "piobaireachd", "cut"};
    // Fourteen pictures: the transport buttons followed by the instruments.
    const std::vector<const char*> play{
        "rewind", "back1", "stop", "play", "pause", "forward", "single", "loop",
        "bagpipes", "chanter", "smallpipesBb", "smallpipesA", "smallpipesC", "smallpipesD"};
    // A nullptr entry keeps its slot in the strip and is drawn as a plain tile.
    const std::vector<const char*> tools{"importtqb", "importbww", nullptr, "exporttqp", "exportwav", nullptr};
    const std::vector<const char*> mainSmall{
        "new", "open", "save", "saveas", nullptr, nullptr, "print", "quickprint", "preview", "close",
        nullptr, nullptr, nullptr, nullptr, "pagesetup", "exit"};
    // The same entries as mainSmall except the last one, "exit", which leaves 15 pictures.
    std::vector<const char*> mainLarge(mainSmall.begin(), mainSmall.end() - 1);
    // The panel icons (shown on collapsed panels), by the index the panels use.
    std::vector<const char*> panels(36, nullptr);
    // Slots not set here stay nullptr and become tiles, so each index keeps its place in the
    // strip.
    panels[0] = "help";
    panels[2] = "text";
    panels[7] = "insertbar";
    panels[16] = "configuration";
    panels[17] = "page";
    panels[22] = "actions";
    panels[26] = "importtqb";
    panels[27] = "paste";
    panels[28] = "play";
    panels[29] = "tempo";
    panels[30] = "bagpipes";
    panels[31] = "tie";
    panels[32] = "notes";
    panels[33] = "exportwav";
    panels[34] = "statusbar";
    panels[35] = "windows";
    // Eleven slots; the last five are tiles.
    const std::vector<const char*> desktopSmall{
        "configuration", "windows", "newwindow", "statusbar", "margins", "zoom", nullptr, nullptr, nullptr, nullptr, nullptr};
    // The same list at two sizes gives two strips with identical pictures. For example, insertEdit
    // fills 341 at 16 pixels and 339 at 32 pixels.
    return {
        {112, 28, {"appbutton"}},
        {128, 64, {"appbutton"}},  // the program's icon
        {113, 16, panels},
        {115, 16, mainSmall},
        {114, 32, mainLarge},
        {341, 16, insertEdit},
        {339, 32, insertEdit},
        {322, 16, play},
        {321, 32, play},
        {327, 16, tools},
        {326, 32, tools},
        {110, 16, desktopSmall},
        {111, 32, {"configuration", "windows"}},
        {328, 48, {"bagpipes", "chanter"}},
        {344, 48, {"smallpipesBb", "smallpipesA", "smallpipesC", "smallpipesD"}},
    };
}

QImage DrawStrip(const Strip& strip, const std::map<QString, Draw>& pictures)
{
    // The image is one picture high and n pictures wide. For example, play at size 32 gives 14 ×
    // 32 = 448 by 32 pixels.
    const int n = int(strip.pictures.size());
    QImage image(strip.size * n, strip.size, QImage::Format_ARGB32);
    // A new QImage's pixels are not initialised, so the whole strip is cleared to transparent
    // before anything is drawn.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Tiles cycle through these three colours by slot index, so slot 4 gets the second colour.
    const QColor tiles[] = {QColor(150, 170, 200), QColor(170, 200, 160), QColor(210, 180, 150)};
    for (int i = 0; i < n; ++i) {
        painter.save();
        painter.translate(i * strip.size, 0);
        // At size 48 the scale is 3, so the 16-unit grid fills the 48-pixel slot.
        painter.scale(strip.size / 16.0, strip.size / 16.0);
        const char* name = strip.pictures[size_t(i)];
        // A nullptr name or a name missing from the map both fall through to a tile. main checks
        // names beforehand, so only nullptr reaches the tile here.
        const auto found = name ? pictures.find(QString::fromLatin1(name)) : pictures.end();
        if (found != pictures.end())
            found->second(painter);
        else
            Tile(tiles[i % 3])(painter);
        // The restore undoes this slot's translate and scale, so the next slot's offset is
        // measured from the strip's origin again.
        painter.restore();
    }
    return image;
}

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    if (app.arguments().size() != 2) {
        err << "usage: tvq_ribbonart <output folder>\n";
        return 2;
    }
    const QDir out(app.arguments()[1]);
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(out.path())) {
        err << "tvq_ribbonart: cannot make " << out.path() << "\n";
        return 1;
    }
    const auto pictures = Pictures();
    // Every named picture is checked before its strip is drawn, so a misspelt name stops the run
    // instead of turning silently into a tile. Strips earlier in the list are already written by
    // then.
    for (const Strip& strip : Strips()) {
        for (const char* name : strip.pictures)
            if (name && !pictures.count(QString::fromLatin1(name))) {
                err << "tvq_ribbonart: no picture " << name << "\n";
                return 1;
            }
        const QString path = out.filePath(QStringLiteral("%1.png").arg(strip.number));
        // The ".png" suffix makes save choose the PNG format. The first strip that fails to save
        // ends the run with status 1.
        if (!DrawStrip(strip, pictures).save(path)) {
            err << "tvq_ribbonart: cannot write " << path << "\n";
            return 1;
        }
    }
    // Zero is returned only after every strip has been written.
    return 0;
}
