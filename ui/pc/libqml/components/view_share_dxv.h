#pragma once

#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>

namespace Vorn {
namespace Webcollab {
class WebcollabBase;
}
} // namespace Vorn

namespace QML {

// The share view of the second back end: it paints the latest frame the web collaboration delivers,
// unscaled and centred (the back end fits its frames to the size the view gives it). An empty frame
// is ignored. Registered as "ViewShareDxv".
class ViewShareDxv : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(double aspectRatio READ aspectRatio NOTIFY aspectRatioChanged)
    Q_PROPERTY(QObject* webcollab READ webcollab WRITE setWebCollab)

public:
    explicit ViewShareDxv(QQuickItem* parent = nullptr);
    ~ViewShareDxv() override;

    double aspectRatio() const { return m_AspectRatio; }
    QObject* webcollab() const;
    QImage frame() const { return m_Frame; }
    bool started() const { return m_Started; }

    void paint(QPainter* painter) override;

signals:
    void shareStarted();
    void shareStopped();
    void endSession();
    void aspectRatioChanged();

public slots:
    void resizeViewShare(int w, int h);
    void shareImageReady(QImage frame);
    void setWebCollab(QObject* wc);

private:
    QImage m_Frame;
    double m_AspectRatio = 1.0;
    bool m_Started = false;
    QPointer<Vorn::Webcollab::WebcollabBase> m_WebCollab;
};

} // namespace QML
