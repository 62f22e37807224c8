/*
 * Turns a loosely typed option map into the SIP service's typed options and hands them over before
 * the caller gets the service, which is created with the given parent.
 */
#include "sip_plugin.h"

#include "vorn/sip/service.h"

namespace SipPlugin {

Vorn::Backend::Service* Plugin::createService(const QVariantMap& options, QObject* parent)
{
    auto* service = new Vorn::Sip::Service(parent);
    Vorn::Sip::Service::Options sipOptions;
    sipOptions.core.bindAddress = options.value(QStringLiteral("bindAddress")).toString();
    sipOptions.core.mediaFiles = options.value(QStringLiteral("mediaFiles")).toBool();
    sipOptions.core.noSoundDevices = options.value(QStringLiteral("noSoundDevices")).toBool();
    sipOptions.core.stillPicture = options.value(QStringLiteral("stillPicture")).toString();
    // The struct's own value is the fallback for a missing key here and in the two waits below. A
    // value that is present but not a number becomes 0, not that fallback.
    sipOptions.registration.expiry
        = options.value(QStringLiteral("registrationExpiry"), sipOptions.registration.expiry).toInt();
    sipOptions.registration.retryDelay
        = options.value(QStringLiteral("retryDelay"), sipOptions.registration.retryDelay).toInt();
    sipOptions.registration.maxRetryDelay
        = options.value(QStringLiteral("maxRetryDelay"), sipOptions.registration.maxRetryDelay).toInt();
    service->setOptions(sipOptions);
    return service;
}

} // namespace SipPlugin
