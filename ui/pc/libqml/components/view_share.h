#pragma once

#include "vorn/backend/webcollab/content_item.h"

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QRect>

namespace Vorn {
namespace Webcollab {
class WebcollabBase;
}
} // namespace Vorn

namespace QML {

// The share view of the first back end: once the web collaboration's current content is someone
// else's, the item shows it (its frames scaled to the item, on the style's "darkBackground") and
// reports shareStarted(); when that content closes, shareStopped() and, for someone else's content,
// endSession(). The user's own share is never shown. Content asked for before there is any is
// shown when it opens. Before it shows someone's content the view asks the share for a whole
// picture, and, when the user holds the floor, makes that content the one the group sees.
// Registered as "ViewShare".
class ViewShare : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(double aspectRatio READ aspectRatio NOTIFY aspectRatioChanged)
    Q_PROPERTY(QObject* webcollab READ webcollab WRITE setWebCollab)

public:
    explicit ViewShare(QQuickItem* parent = nullptr);
    ~ViewShare() override;

    double aspectRatio() const { return m_AspectRatio; }
    QObject* webcollab() const;
    void setWebCollab(QObject* wc);
    // Whether the viewer shows someone's content now.
    bool isViewing() const { return m_Viewing; }
    QColor background() const { return m_Background; }

    void paint(QPainter* painter) override;

signals:
    void shareStarted();
    void shareStopped();
    void endSession();
    void aspectRatioChanged();

public slots:
    void resizeViewShare(int w, int h);
    void webcollabControllerDestroyed();
    bool showContent();
    void onContentOpened(const Vorn::Webcollab::ContentItem& item);
    void onContentClosed(const Vorn::Webcollab::ContentItem& item);
    void getContentItem();
    void CleanUpShare();
    void onManagerReady(bool ready);
    void onUpdateTriggered(const QRect& rect);
    void onStyleChanged();

private:
    void showShareview();
    void onFrame(const QImage& frame);
    // The area the frame is drawn in: the item, at the frame's shape, centred.
    QRectF frameRect() const;

    QPointer<Vorn::Webcollab::WebcollabBase> m_WebCollab;
    Vorn::Webcollab::ContentItem m_Content;
    bool m_Pending = false;
    bool m_Viewing = false;
    QImage m_Frame;
    QColor m_Background;
    double m_AspectRatio = 0;
};

} // namespace QML
