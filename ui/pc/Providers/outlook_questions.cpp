/*
 * Asks the user whether Outlook's contacts and calendar may be used, and passes the answer to the
 * session's features. Both ways of asking first call isConsentNeeded; when nothing is left to ask,
 * they emit their signal at once so that the caller can go on. Otherwise a question box is shown
 * and its signals are connected after it is returned, so the answer arrives later through those
 * connections.
 */
#include "Providers/outlook_questions.h"

#include "Dialogs/message_window.h"
#include "vorn/configuration/config.h"
#include "vorn/controllers/outlook_consent.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/settings/settings_catalogue.h"
#include "zu/core/logging/logging.h"

#include <QCoreApplication>
#include <QPointer>

namespace Providers {

// Both functions must be callable, as they are called without a check. The session function may
// return null. They are called anew for each question, so a change of session or of the on-top
// state is noticed.
OutlookQuestions::OutlookQuestions(
    std::function<Vorn::Sessions::SessionManagerBase*()> session, std::function<bool()> onTop, QObject* parent)
    : QObject(parent)
    , m_Session(std::move(session))
    , m_OnTop(std::move(onTop))
{
}

bool OutlookQuestions::isConsentNeeded() const
{
    using Vorn::Configuration::Id;
    Vorn::Sessions::SessionManagerBase* session = m_Session();
    const Vorn::Configuration::Config* config = session ? session->getConfig() : nullptr;
    const Vorn::Settings store(Vorn::SettingsCatalogue::OutlookSearchEnabled.store);
    // What counts is whether an answer is stored, not what it is: a stored false also means the
    // user has been asked.
    if (Vorn::Configuration::flag(config, Id::OutlookContactSearch)
        && !store.contains(Vorn::SettingsCatalogue::OutlookSearchEnabled.key()))
        return true;
    // The calendar matters only together with presence. With the search already answered and no
    // calendar answer stored, the result is true if both flags are set and false if Presence is
    // off.
    return Vorn::Configuration::flag(config, Id::OutlookCalendar) && Vorn::Configuration::flag(config, Id::Presence)
        && !store.contains(Vorn::SettingsCatalogue::OutlookCalendarEnabled.key());
}

void OutlookQuestions::askAtFirstRun()
{
    if (!isConsentNeeded()) {
        emit firstRunQueryAccepted();
        return;
    }
    Dialogs::MessageWindow* box = Dialogs::MessageWindow::showQuestion(tr("Outlook integration"),
        tr("If you have Outlook installed on your computer, you can allow the client to search your Outlook "
           "contacts and observe calendar events. To do this you need to allow %1 to access the information in "
           "Outlook.\n\nYou can change these settings later through Preferences in the General tab.\nAllow? ")
            .arg(QCoreApplication::applicationName()),
        m_OnTop(), QDialogButtonBox::Yes | QDialogButtonBox::No, false, false);
    // Forwards the box's signal as this object's own, the same one that is emitted above when no
    // question is needed.
    ZU_CONNECT(box, &Dialogs::MessageWindow::messageAccepted, this, &OutlookQuestions::firstRunQueryAccepted);
    Vorn::Sessions::SessionManagerBase* session = m_Session();
    // Yes and No both reach the features, which keep the answer.
    if (Vorn::Controllers::OutlookCalendar* calendar = session ? session->getOutlookCalendar() : nullptr)
        ZU_CONNECT(
            box, &Dialogs::MessageWindow::accepted, calendar, &Vorn::Controllers::OutlookConsent::outlookQueryResponse);
    // Each feature is the receiver of its connection, so one destroyed while the box is open is
    // disconnected by Qt.
    if (Vorn::Controllers::Search::OutlookContactSearch* search
        = session ? session->getOutlookContactSearch() : nullptr)
        ZU_CONNECT(
            box, &Dialogs::MessageWindow::accepted, search, &Vorn::Controllers::OutlookConsent::outlookQueryResponse);
}

void OutlookQuestions::askOnceAvailable(bool available)
{
    // Without Outlook there is neither a question nor a signal.
    if (!available)
        return;
    if (!isConsentNeeded()) {
        emit readyToProcessOutlook();
        return;
    }
    Dialogs::MessageWindow* box = Dialogs::MessageWindow::showQuestion(tr("Outlook detected"),
        tr("Microsoft Outlook was detected in your system. %1 can include Outlook address book in your contacts "
           "search and update your availability based on your Outlook calendar entries.\n\nPlease note that you "
           "may be asked for additional permissions from Outlook if you proceed. These features can be enabled or "
           "disabled later in application preferences.\nDo you want to enable these features? ")
            .arg(QCoreApplication::applicationName()),
        m_OnTop(), QDialogButtonBox::Yes | QDialogButtonBox::No, false, false);
    // Yes enables the features: the box's own accepted value is its never-ask box, which it has not.
    Vorn::Sessions::SessionManagerBase* session = m_Session();
    // Either entry may be null, with no session or with a feature the session does not have, and
    // the loop skips those. The lambda keeps its own copy of the guarded pointer, so it does not
    // depend on this list, which is gone by the time the user answers.
    const QList<QPointer<Vorn::Controllers::OutlookConsent>> features
        = {session ? session->getOutlookCalendar() : nullptr, session ? session->getOutlookContactSearch() : nullptr};
    for (const QPointer<Vorn::Controllers::OutlookConsent>& feature : features) {
        if (feature)
            ZU_CONNECT(box, &Dialogs::MessageWindow::messageAccepted, feature.data(),
                [feature] { feature->outlookCalendarChecked(true); });
    }
}

} // namespace Providers
