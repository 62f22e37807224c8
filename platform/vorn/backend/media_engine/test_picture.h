#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QTimer>

namespace Vorn {
namespace MediaEngine {

// The remote party's video of a simulated call (or a presenter's desktop of a simulated share):
// colour bars with a bar that sweeps across, the party's name and the time since the picture
// started, drawn at a steady rate while started, Width x Height unless given another size.
class TestPicture : public QObject
{
    Q_OBJECT
public:
    static constexpr int Width = 320;
    static constexpr int Height = 240;
    static constexpr int FrameInterval = 66; // milliseconds, about 15 pictures a second

    explicit TestPicture(QObject* parent = nullptr);

    void setCaption(const QString& caption) { m_Caption = caption; }
    void setSize(const QSize& size) { m_Size = size; }
    QSize size() const { return m_Size; }
    void start();
    void stop();
    bool isRunning() const { return m_Timer.isActive(); }
    // The picture for a frame number; the same number draws the same picture.
    QImage draw(int frame) const;

signals:
    void frameReady(const QImage& frame);

private:
    void next();

    QTimer m_Timer;
    QString m_Caption;
    QSize m_Size {Width, Height};
    int m_Frame = 0;
};

} // namespace MediaEngine
} // namespace Vorn
