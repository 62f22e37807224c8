/*
 * Builds the video pane from two surfaces: the widget itself takes the remote picture and a child
 * holds the preview, kept in its corner by a layout. The call helper hands both window ids to the
 * call and turns Qt's painting of the pane off meanwhile, which fitPreview() has to allow for.
 * Double clicks and Escape leave as signals, which WindowKeys turns into full screen changes.
 */
#include "libqml/components/communications/video_call.h"

#include <QGridLayout>
#include <QKeyEvent>

namespace QML {
namespace Communications {

VideoCall::VideoCall(const Vorn::Configuration::Config*, QWidget* parent)
    : Widgets::Custom::VideoPreview(parent)
    , m_Preview(new Widgets::Custom::VideoPreview(this))
{
    setFocusPolicy(Qt::StrongFocus);
    m_Preview->setMinimumSize(PreviewWidth, PreviewHeight);
    m_Preview->setMaximumSize(PreviewWidth, PreviewHeight);
    setContentsMargins(Margin, Margin, Margin, Margin);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Row and column 0 stay empty and take the space: the preview sits in the bottom-right corner.
    layout->setRowStretch(0, 1);
    layout->setColumnStretch(0, 1);
    layout->addWidget(m_Preview, 1, 1, Qt::AlignRight | Qt::AlignBottom);
}

VideoCall::~VideoCall()
{
    delete m_Preview;
}

QVariant VideoCall::previewWindowId() const
{
    return m_Preview ? m_Preview->windowId() : QVariant();
}

bool VideoCall::previewVisible() const
{
    return m_Preview && m_Preview->isVisibleTo(this);
}

void VideoCall::setPreviewVisible(bool visible)
{
    if (m_Preview)
        m_Preview->setVisible(visible);
}

QSize VideoCall::previewSizeFor(const QSize& videoSize)
{
    // A 1280 x 720 picture gives 96 x 54 and a 640 x 480 one fills 96 x 72.
    if (videoSize.width() <= 0 || videoSize.height() <= 0)
        return QSize();
    const QSize fitted = videoSize.scaled(PreviewWidth, PreviewHeight, Qt::KeepAspectRatio);
    // A very flat picture such as 10000 x 10 scales to a height of 0; one pixel keeps the size
    // usable.
    return fitted.expandedTo(QSize(1, 1));
}

void VideoCall::fitPreview(const QSize& videoSize)
{
    const QSize size = previewSizeFor(videoSize);
    if (!m_Preview || !size.isValid() || size == m_Preview->size())
        return;
    m_Preview->setMinimumSize(size);
    m_Preview->setMaximumSize(size);
    // With updates off the resized box would not be redrawn, so they are turned on for one repaint
    // and then off again.
    if (!updatesEnabled()) {
        setUpdatesEnabled(true);
        repaint();
        setUpdatesEnabled(false);
    }
}

void VideoCall::mouseDoubleClickEvent(QMouseEvent* event)
{
    emit videoDoubleClicked();
    Widgets::Custom::VideoPreview::mouseDoubleClickEvent(event);
}

void VideoCall::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        emit videoEscapePressed();
        event->accept();
        return;
    }
    Widgets::Custom::VideoPreview::keyPressEvent(event);
}

} // namespace Communications
} // namespace QML
