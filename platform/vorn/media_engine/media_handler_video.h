#pragma once

#include "vorn/media/media_backend.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QSharedPointer>
#include <QSize>
#include <QString>

namespace Vorn {
namespace MediaEngine {

// The media engine's cameras and which one captures, at which profile level. Profile levels are
// the capture sizes the engine offers: Small 320 x 240, Medium 640 x 480 (the default), Large
// 1280 x 720, HD 1920 x 1080. A camera offers the levels whose sizes it lists among its
// resolutions. It captures a level at that size, or for a level it does not offer at the smallest
// resolution that holds the size (at its largest one when none is big enough); at its own default
// for a number that is no level, or when its resolutions are unknown. The camera list is empty until the engine has
// read the machine's devices (see CallControllerBase::loadDevices); afterwards each new reading reports the cameras
// plugged in or out. Every change of the capture camera or its level is handed to the service.
class IMediaHandlerVideo : public QObject
{
    Q_OBJECT
public:
    enum ProfileLevel { Small = 12, Medium = 20, Large = 30, Hd = 31 };
    Q_ENUM(ProfileLevel)
    static constexpr int DefaultProfileLevel = Medium;

    // The picture size a level stands for; invalid for a number that is no level.
    static QSize profileLevelSize(int level);
    // The level a stored capture resolution stands for: 0 or less the default level, and 1 to 3,
    // the levels of earlier versions, the sizes they stood for.
    static int storedProfileLevel(int stored);

    // A handle on one camera of the engine: copies share its selected profile level.
    class Camera
    {
    public:
        Camera() = default;
        bool isNull() const { return !m_Data; }
        // The device's identifier, stable while it is plugged in.
        QByteArray name() const { return m_Data ? m_Data->name : QByteArray(); }
        QString dispname() const { return m_Data ? m_Data->dispname : QString(); }
        // The sizes the device can capture, as the media stack listed them (may be none).
        QList<QSize> resolutions() const { return m_Data ? m_Data->resolutions : QList<QSize>(); }
        // The levels this camera offers, each with the size it stands for.
        QMap<ProfileLevel, QSize> getProfileLevels() const;
        // -1 while none is selected. size receives the level's size and resolution the device
        // resolution it is captured at; either is invalid when there is none.
        int selectedProfileLevel(QSize* size = nullptr, QSize* resolution = nullptr) const;
        // Any number is kept, a level the camera does not offer too (see the class comment).
        void setSelectedProfileLevel(int level);
        bool operator==(const Camera& other) const { return m_Data == other.m_Data; }

    private:
        friend class IMediaHandlerVideo;
        struct Data
        {
            QByteArray name;
            QString dispname;
            QList<QSize> resolutions;
            int level = -1;
            IMediaHandlerVideo* handler = nullptr;
        };
        QSharedPointer<Data> m_Data;
    };

    explicit IMediaHandlerVideo(QObject* parent = nullptr);
    ~IMediaHandlerVideo() override;

    QList<Camera> cameras() const { return m_Cameras; }
    // The camera with exactly that name; null when there is none.
    Camera findCamera(const QByteArray& name) const;
    // False for a camera that is not (or no longer) one of the engine's.
    bool setCaptureCamera(const Camera& camera);
    // Null without cameras.
    Camera captureCamera() const { return m_Capture; }
    int defaultProfileLevel() const { return DefaultProfileLevel; }

    // The machine's cameras as read now: those new are cameraAdded, those gone cameraRemoved (a
    // capture camera that goes is replaced by the default, or the first). The first reading only
    // fills the list (and tells videoDeviceAvailabilityChanged when it found any).
    void setDevices(const Vorn::Media::Devices& devices);
    // Whether the engine has read the machine's cameras yet: before, the list says nothing.
    bool devicesRead() const { return m_Read; }

signals:
    void cameraAdded(Vorn::MediaEngine::IMediaHandlerVideo::Camera camera);
    void cameraRemoved(Vorn::MediaEngine::IMediaHandlerVideo::Camera camera);
    // The camera list changed; available tells whether any camera is left.
    void videoDeviceAvailabilityChanged(bool available);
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
