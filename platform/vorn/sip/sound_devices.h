#pragma once

#include <QList>
#include <QString>

typedef struct _LinphoneCore LinphoneCore;

namespace Vorn::Sip {

// What the library's media engine can play a call on and record it from: a device counts for what
// the library found it can do (ALSA's "default" without a card behind it can do neither).
class SoundDevices
{
public:
    struct Device
    {
        QString driver; // "ALSA", "PulseAudio", ...
        QString name;
        bool record = false;
        bool play = false;
    };

    // The devices the library lists now.
    static QList<Device> of(LinphoneCore* core);

    explicit SoundDevices(const QList<Device>& devices);

    bool canRecord() const { return m_Record; }
    bool canPlay() const { return m_Play; }
    // Vorn::MediaEngine::IMediaHandlerAudio::AvailableAudioDevices: 0 none, 1 no output, 2 no
    // input, Both.
    static constexpr int Both = 3;
    int available() const { return (m_Record ? 1 : 0) | (m_Play ? 2 : 0); }

private:
    bool m_Record = false;
    bool m_Play = false;
};

} // namespace Vorn::Sip
