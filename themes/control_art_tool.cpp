// Draws the default theme's images of the shared QML controls (check box, volume, the main
// window's communication buttons) and the presence icons, and writes them with a resource list
// naming them.
// Usage: control_art_tool <output directory>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QStringList>
#include <QTextStream>
#include <QTransform>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <utility>

namespace {

// Every image takes the same path: draw makes a transparent canvas, a drawing function paints
// vector shapes on it, and a Writer saves the result as PNG and remembers its name. The glyph
// functions share a 20 x 20 coordinate box, which the caller moves and scales to suit the image.
// The caller also picks the colour: glyphs read it from the painter's brush, except globe and
// tape, which read the pen. Results are chained through ok, so the first failure stops further
// writing, and the resource list comes last, only after full success.
const QColor Frame(0x8a, 0x8a, 0x8a);
const QColor Mark(0xf7, 0x8f, 0x1e);
const QColor Glyph(0x5c, 0x5c, 0x5c);

using Drawing = std::function<void(QPainter&)>;

// Runs the drawing before it returns, so a drawing passed in may capture the caller's locals by
// reference.
QImage draw(int width, int height, const Drawing& drawing)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage starts with uninitialised pixels; without this fill, the areas that no shape
    // covers would hold garbage instead of being transparent.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    drawing(painter);
    return image;
}

void checkBox(QPainter& painter, bool checked)
{
    painter.setPen(QPen(Frame, 1));
    painter.setBrush(Qt::white);
    // The half-pixel offset puts the 1 wide outline exactly on whole pixels: it is centred on 0.5
    // and 13.5, so it covers 0 to 1 and 13 to 14 of the 14 pixel image and stays sharp under
    // antialiasing.
    painter.drawRoundedRect(QRectF(0.5, 0.5, 13, 13), 2, 2);
    // Both images share the box; the tick is only added on top, so the two line up when the
    // control switches between them.
    if (!checked)
        return;
    painter.setPen(QPen(Mark, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(QPolygonF({QPointF(3.5, 7.5), QPointF(6, 10), QPointF(10.5, 4)}));
}

void speaker(QPainter& painter, bool muted)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(Glyph);
    painter.drawPolygon(
        QPolygonF({QPointF(1, 6), QPointF(4, 6), QPointF(8, 2), QPointF(8, 14), QPointF(4, 10), QPointF(1, 10)}));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Glyph, 1.4, Qt::SolidLine, Qt::RoundCap));
    // The cross takes the place of the sound waves, in the same area to the right of the cone.
    if (muted) {
        painter.drawLine(QPointF(10.5, 5.5), QPointF(15, 10.5));
        painter.drawLine(QPointF(15, 5.5), QPointF(10.5, 10.5));
        return;
    }
    // Angles are in sixteenths of a degree, anticlockwise from three o'clock. Starting at -60 and
    // spanning 120 gives a wave that opens to the right. The inner one reaches x = 12 and the
    // outer one x = 15, both within the 16 pixel image.
    painter.drawArc(QRectF(6, 5, 6, 6), -60 * 16, 120 * 16);
    painter.drawArc(QRectF(5, 2, 10, 12), -60 * 16, 120 * 16);
}

// The communication glyphs, drawn in a 20 x 20 box.
void handset(QPainter& painter)
{
    QPainterPath path;
    path.moveTo(3, 3);
    path.cubicTo(1, 10, 10, 19, 17, 17);
    // The colour must be read before the next line, because setBrush(Qt::NoBrush) also resets the
    // brush colour to black. The path is an open curve that is stroked, not filled; the pen width
    // of 4 gives the handset its body.
    painter.setPen(QPen(painter.brush().color(), 4, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}

void deskPhone(QPainter& painter)
{
    const QColor color = painter.brush().color();
    painter.setPen(QPen(color, 3, Qt::SolidLine, Qt::RoundCap));
    // Runs from 20 to 160 degrees over the top of the ellipse, which makes the receiver arch above
    // the body drawn below.
    painter.drawArc(QRectF(2, 2, 16, 10), 20 * 16, 140 * 16);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRoundedRect(QRectF(4, 9, 12, 9), 2, 2);
}

void camera(QPainter& painter)
{
    // Without an outline the shapes keep their exact size, so the gap between the body, ending at
    // x = 13, and the lens, starting at x = 14, stays open.
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(1, 5, 12, 10), 2, 2);
    painter.drawPolygon(QPolygonF({QPointF(14, 10), QPointF(19, 6), QPointF(19, 14)}));
}

void bubble(QPainter& painter)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(1, 2, 18, 12), 4, 4);
    QPainterPath tail;
    tail.moveTo(5, 13);
    tail.lineTo(4, 19);
    tail.lineTo(11, 13);
    tail.closeSubpath();
    painter.setPen(Qt::NoPen);
    // The tail starts at y = 13 and the bubble ends at y = 14, so they overlap. Uniting them gives
    // one outline; merely adding the tail to the path would leave the overlap empty under the
    // default odd-even fill.
    painter.drawPath(path.united(tail));
}

