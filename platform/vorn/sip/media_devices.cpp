/*
 * Maps the user's chosen devices to the library's ids and makes them the core's. applyTo() first
 * lets the library look for new sound devices if a chosen one is missing, then looks up each id,
 * sets the cards, and last moves the calls under way, since moveCalls() reads the cards back from
 * the core. Sound cards and cameras are matched by the same rule, names().
 */
#include "vorn/sip/media_devices.h"

#include "vorn/sip/core.h"

#include "zu/core/logging/logging.h"

#include <QByteArray>

#include <linphone/core.h>

namespace Vorn::Sip {

namespace {

// Whether the library's device id or name stands for the device the program's media stack names.
bool names(const QString& id, const QString& name, const QString& chosen)
{
    // The last form takes a driver prefix: "ALSA Unknown: Headset" stands for "Headset". The colon
    // and space are part of the match, so "Headset" does not match an id ending in "My Headset".
    return id == chosen || name.compare(chosen, Qt::CaseInsensitive) == 0
        || id.endsWith(QLatin1String(": ") + chosen, Qt::CaseInsensitive);
}

// The id of the library's sound card for the chosen device, able to do what is asked (a
// LinphoneAudioDeviceCapabilities flag); empty when it has none.
QByteArray soundCardId(LinphoneCore* core, const QString& chosen, int capability)
{
    QByteArray found;
    bctbx_list_t* devices = linphone_core_get_extended_audio_devices(core);
    for (const bctbx_list_t* item = devices; item && found.isEmpty(); item = item->next) {
        const auto* device = static_cast<const LinphoneAudioDevice*>(bctbx_list_get_data(item));
        const QString id = QString::fromUtf8(linphone_audio_device_get_id(device));
        // The capability is tested along with the name, so a device of the right name that cannot
        // record is passed over when an input is sought.
        if ((linphone_audio_device_get_capabilities(device) & capability)
            && names(id, QString::fromUtf8(linphone_audio_device_get_device_name(device)), chosen))
            found = id.toUtf8();
    }
    // Drops the list's references to the devices; the id found is a copy and outlives them.
    bctbx_list_free_with_data(devices, reinterpret_cast<bctbx_list_free_func>(linphone_audio_device_unref));
    return found;
}

// Needs a non-empty choice: cameras are compared with an empty name, which an empty choice would
// equal at the first camera.
QByteArray cameraId(LinphoneCore* core, const QString& chosen)
{
    QByteArray found;
    bctbx_list_t* cameras = linphone_core_get_video_devices_list(core);
    for (const bctbx_list_t* item = cameras; item && found.isEmpty(); item = item->next) {
        const QString id = QString::fromUtf8(static_cast<const char*>(bctbx_list_get_data(item)));
        if (names(id, QString(), chosen))
            found = id.toUtf8();
    }
    // The names stay the library's.
    bctbx_list_free(cameras);
    return found;
}

// The device comes back with a reference of its own, taken before the list gives up its
// references; the caller must unref it. Null when the id is null or no device has it.
LinphoneAudioDevice* audioDevice(LinphoneCore* core, const char* id)
{
    LinphoneAudioDevice* found = nullptr;
    bctbx_list_t* devices = linphone_core_get_extended_audio_devices(core);
    for (const bctbx_list_t* item = devices; item && id && !found; item = item->next) {
        auto* device = static_cast<LinphoneAudioDevice*>(bctbx_list_get_data(item));
        if (qstrcmp(linphone_audio_device_get_id(device), id) == 0)
            found = linphone_audio_device_ref(device);
    }
    bctbx_list_free_with_data(devices, reinterpret_cast<bctbx_list_free_func>(linphone_audio_device_unref));
    return found;
}

// The card for a chosen device, null for the library's default; logs a device it does not have.
QByteArray cardOrDefault(LinphoneCore* core, const QString& chosen, int capability, const char* what)
{
    // No choice is not a failure, so it returns before the warning.
    if (chosen.isEmpty())
        return {};
    const QByteArray id = soundCardId(core, chosen, capability);
    if (id.isEmpty())
        ZU_LOG_WARNING << "SIP: no " << what << " device " << chosen << "; calls use the default";
    return id;
}

// Points into the array's own bytes, so the array must outlive the use of the pointer; applyTo()
// keeps each id in a local for that.
const char* orNull(const QByteArray& id)
{
    return id.isEmpty() ? nullptr : id.constData();
}

// Moves the calls under way to the core's current capture and playback cards.
void moveCalls(LinphoneCore* core)
{
    if (!linphone_core_get_calls_nb(core))
        return;
    // Asks the core for its card instead of taking the chosen id, so a call also follows when the
    // choice fell back to the default.
    if (LinphoneAudioDevice* input = audioDevice(core, linphone_core_get_capture_device(core))) {
        linphone_core_set_input_audio_device(core, input);
        linphone_audio_device_unref(input);
    }
    if (LinphoneAudioDevice* output = audioDevice(core, linphone_core_get_playback_device(core))) {
        linphone_core_set_output_audio_device(core, output);
        linphone_audio_device_unref(output);
    }
}

} // namespace

MediaDevices MediaDevices::fromSettings(const QVariantMap& settings)
{
    // Filled by position: four strings in a row, which the compiler would not tell apart if the
    // fields or these lines were reordered. An absent width or height becomes -1, which makes the
    // size invalid.
    return {settings.value(QStringLiteral("audioInput")).toString(),
        settings.value(QStringLiteral("audioOutput")).toString(),
        settings.value(QStringLiteral("audioRing")).toString(),
        settings.value(QStringLiteral("captureDevice")).toString(),
        QSize(settings.value(QStringLiteral("captureWidth"), -1).toInt(),
            settings.value(QStringLiteral("captureHeight"), -1).toInt())};
}

void MediaDevices::applyTo(Core& sip) const
{
    LinphoneCore* core = sip.core();
    // The fallback comes before the lookups, so an output that stands in for the ringer is
    // searched and reported as the ringing device too.
    const QString ringing = ring.isEmpty() ? output : ring;
    const auto missing = [&](const QString& chosen, int capability) {
        return !chosen.isEmpty() && soundCardId(core, chosen, capability).isEmpty();
    };
    // A device plugged in since the library looked; never while a call uses the cards.
    if (linphone_core_get_calls_nb(core) == 0
        && (missing(input, LinphoneAudioDeviceCapabilityRecord) || missing(output, LinphoneAudioDeviceCapabilityPlay)
            || missing(ringing, LinphoneAudioDeviceCapabilityPlay)))
        linphone_core_reload_sound_devices(core);
    // Looked up afresh, since a reload may have brought in the device that was missing above.
    const QByteArray capture = cardOrDefault(core, input, LinphoneAudioDeviceCapabilityRecord, "input");
    const QByteArray playback = cardOrDefault(core, output, LinphoneAudioDeviceCapabilityPlay, "output");
    const QByteArray ringer = cardOrDefault(core, ringing, LinphoneAudioDeviceCapabilityPlay, "ringing");
    linphone_core_set_capture_device(core, orNull(capture));
    linphone_core_set_playback_device(core, orNull(playback));
    linphone_core_set_ringer_device(core, orNull(ringer));
    moveCalls(core);
    const QByteArray cameraCard = camera.isEmpty() ? QByteArray() : cameraId(core, camera);
    if (!camera.isEmpty() && cameraCard.isEmpty())
        ZU_LOG_WARNING << "SIP: no camera " << camera << "; calls use the default";
    // Empty both when no camera was chosen and when the chosen one was not found; only the second
    // is logged.
    sip.setCamera(cameraCard);
    sip.setVideoSize(cameraSize.width(), cameraSize.height());
}

} // namespace Vorn::Sip
