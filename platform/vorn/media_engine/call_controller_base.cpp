#include "vorn/media_engine/call_controller_base.h"

#include "vorn/media_engine/media_handler_audio.h"
#include "vorn/media_engine/media_handler_video.h"
#include "vorn/sessions/request_channel.h"
#include "zu/core/logging/logging.h"

namespace Vorn {
namespace MediaEngine {

namespace {

Vorn::Media::Devices pluginDevices()
{
    Vorn::Media::Backend* backend = Vorn::Media::backend();
    return backend ? backend->devices() : Vorn::Media::Devices();
}

} // namespace

CallControllerBase::CallControllerBase(Sessions::RequestChannel* requests, QObject* parent)
    : QObject(parent)
    , m_Requests(requests)
    , m_Audio(new IMediaHandlerAudio(this))
    , m_Video(new IMediaHandlerVideo(this))
    , m_Source(pluginDevices)
{
    m_ConfigureLater.setSingleShot(true);
    m_ConfigureLater.setInterval(0);
    ZU_CONNECT(&m_ConfigureLater, &QTimer::timeout, this, &CallControllerBase::sendConfiguration);
    ZU_CONNECT(m_Audio, &IMediaHandlerAudio::settingsChanged, this, &CallControllerBase::scheduleConfiguration);
    ZU_CONNECT(m_Video, &IMediaHandlerVideo::captureChanged, this, &CallControllerBase::scheduleConfiguration);
    ZU_CONNECT(m_Audio, &IMediaHandlerAudio::refreshRequested, this, [this] {
        if (m_Loaded)
            readDevices();
    });
}

CallControllerBase::~CallControllerBase() = default;

void CallControllerBase::loadDevices()
{
    if (m_Loaded)
        return;
    m_Loaded = true;
    readDevices();
    emit devicesRead();
}

void CallControllerBase::readDevices()
{
    m_Devices = m_Source ? m_Source() : Vorn::Media::Devices();
    ZU_LOG_INFO << "Media devices: " << m_Devices.audioInputs.size() << " audio inputs, "
                << m_Devices.audioOutputs.size() << " audio outputs, " << m_Devices.cameras.size() << " cameras";
    m_Video->setDevices(m_Devices.cameras, m_Devices.defaultCamera);
    scheduleConfiguration();
}

void CallControllerBase::scheduleConfiguration()
{
    m_ConfigureLater.start();
}

void CallControllerBase::sendConfiguration()
{
    if (!m_Requests)
        return;
    const IMediaHandlerVideo::Camera capture = m_Video->captureCamera();
    const int level = capture.selectedProfileLevel();
    const QVariantMap settings {
        {QStringLiteral("captureDevice"), QString::fromUtf8(capture.name())},
        {QStringLiteral("profileLevel"), level < 0 ? m_Video->defaultProfileLevel() : level},
        {QStringLiteral("agc"), m_Audio->automaticGainControl()},
        {QStringLiteral("recordingDirectory"), m_Audio->recordingDirectory()},
        {QStringLiteral("audioInput"), QString::fromUtf8(m_Devices.defaultAudioInput)},
        {QStringLiteral("audioOutput"), QString::fromUtf8(m_Devices.defaultAudioOutput)},
    };
    m_Requests->send(
        Sim::Request::ConfigureMedia, settings, this,
        [this](const QVariant& applied) { emit mediaConfigured(applied.toMap()); },
        [this](const Sim::RequestError&) {
            ZU_LOG_WARNING << "The media settings were refused";
            emit mediaConfigurationFailed();
        });
}

} // namespace MediaEngine
} // namespace Vorn