void screen(QPainter& painter)
{
    // Kept in a local because clearing the brush for the hollow frame loses the colour, which the
    // filled stand needs again.
    const QColor color = painter.brush().color();
    painter.setPen(QPen(color, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(2, 2, 16, 11), 1.5, 1.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRect(QRectF(8, 13, 4, 3));
    painter.drawRect(QRectF(5, 16, 10, 2));
}

// The call-settings button of the main window's left pane: a cog.
void cog(QPainter& painter)
{
    QPainterPath wheel;
    wheel.addEllipse(QPointF(10, 10), 6.5, 6.5);
    for (int tooth = 0; tooth < 8; ++tooth) {
        QPainterPath rect;
        // The upright tooth, centred on x = 10. It reaches down to y = 4.5 while the wheel's top
        // edge is at y = 3.5, so the two overlap and no gap shows at the joint.
        rect.addRect(QRectF(8.5, 0.5, 3, 4));
        // QTransform applies the last call first: the tooth moves so that the wheel's centre is at
        // the origin, turns, and moves back. For tooth 2 the turn is 90 degrees and the middle of
        // the tooth goes from (10, 2.5) to (17.5, 10), the right-hand side.
        wheel = wheel.united(QTransform().translate(10, 10).rotate(45 * tooth).translate(-10, -10).map(rect));
    }
    // The hole is cut out of the shape, not painted over, so it stays transparent and shows
    // whatever lies behind the icon.
    QPainterPath hole;
    hole.addEllipse(QPointF(10, 10), 2.8, 2.8);
    painter.setPen(Qt::NoPen);
    painter.drawPath(wheel.subtracted(hole));
}

// The main window's left-pane views, in the same 20 x 20 box.
void person(QPainter& painter)
{
    // Head and shoulders can share one path because they do not touch: the head ends at y = 10 and
    // the shoulders start at y = 11.5. With the default odd-even fill, an overlap would turn into
    // a hole.
    QPainterPath figure;
    figure.addEllipse(QPointF(10, 6), 4, 4);
    figure.addRoundedRect(QRectF(3, 11.5, 14, 7.5), 4, 4);
    painter.setPen(Qt::NoPen);
    painter.drawPath(figure);
}

void room(QPainter& painter)
{
    QPainterPath house;
    house.addPolygon(QPolygonF({QPointF(10, 1.5), QPointF(19, 9), QPointF(1, 9)}));
    house.addRect(QRectF(3.5, 9, 13, 9.5));
    QPainterPath door;
    door.addRect(QRectF(8, 12, 4, 6.5));
    painter.setPen(Qt::NoPen);
    // The roof and the walls meet at y = 9; simplified merges them into one outline before the
    // door is cut out. The door reaches the bottom of the walls at y = 18.5, so it is open at the
    // foot.
    painter.drawPath(house.simplified().subtracted(door));
}

void clock(QPainter& painter)
{
    QPainterPath face;
    face.addEllipse(QPointF(10, 10), 8.5, 8.5);
    QPainterPath inner;
    inner.addEllipse(QPointF(10, 10), 6.8, 6.8);
    painter.setPen(Qt::NoPen);
    // The difference of the two circles is a ring 1.7 units thick with a transparent face.
    painter.drawPath(face.subtracted(inner));
    // The brush is still the caller's here, so it can supply the colour for the hands.
    painter.setPen(QPen(painter.brush().color(), 1.6, Qt::SolidLine, Qt::RoundCap));
    painter.drawPolyline(QPolygonF({QPointF(10, 5), QPointF(10, 10), QPointF(13.5, 12)}));
}

void keypad(QPainter& painter)
{
    painter.setPen(Qt::NoPen);
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 3; ++column) {
            // The first three rows are full and the last has only its middle key, which gives ten
            // dots laid out like a telephone's digits, with the 0 at the bottom.
            if (row < 3 || column == 1)
                painter.drawEllipse(QPointF(4 + 6 * column, 2.5 + 5 * row), 2, 2);
        }
    }
}

void book(QPainter& painter)
{
    QPainterPath cover;
    cover.addRoundedRect(QRectF(3, 1.5, 14, 17), 1.5, 1.5);
    QPainterPath pages;
    pages.addRect(QRectF(6, 4, 8, 2));
    pages.addRect(QRectF(6, 8, 8, 2));
    painter.setPen(Qt::NoPen);
    // The two bars are cut through the cover, so they appear as transparent title lines in any
    // button colour.
    painter.drawPath(cover.subtracted(pages));
}

