#pragma once

#include "vorn/media/media_backend.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace Vorn {
namespace Sessions {
class RequestChannel;
}
namespace MediaEngine {

class IMediaHandlerAudio;
class IMediaHandlerVideo;

// The session's media engine: its audio and video handlers, the machine's devices, and the media
// settings it hands to the service (one ConfigureMedia request for the changes of one event-loop
// turn). The devices come from the media plugin, so reading them maps the media stack: the engine
// reads them only when asked (loadDevices(), for the windows that show or use devices), never at
// sign-in, and again at each audio refresh after that.
class CallControllerBase : public QObject
{
    Q_OBJECT
public:
    using DeviceSource = std::function<Vorn::Media::Devices()>;

    explicit CallControllerBase(Sessions::RequestChannel* requests, QObject* parent = nullptr);
    ~CallControllerBase() override;

    IMediaHandlerAudio* GetMediaHandlerAudio() const { return m_Audio; }
    IMediaHandlerVideo* GetMediaHandlerVideo() const { return m_Video; }

    // Where the devices are read from; by default the media plugin's lists (none without it).
    void setDeviceSource(DeviceSource source) { m_Source = std::move(source); }
    bool devicesLoaded() const { return m_Loaded; }
    const Vorn::Media::Devices& devices() const { return m_Devices; }
    // Reads the devices the first time; later calls do nothing (refresh reads them again).
    void loadDevices();

signals:
    // The devices have been read for the first time.
    void devicesRead();
    // The service applied the settings, or refused them.
    void mediaConfigured(const QVariantMap& settings);
    void mediaConfigurationFailed();

private:
    void readDevices();
    void scheduleConfiguration();
    void sendConfiguration();

    QPointer<Sessions::RequestChannel> m_Requests;
    IMediaHandlerAudio* m_Audio;
    IMediaHandlerVideo* m_Video;
    DeviceSource m_Source;
    Vorn::Media::Devices m_Devices;
    bool m_Loaded = false;
    QTimer m_ConfigureLater;
};

} // namespace MediaEngine
} // namespace Vorn
