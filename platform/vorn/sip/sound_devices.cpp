/*
 * Copies the library's list of audio devices into plain values, and sums up a list of them into
 * whether recording and playing are possible at all.
 */
#include "vorn/sip/sound_devices.h"

#include <linphone/core.h>

namespace Vorn::Sip {

QList<SoundDevices::Device> SoundDevices::of(LinphoneCore* core)
{
    QList<Device> devices;
    if (!core)
        return devices;
    bctbx_list_t* listed = linphone_core_get_extended_audio_devices(core);
    for (const bctbx_list_t* item = listed; item; item = item->next) {
        const auto* device = static_cast<const LinphoneAudioDevice*>(item->data);
        devices.append({QString::fromUtf8(linphone_audio_device_get_driver_name(device)),
            QString::fromUtf8(linphone_audio_device_get_device_name(device)),
            bool(linphone_audio_device_has_capability(device, LinphoneAudioDeviceCapabilityRecord)),
            bool(linphone_audio_device_has_capability(device, LinphoneAudioDeviceCapabilityPlay))});
    }
    // The list and a reference to each device are ours to release; the names were copied above.
    bctbx_list_free_with_data(listed, reinterpret_cast<bctbx_list_free_func>(linphone_audio_device_unref));
    return devices;
}

SoundDevices::SoundDevices(const QList<Device>& devices)
{
    // The two abilities may come from different devices: a microphone and a separate speaker give
    // available() == 3.
    for (const Device& device : devices) {
        m_Record = m_Record || device.record;
        m_Play = m_Play || device.play;
    }
}

} // namespace Vorn::Sip
