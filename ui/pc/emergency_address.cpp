/*
 * Decides what a failed check of the emergency address means for the user. Both watch and update
 * can set a verification going, and whichever does first records in m_StartedByUser who asked.
 * verificationFailed reads that flag one event-loop turn after the failure signal, and either does
 * nothing or triggers the sign-out action.
 */
#include "emergency_address.h"

#include "Utils/web_services/external_service_verification.h"
#include "libqml/items/webview/web_link_policy.h"
#include "vorn/configuration/config.h"
#include "zu/core/logging/logging.h"

#include <QAction>
#include <QDesktopServices>
#include <QTimer>

EmergencyAddress::EmergencyAddress(QAction* signOut, QObject* parent)
    : QObject(parent)
    , m_SignOut(signOut)
{
}

QUrl EmergencyAddress::page(const Vorn::Configuration::Config* configuration)
{
    const QString address
        = configuration ? configuration->text(Vorn::Configuration::Id::EmergencyAddressService) : QString();
    // A null configuration or blank text ends up as an invalid URL, and so as the empty result
    // that update takes as nothing to open. Blanks around an otherwise good address are trimmed
    // first, because strict parsing does not forgive errors.
    const QUrl page(address.trimmed(), QUrl::StrictMode);
    return page.isValid() && WebLinkPolicy::isWeb(page) && !page.host().isEmpty() ? page : QUrl();
}

void EmergencyAddress::watch(Utils::ExternalServiceVerification* verification, bool startNow)
{
    // Later: signing out deletes the verification, which is still emitting; and a failure of a
    // verification that is gone by then (its session ended) signs nobody out.
    QPointer<Utils::ExternalServiceVerification> guarded(verification);
    ZU_CONNECT(verification, &Utils::ExternalServiceVerification::verificationFailed, this, [this, guarded] {
        QTimer::singleShot(0, this, [this, guarded] {
            if (guarded)
                verificationFailed();
        });
    });
    if (startNow) {
        // Clears the mark of an earlier user request, so a failure of this check signs out.
        m_StartedByUser = false;
        verification->start();
    }
}

void EmergencyAddress::update(
    Utils::ExternalServiceVerification* verification, const Vorn::Configuration::Config* configuration)
{
    if (verification) {
        ZU_LOG(2) << "Updating of emergency address started from actions menu";
        // Set before the update, so that its failure leaves the user signed in.
        m_StartedByUser = true;
        verification->update();
        return;
    }
    const QUrl address = page(configuration);
    if (address.isEmpty()) {
        ZU_LOG(3) << "Emergency address page not opened: no web address configured";
        return;
    }
    ZU_LOG(2) << "Opening address in default browser: " << address.toString();
    QDesktopServices::openUrl(address);
}

void EmergencyAddress::verificationFailed()
{
    if (m_StartedByUser)
        return;
    ZU_LOG(2) << "Updating of emergency address canceled and action not started by user, throwing the user away";
    // The action belongs to others and may be gone by now; the QPointer is then null.
    if (m_SignOut)
        m_SignOut->trigger();
}
