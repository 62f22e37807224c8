#pragma once

#include "vorn/media/media_backend.h"

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QSharedPointer>
#include <QString>

namespace Vorn {
namespace MediaEngine {

// The media engine's cameras and which one captures, at which profile level. Profile levels are
// the capture resolutions the engine offers: 1 is 320 x 240, 2 is 640 x 480 (the default), 3 is
// 1280 x 720. The camera list is empty until the engine has read the machine's devices (see
// CallControllerBase::loadDevices); afterwards each new reading reports the cameras plugged in or
// out. Every change of the capture camera or its level is handed to the service.
class IMediaHandlerVideo : public QObject
{
    Q_OBJECT
public:
    enum ProfileLevel { Qvga = 1, Vga = 2, Hd = 3 };
    Q_ENUM(ProfileLevel)

    // A handle on one camera of the engine: copies share its selected profile level.
    class Camera
    {
    public:
        Camera() = default;
        bool isNull() const { return !m_Data; }
        // The device's identifier, stable while it is plugged in.
        QByteArray name() const { return m_Data ? m_Data->name : QByteArray(); }
        QString dispname() const { return m_Data ? m_Data->dispname : QString(); }
        // -1 while none is selected.
        int selectedProfileLevel() const { return m_Data ? m_Data->level : -1; }
        void setSelectedProfileLevel(int level);
        bool operator==(const Camera& other) const { return m_Data == other.m_Data; }

    private:
        friend class IMediaHandlerVideo;
        struct Data
        {
            QByteArray name;
            QString dispname;
            int level = -1;
            IMediaHandlerVideo* handler = nullptr;
        };
        QSharedPointer<Data> m_Data;
    };

    explicit IMediaHandlerVideo(QObject* parent = nullptr);
    ~IMediaHandlerVideo() override;

    QList<Camera> cameras() const { return m_Cameras; }
    // False for a camera that is not (or no longer) one of the engine's.
    bool setCaptureCamera(const Camera& camera);
    // Null without cameras.
    Camera captureCamera() const { return m_Capture; }
    int defaultProfileLevel() const { return Vga; }

    // The machine's cameras as read now: those new are cameraAdded, those gone cameraRemoved (a
    // capture camera that goes is replaced by the default, or the first). The first reading only
    // fills the list.
    void setDevices(const QList<Vorn::Media::Device>& cameras, const QByteArray& defaultCamera);

signals:
    void cameraAdded(Vorn::MediaEngine::IMediaHandlerVideo::Camera camera);
    void cameraRemoved(Vorn::MediaEngine::IMediaHandlerVideo::Camera camera);
    // The capture camera or its profile level changed.
    void captureChanged();

public slots:
    // The user saved the preferences; the engine reads what concerns it when it next captures.
    void preferencesChanged();

private:
    QList<Camera> m_Cameras;
    Camera m_Capture;
    bool m_Read = false;
};

} // namespace MediaEngine
} // namespace Vorn

Q_DECLARE_METATYPE(Vorn::MediaEngine::IMediaHandlerVideo::Camera)
