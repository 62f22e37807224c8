#pragma once

#include <QSize>
#include <QString>
#include <QVariantMap>

namespace Vorn::Sip {

class Core;

// The devices the user chose for calls, named as the program's media stack names them (the
// ConfigureMedia request's audioInput, audioOutput, audioRing and captureDevice; empty for the
// system's default, and a ringing device left empty rings where calls play), and the camera's
// picture size (captureWidth, captureHeight; invalid for the library's default).
struct MediaDevices
{
    QString input;
    QString output;
    QString ring;
    QString camera;
    QSize cameraSize;

    static MediaDevices fromSettings(const QVariantMap& settings);

    // Makes them the core's devices for the calls to come and moves the calls under way to them.
    // Each is the library's sound card or camera of that name: its id, its name, or an id naming it
    // after the driver ("ALSA Unknown: name"). One the library does not have (unplugged since it
    // was chosen) leaves the library's default, after the library looked for new devices once.
    // The camera takes pictures at the size given, or at the library's default size for one it
    // has no definition of.
    void applyTo(Core& core) const;
};

} // namespace Vorn::Sip
