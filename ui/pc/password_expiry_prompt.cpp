/*
 * Turns a number of days left into a shown notification, or into nothing when none is due.
 * message() is the gate as well as the source of the text: an empty result ends open() before
 * anything is built. open() then connects the new notification to the session's credentials
 * objects and shows it last, so that its signals have their receivers before the user can act on
 * it.
 */
#include "password_expiry_prompt.h"

#include "password_change_notification.h"
#include "vorn/client.h"
#include "vorn/configuration/config.h"
#include "vorn/ivq/ivq_credentials_control.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/utils/credentials/credentials_manager.h"
#include "zu/core/logging/logging.h"

#include <QCoreApplication>

namespace {

// Both limits are inclusive: message() has a text for -10000 and for 3, and none for -10001 or 4.
const int EarliestDay = -10000;
const int NoticeDays = 3;

QString tr(const char* text)
{
    return QCoreApplication::translate("Application", text);
}

} // namespace

QString PasswordExpiryPrompt::message(int days)
{
    if (days < EarliestDay || days > NoticeDays)
        return QString();
    if (days < 0)
        return tr("Ivq account password has expired. Please change it to enable Ivq functionality.");
    if (days == 0)
        return tr("Ivq account password expires today. Please consider changing it.");
    return tr("Ivq account password expires in %1 days. Please consider changing it.").arg(days);
}

Dialogs::PasswordChangeNotification* PasswordExpiryPrompt::open(
    int days, Vorn::Sessions::SessionManagerBase* session, Vorn::Client* client)
{
    const QString text = message(days);
    // SessionLife passes a null session when none is open. The manager is checked as well, because
    // the saveCredentials connection below uses it unconditionally.
    if (text.isEmpty() || !session || !client || !session->getCredentialsManager())
        return nullptr;
    const Vorn::Configuration::Config* config = session->getConfig();
    if (!config || config->text(Vorn::Configuration::Id::IvqProfilePath).isEmpty()) {
        ZU_LOG(4) << "Ivq profile path not configured";
        return nullptr;
    }
    auto* notification
        = new Dialogs::PasswordChangeNotification(client->getUserCredentials(), Vorn::Utils::Credentials::IVQ, false);
    Vorn::Utils::Credentials::CredentialsManager* manager = session->getCredentialsManager();
    // The new password becomes the signed-in user's and is kept as the user chose at sign-in.
    ZU_CONNECT(notification, &Dialogs::PasswordChangeNotification::saveCredentials, manager,
        [manager](const Vorn::Utils::Credentials::UserCredentials& credentials) {
            // save() comes last, so that it runs with the new credentials already added and made
            // current.
            manager->addCredentials(credentials);
            manager->setCurrentCredentials(credentials);
            manager->save();
        });
    if (Vorn::Ivq::IvqCredentialsControl* control = session->getIvqCredentialsControl()) {
        ZU_CONNECT(notification, &Dialogs::PasswordChangeNotification::sendCredentials, control,
            &Vorn::Ivq::IvqCredentialsControl::changePassword);
        ZU_CONNECT(control, &Vorn::Ivq::IvqCredentialsControl::passwordChangeResult, notification,
            &Dialogs::PasswordChangeNotification::passwordChangeResult);
    }
    // An expired password, say days = -1, goes straight to the input form; 0 to 3 days open the
    // notice first.
    if (days < 0)
        notification->showInput(text);
    else
        notification->showNotice(text);
    return notification;
}
