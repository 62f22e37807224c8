/*
 * Shows the content someone else shares in a QML item, in step with the web collaboration behind
 * it. Content is found by getContentItem() or, while m_Pending is set, comes through
 * onContentOpened(); both lead to showContent(), which waits, leaves the user's own share alone or
 * starts the viewing. From then on onFrame() stores the drawable frames and paint() draws the last
 * one, until onContentClosed() drops it. m_Viewing gates frames, style changes and painting alike.
 */
#include "libqml/components/view_share.h"

#include "libqml/components/share_frame.h"
#include "libqml/utils/style.h"
#include "vorn/webcollab/webcollab_base.h"
#include "zu/core/logging/logging.h"

#include <QPainter>

namespace QML {

using Vorn::Webcollab::ContentItem;
using Vorn::Webcollab::WebcollabBase;

ViewShare::ViewShare(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setFlag(ItemHasContents, true);
    // The content is looked up once the item is in its scene and has its web collaboration.
    QMetaObject::invokeMethod(this, "onManagerReady", Qt::QueuedConnection, Q_ARG(bool, true));
}

ViewShare::~ViewShare()
{
    // The user's own share ends with the view that started it.
    if (m_WebCollab && m_WebCollab->isFloorHolder())
        CleanUpShare();
}

QObject* ViewShare::webcollab() const
{
    return m_WebCollab;
}

void ViewShare::setWebCollab(QObject* wc)
{
    // Cuts all ties of the old web collaboration to this view at once, so a late frame or close
    // from it cannot mix with the new one.
    if (m_WebCollab)
        disconnect(m_WebCollab, nullptr, this, nullptr);
    m_WebCollab = qobject_cast<WebcollabBase*>(wc);
    if (!m_WebCollab)
        return;
    connect(m_WebCollab, &QObject::destroyed, this, &ViewShare::webcollabControllerDestroyed);
    connect(m_WebCollab, &WebcollabBase::contentOpened, this, &ViewShare::onContentOpened);
    connect(m_WebCollab, &WebcollabBase::contentClosed, this, &ViewShare::onContentClosed);
    connect(m_WebCollab, &WebcollabBase::frameChanged, this, &ViewShare::onFrame);
    // The queued onManagerReady() may have run before the property was set; the lookup it left
    // pending is made again here.
    if (m_Pending)
        getContentItem();
}

void ViewShare::webcollabControllerDestroyed()
{
    m_WebCollab = nullptr;
}

void ViewShare::onManagerReady(bool ready)
{
    if (ready)
        getContentItem();
}

void ViewShare::getContentItem()
{
    // Without valid current content the item found earlier stays, and showContent() decides on
    // that one.
    if (m_WebCollab && m_WebCollab->currentContent().isValid())
        m_Content = m_WebCollab->currentContent();
    showContent();
}

void ViewShare::onContentOpened(const ContentItem& item)
{
    // Only a view that showContent() left waiting takes content this way.
    if (!m_Pending)
        return;
    m_Content = item;
    showContent();
}

// False means only that there is no valid content yet; the user's own share, or a missing web
// collaboration, gives true although nothing is shown.
bool ViewShare::showContent()
{
    if (!m_Content.isValid()) {
        m_Pending = true;
        return false;
    }
    m_Pending = false;
    if (!m_WebCollab || m_Content.mine)
        return true;
    // The floor holder's view makes what it shows the group's, and every view starts from a whole
    // picture of the presenter's desktop.
    if (m_WebCollab->isFloorHolder() && m_WebCollab->currentContent().id == m_Content.id
        && m_Content.id != m_WebCollab->activeContentId())
        m_WebCollab->setActiveContent(m_Content.id);
    m_WebCollab->requestBaseline();
    showShareview();
    return true;
}

void ViewShare::showShareview()
{
    m_Viewing = true;
    // Starts with the frame already at hand, so the item need not stay blank until the next
    // frameChanged.
    m_Frame = m_WebCollab->currentFrame();
    // Runs again for further content, hence the unique connection: a style change must not call
    // the slot twice.
    ZU_CONNECT(Style::instance(), &Style::colorsChanged, this, &ViewShare::onStyleChanged, Qt::UniqueConnection);
    onStyleChanged();
    emit shareStarted();
}

void ViewShare::onStyleChanged()
{
    if (!m_Viewing) {
        ZU_LOG_ERROR << "mProxy"
                     << " failed. Returning from failed assertion";
        return;
    }
    m_Background = Style::instance() ? Style::instance()->color(QStringLiteral("darkBackground")) : QColor();
    update();
}

void ViewShare::onFrame(const QImage& frame)
{
    if (!m_Viewing || !ShareFrame::drawable(frame))
        return;
    // Compared before m_Frame is replaced, while resizeViewShare() reads the new m_Frame and so
    // has to come after it.
    const bool newShape = frame.size() != m_Frame.size();
    m_Frame = frame;
    if (newShape)
        resizeViewShare(int(width()), int(height()));
    update();
}

void ViewShare::onUpdateTriggered(const QRect& rect)
{
    update(rect);
}

void ViewShare::resizeViewShare(int w, int h)
{
    Q_UNUSED(w)
    Q_UNUSED(h)
    if (!m_Content.isValid() || m_Content.mine || !ShareFrame::drawable(m_Frame))
        return;
    // The viewer fits the share to any size: its shape is the presenter's desktop's.
    const double ratio = ShareFrame::aspectRatio(m_Frame.width(), m_Frame.height());
    if (ratio != m_AspectRatio) {
        // Stored before the signal, since QML reads the property back when notified.
        m_AspectRatio = ratio;
        emit aspectRatioChanged();
    }
}

void ViewShare::onContentClosed(const ContentItem& item)
{
    m_Viewing = false;
    m_Frame = QImage();
    update();
    emit shareStopped();
    if (!item.mine)
        emit endSession();
}

void ViewShare::CleanUpShare()
{
    if (m_Content.isValid() && m_WebCollab)
        m_WebCollab->stopShare();
}

QRectF ViewShare::frameRect() const
{
    QSizeF shape = m_Frame.size();
    // A frame of 1600 by 900 in an item of 800 by 600 becomes 800 by 450 and starts at (0, 75).
    shape.scale(width(), height(), Qt::KeepAspectRatio);
    return QRectF(QPointF((width() - shape.width()) / 2, (height() - shape.height()) / 2), shape);
}

void ViewShare::paint(QPainter* painter)
{
    if (!m_Viewing)
        return;
    // Fills the whole item first, so the strips the frame leaves free carry the style's colour;
    // without a style the colour is invalid and nothing is filled.
    if (m_Background.isValid())
        painter->fillRect(QRectF(0, 0, width(), height()), m_Background);
    if (ShareFrame::drawable(m_Frame))
        painter->drawImage(frameRect(), m_Frame);
}

} // namespace QML
