/*
 * Paints the web collaboration's latest frame at its own size, centred in a QML item. Frames come
 * in through shareImageReady(), which keeps the last drawable one and reports the start with the
 * first; resizeViewShare() sends the view's size the other way.
 */
#include "libqml/components/view_share_dxv.h"

#include "libqml/components/share_frame.h"
#include "vorn/webcollab/webcollab_base.h"
#include "zu/core/logging/logging.h"

#include <QPainter>

namespace QML {

ViewShareDxv::ViewShareDxv(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    ZU_LOG_INFO << "ViewShareDxv::ViewShareDxv";
    setFlag(ItemHasContents, true);
}

ViewShareDxv::~ViewShareDxv()
{
    ZU_LOG_INFO << "ViewShareDxv::~ViewShareDxv";
}

QObject* ViewShareDxv::webcollab() const
{
    return m_WebCollab;
}

void ViewShareDxv::setWebCollab(QObject* wc)
{
    ZU_LOG_INFO << "ViewShareDxv::setWebCollab";
    // The old web collaboration must fall silent first, or its frames would go on replacing those
    // of the new one.
    if (m_WebCollab)
        disconnect(m_WebCollab, nullptr, this, nullptr);
    m_WebCollab = qobject_cast<Vorn::Webcollab::WebcollabBase*>(wc);
    if (!m_WebCollab) {
        // Nothing to show: the pane restores the window.
        emit shareStopped();
        return;
    }
    connect(m_WebCollab, &Vorn::Webcollab::WebcollabBase::frameChanged, this, &ViewShareDxv::shareImageReady);
    connect(m_WebCollab, &Vorn::Webcollab::WebcollabBase::shareStopped, this, &ViewShareDxv::shareStopped);
}

void ViewShareDxv::shareImageReady(QImage frame)
{
    // A frame without a size shows nothing and starts nothing.
    if (!ShareFrame::drawable(frame))
        return;
    m_Frame = frame;
    // Only the first drawable frame reports the start; later ones just replace the picture.
    if (!m_Started) {
        m_Started = true;
        emit shareStarted();
    }
    update();
}

void ViewShareDxv::resizeViewShare(int w, int h)
{
    ZU_LOG_INFO << "ViewShareDxv::resizeViewShare " << w << "x" << h;
    const double ratio = ShareFrame::aspectRatio(w, h);
    // A ratio that is not positive is dropped, and the last usable one stays in force.
    if (ratio > 0 && ratio != m_AspectRatio) {
        m_AspectRatio = ratio;
        emit aspectRatioChanged();
    }
    // Sizes with a zero or negative side are not passed on.
    if (m_WebCollab && w > 0 && h > 0)
        m_WebCollab->setViewSize(QSize(w, h));
    update();
}

void ViewShareDxv::paint(QPainter* painter)
{
    if (!ShareFrame::drawable(m_Frame))
        return;
    painter->drawImage(ShareFrame::centredOrigin(QSizeF(width(), height()), m_Frame.size()), m_Frame);
}

} // namespace QML
