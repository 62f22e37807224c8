/*
 * Gives a voice mail's video two surfaces, both made late: createVideo() builds the in-list one
 * from QML text once the item is complete and visible, and fullScreenVideo() asks the media back
 * end for a widget. The size of the in-list picture comes back through onSourceRectChanged() and
 * sets the aspect ratio, which returns to -1.0 when playback ends.
 */
#include "libqml/components/voice_mail_video.h"

#include "vorn/media/media_backend.h"
#include "zu/core/logging/logging.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QWidget>

namespace QML {

namespace {

const char* const kVideoOutputQml = "import QtQuick 2.15\n"
                                    "import QtMultimedia 5.15\n"
                                    "VideoOutput { fillMode: VideoOutput.PreserveAspectFit }\n";

} // namespace

VoiceMailVideo::VoiceMailVideo(QQuickItem* parent)
    : QQuickItem(parent)
{
}

VoiceMailVideo::~VoiceMailVideo()
{
    // A widget cannot be the child of a Quick item, so it is deleted by hand; the guarded pointer
    // is null if it was never made or has already gone.
    delete m_FullScreen.data();
}

QObject* VoiceMailVideo::fullScreenVideo()
{
    if (m_FullScreen)
        return m_FullScreen;
    Vorn::Media::Backend* backend = Vorn::Media::backend();
    if (!backend)
        return nullptr;
    m_FullScreen = backend->createFullScreenVideo();
    // Connected by name, as the widget is known here only as a QWidget; a signal it lacks shows up
    // at run time as a warning, and the widget is still used.
    if (!connect(m_FullScreen, SIGNAL(exitFullScreen()), this, SIGNAL(exitFullScreen()))
        || !connect(m_FullScreen, SIGNAL(spacePressed()), this, SIGNAL(spacePressed())))
        ZU_LOG_WARNING << "Full-screen video not connected";
    return m_FullScreen;
}

void VoiceMailVideo::enterFullScreen()
{
    if (fullScreenVideo())
        m_FullScreen->showFullScreen();
}

void VoiceMailVideo::videoPlaybackEnded()
{
    // The exit is reported only if the widget was really showing.
    if (m_FullScreen && m_FullScreen->isVisible()) {
        emit exitFullScreen();
        m_FullScreen->hide();
    }
    m_AspectRatio = -1.0;
    emit aspectRatioChanged(m_AspectRatio);
}

void VoiceMailVideo::videoSizeChanged(QSizeF size)
{
    // Rules out a division by zero: 640 by 480 gives about 1.33, while 640 by 0 gives -1.0.
    const bool known = !size.isNull() && !size.isEmpty() && size.width() >= 0 && size.height() >= 0;
    m_AspectRatio = known ? size.width() / size.height() : -1.0;
    emit aspectRatioChanged(m_AspectRatio);
}

void VoiceMailVideo::componentComplete()
{
    QQuickItem::componentComplete();
    // An item still hidden at this point gets its surface from itemChange() when it is first
    // shown.
    if (isVisible())
        createVideo();
}

void VoiceMailVideo::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemVisibleHasChanged && value.boolValue && isComponentComplete())
        createVideo();
}

void VoiceMailVideo::geometryChanged(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    // The surface is a child item: it moves with this one and only follows the size.
    if (m_Video && newGeometry.size() != oldGeometry.size())
        m_Video->setSize(newGeometry.size());
    QQuickItem::geometryChanged(newGeometry, oldGeometry);
}

void VoiceMailVideo::onSourceRectChanged()
{
    videoSizeChanged(m_Video->property("sourceRect").toRectF().size());
}

void VoiceMailVideo::createVideo()
{
    QQmlEngine* engine = qmlEngine(this);
    // Both callers may come here repeatedly, but the surface is made once; an item outside a QML
    // engine gets none.
    if (m_Video || !engine)
        return;
    QQmlComponent component(engine);
    component.setData(kVideoOutputQml, QUrl());
    QObject* created = component.create(qmlContext(this));
    auto* video = qobject_cast<QQuickItem*>(created);
    if (!video) {
        // What was created may be null or an object that is no item; delete copes with both.
        delete created;
        ZU_LOG_WARNING << "No video surface: " << component.errorString();
        return;
    }
    // The QObject parent owns the surface, the parent item puts it in the scene; it needs both.
    video->setParent(this);
    video->setParentItem(this);
    video->setSize(size());
    m_Video = video;
    connect(video, SIGNAL(sourceRectChanged()), this, SLOT(onSourceRectChanged()));
    emit videoChanged();
}

} // namespace QML