void globe(QPainter& painter)
{
    painter.setBrush(Qt::NoBrush);
    // The colour comes from the pen, not the brush, so the caller has to set the pen before
    // calling this.
    const QColor color = painter.pen().color();
    painter.setPen(QPen(color, 1.5));
    painter.drawEllipse(QPointF(10, 10), 8, 8);
    painter.drawEllipse(QPointF(10, 10), 3.5, 8);
    painter.drawLine(QPointF(2, 10), QPointF(18, 10));
}

void tape(QPainter& painter)
{
    painter.setBrush(Qt::NoBrush);
    // Like globe, this takes its colour from the pen that the caller has set; only the width
    // changes.
    painter.setPen(QPen(painter.pen().color(), 2));
    painter.drawEllipse(QPointF(5, 10), 3.5, 3.5);
    painter.drawEllipse(QPointF(15, 10), 3.5, 3.5);
    // Joins the lowest points of both reels, at 10 + 3.5 = 13.5.
    painter.drawLine(QPointF(5, 13.5), QPointF(15, 13.5));
}

// Glyphs shown inside a presence dot, also drawn in a 20 x 20 box.
void mobilePhone(QPainter& painter)
{
    QPainterPath body;
    body.addRoundedRect(QRectF(5, 1, 10, 18), 2, 2);
    QPainterPath display;
    display.addRect(QRectF(7, 4, 6, 10));
    painter.setPen(Qt::NoPen);
    // The display is a cut-out, so on a presence dot the dot's own colour shows through it.
    painter.drawPath(body.subtracted(display));
}

void calendar(QPainter& painter)
{
    const QColor color = painter.brush().color();
    painter.setPen(QPen(color, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(3, 5, 14, 13));
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    // The header matches the outer edge of the frame: the frame's rectangle starts at (3, 5) and
    // its 2 wide pen adds one unit on each side, giving x from 2 to 18 and a top at y = 4.
    painter.drawRect(QRectF(2, 4, 16, 5));
    painter.drawRect(QRectF(6, 11, 3, 3));
    painter.drawRect(QRectF(11, 11, 3, 3));
    // The rings that hold the sheets.
    painter.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(6.5, 1.5), QPointF(6.5, 5));
    painter.drawLine(QPointF(13.5, 1.5), QPointF(13.5, 5));
}

void bar(QPainter& painter)
{
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(1, 7.5, 18, 5), 1, 1);
}

// A presence state: a dot in its colour with an optional glyph, or a grey ring when the state is
// not known yet.
struct Presence
{
    // Goes into the image's file name and is the key that presence looks up, so it must be unique
    // in the table.
    const char* stem;
    QColor color;
    // Null for a plain dot. Otherwise it is called with a white brush and has to set its own pen.
    void (*glyph)(QPainter&);
    // Draws a ring instead of a filled dot; presenceDot returns before it looks at the glyph, so a
    // glyph set together with this is ignored.
    bool hollow;
};

const QColor Available(0x3c, 0xaa, 0x46);
const QColor Busy(0xd7, 0x33, 0x38);

// Must stay below the colours and glyph functions it uses. Objects in one file are initialised
// from top to bottom, and the entries copy Frame, Available and Busy.
const Presence presences[] = {
    {"pending", Frame, nullptr, true},
    {"inactive", QColor(0xa3, 0xa3, 0xa3), nullptr, false},
    {"away", QColor(0xf5, 0xa6, 0x23), nullptr, false},
    {"present", Available, nullptr, false},
    {"ondesk", Available, deskPhone, false},
    {"onmobile", Available, mobilePhone, false},
    {"busy", Busy, nullptr, false},
    {"inmeeting", Busy, calendar, false},
    {"incall", Busy, handset, false},
    {"dnd", Busy, bar, false},
};

// Linear search by text. The returned reference points into the static table and so stays valid.
// An unknown stem has no entry to refer to, so a mistyped name ends the tool at once with a
// message.
const Presence& presence(const char* stem)
{
    for (const Presence& entry : presences) {
        if (qstrcmp(entry.stem, stem) == 0)
            return entry;
    }
    std::fprintf(stderr, "no presence state %s\n", stem);
    std::abort();
}

