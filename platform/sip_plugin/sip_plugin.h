#pragma once

#include "vorn/backend/service_plugin.h"

#include <QObject>

namespace SipPlugin {

// The plugin's entry point: the SIP back end (Vorn::Sip::Service). Its options (Service::Options):
// "bindAddress" (the address to listen on, empty for every interface), "mediaFiles" (files instead
// of sound devices), "noSoundDevices" (as on a machine without any), "stillPicture" (the file the
// still-picture camera shows instead of the library's own), "registrationExpiry" (seconds),
// "retryDelay" (milliseconds, the first wait before a lost registration is tried again) and
// "maxRetryDelay" (milliseconds, the longest wait the doubling reaches). Only tests shorten the
// waits; users keep the back end's own.
class Plugin : public QObject, public Vorn::Backend::ServicePlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ZARN_SERVICE_PLUGIN_IID)
    Q_INTERFACES(Vorn::Backend::ServicePlugin)

public:
    Vorn::Backend::Service* createService(const QVariantMap& options, QObject* parent) override;
};

} // namespace SipPlugin
