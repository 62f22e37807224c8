#pragma once

#include <QString>
#include <QVariantMap>

typedef struct _LinphoneCore LinphoneCore;

namespace Vorn::Sip {

// The devices the user chose for calls, named as the program's media stack names them (the
// ConfigureMedia request's audioInput, audioOutput, audioRing and captureDevice; empty for the
// system's default, and a ringing device left empty rings where calls play).
struct MediaDevices
{
    QString input;
    QString output;
    QString ring;
    QString camera;

    static MediaDevices fromSettings(const QVariantMap& settings);

    // Makes them the core's devices for the calls to come and moves the calls under way to them.
    // Each is the library's sound card or camera of that name: its id, its name, or an id naming it
    // after the driver ("ALSA Unknown: name"). One the library does not have (unplugged since it
    // was chosen) leaves the library's default, after the library looked for new devices once.
    void applyTo(LinphoneCore* core) const;
};

} // namespace Vorn::Sip