// The largest dot that fits the image, centred; the glyph takes the middle of the dot.
void presenceDot(QPainter& painter, const QSize& size, const Presence& state)
{
    // One pixel less than the shorter side: 18 x 17 gives 16, 30 x 28 gives 27 and 32 x 30 gives
    // 29. Centring then leaves half a pixel free along the shorter side.
    const qreal diameter = qMin(size.width(), size.height()) - 1;
    QRectF dot(0, 0, diameter, diameter);
    dot.moveCenter(QRectF(QPointF(0, 0), size).center());
    if (state.hollow) {
        const qreal width = diameter / 7;
        painter.setPen(QPen(state.color, width));
        painter.setBrush(Qt::NoBrush);
        // A pen is centred on its path, so the ellipse is pulled in by half the pen width to keep
        // the outer edge of the ring on the dot's edge. A dot of 16 gets a ring about 2.3 wide.
        painter.drawEllipse(dot.adjusted(width / 2, width / 2, -width / 2, -width / 2));
        return;
    }
    // A darker rim keeps the dot's edge clear on light backgrounds.
    painter.setPen(QPen(state.color.darker(125), 1));
    painter.setBrush(state.color);
    // Pulled in by half of the 1 wide rim, so that the rim stays within the diameter.
    painter.drawEllipse(dot.adjusted(0.5, 0.5, -0.5, -0.5));
    if (!state.glyph)
        return;
    // Makes the 20 unit glyph box 65% of the dot: for a diameter of 16 the scale is 0.52 and the
    // glyph spans 10.4 pixels.
    const qreal scale = diameter * 0.65 / 20;
    // Painter transformations apply to the coordinates in reverse order: the glyph's centre (10,
    // 10) moves to the origin, is scaled there and lands on the centre of the dot. The painter is
    // left transformed, so nothing can be drawn in image coordinates after this.
    painter.translate(dot.center());
    painter.scale(scale, scale);
    painter.translate(-10, -10);
    painter.setBrush(Qt::white);
    state.glyph(painter);
}

// Saves images below one directory and collects their names for the resource list. Names are
// relative, with forward slashes, and serve both as file paths and as list entries.
class Writer
{
public:
    explicit Writer(const QString& directory)
        : m_Directory(directory)
    {
    }

