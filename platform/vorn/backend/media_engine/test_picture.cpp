/*
 * Produces a moving test picture: a timer calls next, which draws the current frame number and
 * emits the image. Everything that moves, the white bar and the clock, is computed from that
 * number, so draw keeps no state of its own.
 */
#include "vorn/backend/media_engine/test_picture.h"

#include <QPainter>

namespace Vorn {
namespace MediaEngine {

namespace {

const QRgb Bars[] = {0xffc0c0c0, 0xffc0c000, 0xff00c0c0, 0xff00c000, 0xffc000c0, 0xffc00000, 0xff0000c0};

} // namespace

TestPicture::TestPicture(QObject* parent)
    : QObject(parent)
{
    m_Timer.setInterval(FrameInterval);
    connect(&m_Timer, &QTimer::timeout, this, &TestPicture::next);
}

void TestPicture::start()
{
    // A second start while running must not set the frame count, and with it the clock, back to
    // zero.
    if (m_Timer.isActive())
        return;
    m_Frame = 0;
    m_Timer.start();
}

void TestPicture::stop()
{
    m_Timer.stop();
}

QImage TestPicture::draw(int frame) const
{
    const int width = m_Size.width();
    const int height = m_Size.height();
    QImage image(width, height, QImage::Format_RGB32);
    // An empty size gives a null image, which cannot be painted on; next emits it all the same.
    if (image.isNull())
        return image;
    QPainter painter(&image);
    const int bars = int(sizeof(Bars) / sizeof(Bars[0]));
    // Rounded up so that the seven bars leave no gap at the right: a width of 640 gives 92 each,
    // 644 in all, and the excess is clipped.
    const int barWidth = width / bars + 1;
    for (int i = 0; i < bars; ++i)
        painter.fillRect(i * barWidth, 0, barWidth, height * 3 / 4, QColor(Bars[i]));
    painter.fillRect(0, height * 3 / 4, width, height / 4, Qt::black);
    // The sweeping bar shows at a glance that the picture moves.
    const int sweep = (frame * 4 * width / Width) % width;
    painter.fillRect(sweep, 0, 12, height * 3 / 4, Qt::white);
    painter.setPen(Qt::white);
    // Time by frame count, not by the wall clock; 75 seconds show as 01:15.
    const int seconds = frame * FrameInterval / 1000;
    const QString time
        = QStringLiteral("%1:%2").arg(seconds / 60, 2, 10, QLatin1Char('0')).arg(seconds % 60, 2, 10, QLatin1Char('0'));
    painter.drawText(QRect(8, height * 3 / 4, width - 16, height / 4), Qt::AlignVCenter | Qt::AlignLeft, m_Caption);
    painter.drawText(QRect(8, height * 3 / 4, width - 16, height / 4), Qt::AlignVCenter | Qt::AlignRight, time);
    return image;
}

void TestPicture::next()
{
    emit frameReady(draw(m_Frame++));
}

} // namespace MediaEngine
} // namespace Vorn
