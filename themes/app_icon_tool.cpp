// Draws the application icon and writes it as a Windows icon file holding PNG images.
// Usage: app_icon_tool <output.ico>

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtEndian>

#include <cstdio>

namespace {

// Each size in this list is drawn afresh from vector shapes, encoded as PNG in memory and
// described by one directory entry at the head of the output. main builds the complete file in a
// byte array before it opens the output path. Images and directory entries both follow the order
// of this list, so one index means the same picture in both.
const int Sizes[] = {16, 24, 32, 48, 64, 256};

QImage drawIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The shapes below use a 100 by 100 grid at every size: at 16 pixels the 8-unit stroke comes
    // out 1.28 pixels wide.
    painter.scale(size / 100.0, size / 100.0);

    QLinearGradient background(0, 0, 0, 100);
    background.setColorAt(0, QColor(0x2b, 0x7b, 0xd6));
    background.setColorAt(1, QColor(0x17, 0x4a, 0x8c));
    painter.setPen(Qt::NoPen);
    painter.setBrush(background);
    painter.drawRoundedRect(QRectF(2, 2, 96, 96), 22, 22);

    // A speech bubble with its tail at the lower left.
    QPainterPath bubble;
    bubble.addEllipse(QRectF(16, 20, 68, 52));
    QPainterPath tail;
    tail.moveTo(28, 60);
    tail.lineTo(20, 84);
    tail.lineTo(46, 68);
    tail.closeSubpath();
    painter.setBrush(Qt::white);
    // Uniting the outlines matters: under the path's default odd-even fill, the overlap of tail
    // and ellipse would otherwise be a hole.
    painter.drawPath(bubble.united(tail));

    QPen stroke(QColor(0x17, 0x4a, 0x8c), 8, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    painter.setPen(stroke);
    painter.setBrush(Qt::NoBrush);
    QPainterPath letter;
    letter.moveTo(38, 36);
    letter.lineTo(62, 36);
    letter.lineTo(38, 56);
    letter.lineTo(62, 56);
    painter.drawPath(letter);
    return image;
}

QByteArray png(const QImage& image)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

void append16(QByteArray& out, quint16 value)
{
    char bytes[2];
    // The byte order is fixed whatever the host: 256 is stored as 00 01.
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void append32(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output.ico>\n", argv[0]);
        return 2;
    }
    QList<QByteArray> images;
    for (int size : Sizes)
        images.append(png(drawIcon(size)));

    const int count = int(images.size());
    QByteArray ico;
    append16(ico, 0); // reserved
    append16(ico, 1); // icon
    append16(ico, quint16(count));
    // The header takes 6 bytes and each entry 16, so six images start at byte 102.
    quint32 offset = 6 + 16 * count;
    for (int i = 0; i < count; ++i) {
        const int size = Sizes[i];
        ico.append(char(size >= 256 ? 0 : size)); // 0 stands for 256
        ico.append(char(size >= 256 ? 0 : size));
        ico.append(char(0)); // no palette
        ico.append(char(0));
        append16(ico, 1); // planes
        append16(ico, 32); // bits per pixel
        append32(ico, quint32(images.at(i).size()));
        append32(ico, offset);
        // If the first image has 500 bytes, the second entry gets offset 602.
        offset += quint32(images.at(i).size());
    }
    // Any padding or reordering here would invalidate the offsets already written.
    for (const QByteArray& image : qAsConst(images))
        ico.append(image);

    QFile file(QString::fromLocal8Bit(argv[1]));
    // A short write counts as failure too.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(ico) != ico.size()) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