    // Reports the failing path itself, so callers only have to pass the result on.
    bool write(const QString& name, const QImage& image)
    {
        const QString path = m_Directory.filePath(name);
        // Names may contain folders, and QImage::save does not create them, so the parent path is
        // made first. mkpath also succeeds when the folder already exists.
        if (!QDir().mkpath(QFileInfo(path).path()) || !image.save(path, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return false;
        }
        // Added only after a successful save, so the list cannot name an image that failed to be
        // written.
        m_Names << name;
        return true;
    }

    // Lists what has been written so far, so it has to be called after the last write. The list
    // lies in the same directory as the images' root, which makes the relative names resolve from
    // it.
    bool writeList(const QString& name) const
    {
        QFile file(m_Directory.filePath(name));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
            return false;
        QTextStream out(&file);
        out << "<RCC>\n  <qresource prefix=\"/\">\n";
        // Names go into the XML without escaping, so they must not contain characters such as & or
        // <.
        for (const QString& entry : m_Names)
            out << "    <file>" << entry << "</file>\n";
        out << "  </qresource>\n</RCC>\n";
        return out.status() == QTextStream::Ok;
    }

private:
    QDir m_Directory;
    QStringList m_Names;
};

// The call controls of an active communication, drawn in the same 20 x 20 box.
void microphone(QPainter& painter)
{
    const QColor color = painter.brush().color();
    painter.setPen(Qt::NoPen);
    // The capsule is filled with the caller's brush and so has to be drawn before the brush is
    // cleared for the cradle.
    painter.drawRoundedRect(QRectF(7, 1, 6, 11), 3, 3);
    painter.setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    // From 180 degrees anticlockwise to 360 is the lower half of the ellipse: a cradle under the
    // capsule. Its lowest point is y = 15, where the stand begins.
    painter.drawArc(QRectF(4, 4, 12, 11), 180 * 16, 180 * 16);
    painter.drawLine(QPointF(10, 15), QPointF(10, 19));
}

void pause(QPainter& painter)
{
    painter.setPen(Qt::NoPen);
    painter.drawRect(QRectF(5, 3, 3.5, 14));
    painter.drawRect(QRectF(11.5, 3, 3.5, 14));
}

void arrow(QPainter& painter)
{
    const QColor color = painter.brush().color();
    painter.setPen(QPen(color, 2.4, Qt::SolidLine, Qt::RoundCap));
    // The shaft ends at x = 14, inside the head that starts at x = 12, so its round cap is hidden
    // under the triangle.
    painter.drawLine(QPointF(2, 10), QPointF(14, 10));
    painter.setPen(Qt::NoPen);
    painter.drawPolygon(QPolygonF({QPointF(12, 5), QPointF(19, 10), QPointF(12, 15)}));
}

void plus(QPainter& painter)
{
    painter.setPen(Qt::NoPen);
    painter.drawRect(QRectF(8.5, 3, 3, 14));
    painter.drawRect(QRectF(3, 8.5, 14, 3));
}

void parking(QPainter& painter)
{
    const QColor color = painter.brush().color();
    painter.setPen(QPen(color, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    QPainterPath path;
    path.moveTo(6, 18);
    path.lineTo(6, 3);
    path.lineTo(11, 3);
    // Starts at the top of the ellipse, (11.5, 3), and the negative span turns clockwise to its
    // bottom, (11.5, 11): the bowl of the letter P. arcTo adds the short line from (11, 3) itself.
    path.arcTo(QRectF(8, 3, 7, 8), 90, -180);
    path.lineTo(6, 11);
    painter.drawPath(path);
}

void dots(QPainter& painter)
{
    painter.setPen(Qt::NoPen);
    for (int dot = 0; dot < 3; ++dot)
        painter.drawEllipse(QPointF(10, 4 + 6 * dot), 1.6, 1.6);
}

void backspace(QPainter& painter)
{
    const QColor color = painter.brush().color();
    painter.setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    // The left corner at (1, 10) gives the key its arrow shape; the cross is stroked in the same
    // colour inside the outline.
    painter.drawPolygon(QPolygonF({QPointF(1, 10), QPointF(6, 4), QPointF(19, 4), QPointF(19, 16), QPointF(6, 16)}));
    painter.drawLine(QPointF(9.5, 7.5), QPointF(14.5, 12.5));
    painter.drawLine(QPointF(14.5, 7.5), QPointF(9.5, 12.5));
}

// Writes three states for each control, then a few single images. Each write is guarded by ok &&,
// so after a failure the remaining images are neither drawn nor saved, and the result stays false.
bool writeCallControls(Writer& writer)
{
    const QColor answer(0x2e, 0x9e, 0x48);
    const QColor hangUp(0xd3, 0x2f, 0x2f);
    const struct
    {
        const char* name;
        void (*glyph)(QPainter&);
        QColor color;
    } controls[] = {
        {"start", handset, answer},
        {"startvideo", camera, answer},
        {"startchat", bubble, answer},
        {"startdecline", handset, hangUp},
        {"end", handset, hangUp},
        {"end_deskphone", deskPhone, hangUp},
        {"mute", microphone, Glyph},
        {"hold", pause, Glyph},
        {"transfer", arrow, Glyph},
        {"conference", plus, Glyph},
        {"park", parking, Glyph},
    };
    bool ok = true;
    for (const auto& control : controls) {
        for (const char* state : {"normal", "hover", "active"}) {
            // Only hover differs; the normal and active images of a control are drawn in the same
            // colour.
            const QColor color
                = QLatin1String(state) == QLatin1String("hover") ? control.color.darker(130) : control.color;
            const QString name = QStringLiteral("windows/MainWindow/ActiveCommunications/activecommunication_%1_%2.png")
                                     .arg(QLatin1String(control.name), QLatin1String(state));
            ok = ok && writer.write(name, draw(20, 30, [&](QPainter& p) {
                // The 20 unit box shrinks to 16 pixels and is centred in the 20 x 30 image: x runs
                // from 2 to 18 and y from 7 to 23.
                p.translate(2, 7);
                p.scale(0.8, 0.8);
                p.setBrush(color);
                control.glyph(p);
            }));
        }
    }
    const auto small = [](void (*glyph)(QPainter&), QColor color) {
        // Captures by value, because the returned drawing runs after this lambda's own parameters
        // are gone.
        return [glyph, color](QPainter& p) {
            p.translate(2, 7);
            p.scale(0.8, 0.8);
            p.setBrush(color);
            glyph(p);
        };
    };
    ok = ok && writer.write(QStringLiteral("windows/options_dotted_normal.png"), draw(20, 30, small(dots, Glyph)));
    ok = ok
        && writer.write(
            QStringLiteral("windows/MainWindow/Dialpad/delbutton_normal.png"), draw(30, 30, [](QPainter& p) {
                // The glyph is not scaled here: its 20 unit box gets a margin of 5 in the 30 pixel
                // image.
                p.translate(5, 5);
                p.setBrush(Glyph);
                backspace(p);
            }));
    ok = ok
        && writer.write(QStringLiteral("windows/CommunicationsWindow/rec_indication_normal.png"),
            draw(10, 10, [hangUp](QPainter& p) {
                p.setPen(Qt::NoPen);
                p.setBrush(hangUp);
                p.drawEllipse(QRectF(1, 1, 8, 8));
            }));
    // An active communication's chat with unread messages.
    ok = ok
        && writer.write(
            QStringLiteral("windows/MainWindow/ActiveCommunications/newmsg.png"), draw(12, 12, [](QPainter& p) {
                // 12 / 20 = 0.6 makes the glyph box fill the whole image.
                p.scale(0.6, 0.6);
                p.setBrush(Mark);
                bubble(p);
            }));
    return ok;
}

// Writes every state of the table in both sizes, then the user's own icons, which have other names
// and a size of their own.
bool writePresenceIcons(Writer& writer)
{
    // Other people's presence: small in lists, large on cards.
    const struct
    {
        const char* suffix;
        QSize size;
    } sizes[] = {
        {"small", QSize(18, 17)},
        {"large", QSize(30, 28)},
    };
    bool ok = true;
    for (const Presence& state : presences) {
        for (const auto& variant : sizes) {
            const QString name = QStringLiteral("presence/presence_%1_%2.png")
                                     .arg(QLatin1String(state.stem), QLatin1String(variant.suffix));
            ok = ok && writer.write(name, draw(variant.size.width(), variant.size.height(), [&](QPainter& p) {
                presenceDot(p, variant.size, state);
            }));
        }
    }

    // The user's own presence, shown at the top of the main window's 33 pixel wide left pane.
    const QSize ownSize(32, 30);
    // Maps the own icon's file name to the table entry that gives its look. The states pending and
    // dnd are not mapped, so they get no own icon.
    const struct
    {
        const char* name;
        const char* stem;
    } own[] = {
        {"offline", "inactive"},
        {"away", "away"},
        {"online", "present"},
        {"onlineondesk", "ondesk"},
        {"onlineonmobile", "onmobile"},
        {"busy", "busy"},
        {"busyinmeeting", "inmeeting"},
        {"busyincall", "incall"},
    };
    for (const auto& entry : own) {
        const Presence& state = presence(entry.stem);
        ok = ok
            && writer.write(QStringLiteral("presence/ownpresence_%1.png").arg(QLatin1String(entry.name)),
                draw(ownSize.width(), ownSize.height(), [&](QPainter& p) { presenceDot(p, ownSize, state); }));
    }
    return ok;
}

// A room in the rooms list: people around a table, on the user's colour for the own My Room. Drawn
// in a 17 x 17 box; the avatars are drawn larger (the popups' 80 pixel frame) and the list scales down.
void roomAvatar(QPainter& painter, bool own)
{
    painter.setPen(Qt::NoPen);
    // The two kinds of room differ in this background only.
    painter.setBrush(own ? Mark : QColor(0x6f, 0x8f, 0xb3));
    painter.drawRoundedRect(QRectF(0, 0, 17, 17), 2, 2);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(5, 6), 2, 2);
    painter.drawEllipse(QPointF(12, 6), 2, 2);
    painter.drawRoundedRect(QRectF(3, 10, 11, 4), 1.5, 1.5);
}

// A stand-in picture in an 80 x 80 box: one person (a guest) or three (a group), white on a plain square.
void peopleAvatar(QPainter& painter, const QColor& background, bool group)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(background);
    painter.drawRoundedRect(QRectF(0, 0, 80, 80), 6, 6);
    // The figures reach below the square, so they are clipped at its lower edge.
    painter.setClipRect(QRectF(0, 0, 80, 80));
    // Builds a figure around the vertical line x, measured up from the bottom edge. With scale 1.1
    // the head is centred at y = 80 - 55 = 25 and the body runs from 44.8 to 88.8, past the edge
    // at 80. Head and body stay apart, so the odd-even fill leaves no hole.
    const auto figure = [&](qreal x, qreal scale) {
        QPainterPath path;
        path.addEllipse(QPointF(x, 80 - 50 * scale), 13 * scale, 13 * scale);
        path.addRoundedRect(QRectF(x - 24 * scale, 80 - 32 * scale, 48 * scale, 40 * scale), 16 * scale, 16 * scale);
        return path;
    };
    painter.setBrush(Qt::white);
    if (!group) {
        painter.drawPath(figure(40, 1.1));
        return;
    }
    // The two behind, then the one in front outlined in the background so that the three stay apart.
    painter.setBrush(QColor(0xe6, 0xec, 0xf3));
    painter.drawPath(figure(20, 0.8).united(figure(60, 0.8)));
    // The pen has the background's colour, so it shows as a gap around the front figure where that
    // covers the two behind.
    painter.setPen(QPen(background, 3));
    painter.setBrush(Qt::white);
    painter.drawPath(figure(40, 1.0));
}

// A call's direction in a 16 x 16 box: an arrow towards the bottom left (in) or the top right (out).
void callArrow(QPainter& painter, bool incoming)
{
    painter.setPen(QPen(painter.brush().color(), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    const QPointF tail = incoming ? QPointF(13, 3) : QPointF(3, 13);
    const QPointF head = incoming ? QPointF(3, 13) : QPointF(13, 3);
    painter.drawLine(tail, head);
    // The sign turns the barbs back along the shaft. Incoming, with the head at (3, 13), they end
    // at (3, 7) and (9, 13); outgoing, with the head at (13, 3), they end at (13, 9) and (7, 3).
    const qreal side = incoming ? 6 : -6;
    painter.drawPolyline(QPolygonF({head + QPointF(0, -side), head, head + QPointF(side, 0)}));
}

// The history rows' images: the call's direction, the voice mail's menu button and its kind.
bool writeHistoryIcons(Writer& writer)
{
    const QString history = QStringLiteral("windows/MainWindow/History/");
    const struct
    {
        const char* name;
        QColor color;
        bool incoming;
    } calls[] = {
        {"history_incoming", Available, true},
        {"history_outgoing", Glyph, false},
        {"history_missed", Busy, true},
    };
    bool ok = true;
    for (const auto& call : calls) {
        ok = ok
            && writer.write(
                history + QLatin1String(call.name) + QLatin1String("_normal.png"), draw(16, 16, [&](QPainter& p) {
                    p.setBrush(call.color);
                    callArrow(p, call.incoming);
                }));
    }
    for (const char* state : {"normal", "hover"}) {
        ok = ok
            && writer.write(QStringLiteral("windows/options_dotted_%1.png").arg(QLatin1String(state)),
                draw(16, 16, [state](QPainter& p) {
                    p.setPen(Qt::NoPen);
                    p.setBrush(qstrcmp(state, "hover") == 0 ? Mark : Glyph);
                    for (int dot = 0; dot < 3; ++dot)
                        p.drawEllipse(QPointF(3 + dot * 5, 8), 1.6, 1.6);
                }));
    }
    const struct
    {
        // These names already include the extension, unlike those of the calls above.
        const char* name;
        void (*glyph)(QPainter&);
    } kinds[] = {
        {"vm_audio.png", handset},
        {"vm_video.png", camera},
        {"vm_fax.png", calendar},
    };
    for (const auto& kind : kinds) {
        ok = ok && writer.write(history + QLatin1String(kind.name), draw(12, 12, [&](QPainter& p) {
            p.scale(0.6, 0.6);
            p.setBrush(Glyph);
            kind.glyph(p);
        }));
    }
    return ok;
}

// A map pin: a round head over a point, with a hole.
void locationPin(QPainter& painter, const QColor& color)
{
    QPainterPath pin;
    pin.moveTo(6, 15);
    pin.cubicTo(2, 10, 1, 8, 1, 5.5);
    // From the left side of the circle the negative span goes clockwise over the top to the right
    // side, (11, 5.5), where the second curve leads back down to the point.
    pin.arcTo(QRectF(1, 0.5, 10, 10), 180, -180);
    pin.cubicTo(11, 8, 10, 10, 6, 15);
    pin.addEllipse(QPointF(6, 5.5), 2, 2);
    // With the odd-even rule, the small circle inside the outline counts as outside and becomes
    // the hole.
    pin.setFillRule(Qt::OddEvenFill);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPath(pin);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output directory>\n", argv[0]);
        // Wrong usage returns 2, a failure to draw or write returns 1, and success returns 0.
        return 2;
    }
    Writer writer(QString::fromLocal8Bit(argv[1]));
    bool ok = writer.write(QStringLiteral("controls/CheckBox/checkbox_0.png"),
                  draw(14, 14, [](QPainter& p) { checkBox(p, false); }))
        && writer.write(
            QStringLiteral("controls/CheckBox/checkbox_1.png"), draw(14, 14, [](QPainter& p) { checkBox(p, true); }))
        && writer.write(QStringLiteral("components/VolumeSlider/volume_normal.png"),
            draw(16, 16, [](QPainter& p) { speaker(p, false); }))
        && writer.write(QStringLiteral("components/VolumeSlider/volume_muted.png"),
            draw(16, 16, [](QPainter& p) { speaker(p, true); }));

    // One glyph per button; the states differ in colour only.
    const struct
    {
        const char* name;
        void (*glyph)(QPainter&);
    } buttons[] = {
        {"call", handset},
        {"ivq_call", deskPhone},
        {"videocall", camera},
        {"chat", bubble},
        {"webcollab", screen},
        {"lp_callsettings", cog},
        {"lp_contacts", person},
        {"lp_ownroom", room},
        {"lp_history", clock},
        {"lp_dialpad", keypad},
        {"lp_directory", book},
        {"lp_extapp", globe},
        {"History/timeline_call_tab", handset},
        {"History/timeline_chat_tab", bubble},
        {"History/timeline_vm_tab", tape},
    };
    const struct
    {
        const char* suffix;
        QColor color;
    } states[] = {
        {"normal", Glyph},
        {"hover", QColor(0x2e, 0x2e, 0x2e)},
        {"active", Qt::white},
        {"active_hover", QColor(0xff, 0xe2, 0xc2)},
    };
    // The left pane's background is light: its active buttons stand out in the mark colour.
    const QColor leftPaneActive[] = {Glyph, QColor(0x2e, 0x2e, 0x2e), Mark, QColor(0xd9, 0x72, 0x0b)};
    for (const auto& button : buttons) {
        const bool leftPane = QLatin1String(button.name).startsWith(QLatin1String("lp_"));
        for (int index = 0; index < int(std::size(states)); ++index) {
            const auto& state = states[index];
            const QColor color = leftPane ? leftPaneActive[index] : state.color;
            const QString name = QStringLiteral("windows/MainWindow/%1_%2.png")
                                     .arg(QLatin1String(button.name), QLatin1String(state.suffix));
            const QImage image = draw(35, 35, [&](QPainter& p) {
                // (35 - 20) / 2 = 7.5 centres the unscaled glyph box in the image.
                p.translate(7.5, 7.5);
                p.setBrush(color);
                // Needed for globe and tape, which read their colour from the pen.
                p.setPen(color);
                button.glyph(p);
            });
            ok = ok && writer.write(name, image);
        }
    }
    // The dial pad's call buttons: the bottom bar's glyphs.
    for (const auto& button : buttons) {
        if (QLatin1String(button.name) == QLatin1String("chat")
            || QLatin1String(button.name) == QLatin1String("webcollab")
            || QLatin1String(button.name) == QLatin1String("lp_callsettings"))
            continue;
        for (const auto& state : states) {
            const QString name = QStringLiteral("windows/MainWindow/Dialpad/%1_%2.png")
                                     .arg(QLatin1String(button.name), QLatin1String(state.suffix));
            ok = ok && writer.write(name, draw(35, 35, [&](QPainter& p) {
                p.translate(7.5, 7.5);
                p.setBrush(state.color);
                button.glyph(p);
            }));
        }
    }
    // The communications window's microphone button: struck through while it is lit (muted).
    for (const auto& state : states) {
        // The prefix matches both active and active_hover, so the two lit states carry the stroke.
        const bool muted = QLatin1String(state.suffix).startsWith(QLatin1String("active"));
        const QString name
            = QStringLiteral("windows/CommunicationsWindow/comm_mute_%1.png").arg(QLatin1String(state.suffix));
        ok = ok && writer.write(name, draw(35, 35, [&](QPainter& p) {
            p.translate(7.5, 7.5);
            p.setBrush(state.color);
            microphone(p);
            if (muted) {
                // The pen has to be set again, since microphone leaves its own thinner one behind.
                p.setPen(QPen(state.color, 2, Qt::SolidLine, Qt::RoundCap));
                p.drawLine(QPointF(3, 2), QPointF(17, 18));
            }
        }));
    }
    // The voice-mail player's buttons: play and pause, 25 pixels square.
    const struct
    {
        const char* name;
        void (*glyph)(QPainter&);
    } playerButtons[] = {
        {"vm_play",
            [](QPainter& p) {
                p.drawPolygon(QPolygonF({{8, 6}, {19, 12.5}, {8, 19}}));
            }},
        {"vm_pause",
            [](QPainter& p) {
                p.drawRect(QRectF(7.5, 6.5, 3.5, 12));
                p.drawRect(QRectF(14, 6.5, 3.5, 12));
            }},
    };
    for (const auto& button : playerButtons) {
        for (const auto& state : {std::make_pair("normal", Glyph), std::make_pair("hover", QColor(0x2e, 0x2e, 0x2e))}) {
            const QString name = QStringLiteral("windows/MainWindow/History/%1_%2.png")
                                     .arg(QLatin1String(button.name), QLatin1String(state.first));
            ok = ok && writer.write(name, draw(25, 25, [&](QPainter& p) {
                p.setPen(Qt::NoPen);
                p.setBrush(state.second);
                button.glyph(p);
            }));
        }
    }
    ok = ok && writeCallControls(writer);
    ok = ok && writePresenceIcons(writer)
        && writer.write(QStringLiteral("windows/MainWindow/Presence/location_icon.png"),
            draw(12, 16, [](QPainter& p) { locationPin(p, Glyph); }))
        && writer.write(QStringLiteral("windows/MainWindow/Presence/location_icon_hover.png"),
            draw(12, 16, [](QPainter& p) { locationPin(p, QColor(0xf0, 0x82, 0x00)); }));
    // The avatars fill the popups' 80 pixel frame; the rooms list shows the room ones at 17.
    const auto roomPicture = [](bool own) {
        // Enlarges the 17 unit drawing by about 4.7 so that it fills the 80 pixel image.
        return draw(80, 80, [own](QPainter& p) {
            p.scale(80.0 / 17, 80.0 / 17);
            roomAvatar(p, own);
        });
    };
    ok = ok && writer.write(QStringLiteral("presence/avatar_myroom.png"), roomPicture(true))
        && writer.write(QStringLiteral("presence/avatar_publicroom.png"), roomPicture(false))
        && writer.write(QStringLiteral("presence/avatar_group.png"),
            draw(80, 80, [](QPainter& p) { peopleAvatar(p, QColor(0x6f, 0x8f, 0xb3), true); }))
        && writer.write(QStringLiteral("presence/avatar.png"),
            draw(80, 80, [](QPainter& p) { peopleAvatar(p, QColor(0xa3, 0xa3, 0xa3), false); }));
    ok = ok && writeHistoryIcons(writer);
    // The list is written only if every image was saved. After a failure, the images already saved
    // stay in the output directory.
    if (!ok || !writer.writeList(QStringLiteral("control_art.qrc"))) {
        std::fprintf(stderr, "drawing the control images failed\n");
        return 1;
    }
    return 0;
}
