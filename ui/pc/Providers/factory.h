#pragma once

#include "vorn/actions/actions_provider_factory.h"
#include "vorn/utils/shared_pointer.h"

#include <QPointer>

class QWidget;

namespace Vorn {
namespace Actions {
class Action;
class ActionData;
class Source;
} // namespace Actions
namespace Configuration {
class Config;
}
namespace Contacts {
class Contacts;
class IContact;
} // namespace Contacts
namespace Controllers {
class FtController;
}
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vorn

namespace Utils {
class AggregationEnabler;
class PresenceHelper;
class SessionStateWatcherEnabler;
} // namespace Utils

namespace Providers {

class CommunicationsWindows;
class ConfigXML;
class ContactCards;
class MediaVolumeHelper;
class OutlookQuestions;
class ProfilePictureHelper;

// The session's actions-provider factory: one per signed-in session, without a Qt parent.
//
// Every provider it hands out reports a triggered action (routeTriggers) first to the factory, which
// carries out the contact actions (copy a number, favourites, profile card, add, presence
// subscription, delete), then to the session's communications-session controller, which carries out
// the rest.
// It asks the questions about contacts, groups and desktop sharing, all of them non-blocking: an
// answer that comes after the session (or the contact) has gone does nothing.
class Factory : public Vorn::Actions::ActionsProviderFactory
{
    Q_OBJECT
public:
    // windowManager (the session's communications-window manager) and ftController may be null.
    Factory(Vorn::Sessions::SessionManagerBase* session, Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts> contacts,
        CommunicationsWindows* windowManager, Vorn::Controllers::FtController* ftController);
    // Closes and deletes the contact cards still open.
    ~Factory() override;

    Vorn::Actions::Provider* createActionsProvider(QObject* parent, bool flag) const override;

    // Whether new windows and message boxes should stay on top: the user's "mainWindow/alwaysontop",
    // or else whether a communications window is pinned on top.
    bool isAlwaysOnTop() const;

    // Whether contact rows show profile photos; lives as long as the factory.
    ProfilePictureHelper* profilePictureHelper() const { return m_ProfilePictureHelper; }
    // The speaker volume for QML, when the configuration has calls or video calls (id 85 or 100)
    // and the session an audio handler; else null. Lives as long as the factory.
    MediaVolumeHelper* mediaVolumeHelper() const { return m_MediaVolumeHelper; }
    // The session's configuration snapshot that QML binds to; lives as long as the factory.
    ConfigXML* configXml() const { return m_ConfigXml; }
    // Whether call settings are offered: the application binds the "Call Settings..." command to it.
    Utils::AggregationEnabler* aggregationEnabler() const { return m_AggregationEnabler; }
    // The contact cards it opened.
    const ContactCards* contactCards() const { return m_ContactCards; }
    // The user's own presence and location; null when presence is off (configuration id 6) or the
    // own contact has no presence.
    Utils::PresenceHelper* presenceHelper() const { return m_PresenceHelper; }
    // Pins the location dialog on top, or not; nothing when there is none.
    void setAlwaysOnTop(bool onTop);

    // At most this many characters of a name in a question, then "...".
    static const int QuestionNameLength = 30;
    static QString shortenedName(const QString& name);

    // The Outlook questions (OutlookQuestions): whether one is needed; at session start.
    bool isOutlookConsentNeeded() const;
    void showOutlookFirstRunDialog();

signals:
    // A contact card added its contact to the list; the session shows the contact list.
    void contactAdded();
    void readyToProcessOutlook();
    void outlookFirstRunQueryAccepted();

public slots:
    // conference: a conference contact; no contact: a new one; edit: the card opens in edit mode.
    void showContactCard(bool conference, Vorn::Contacts::IContact* c, bool edit);
    void showContactCard(bool conference, Vorn::Contacts::IContact* c);
    void showContactCard(bool conference);
    // A new conference contact.
    void showContactCard();
    void contactCardClosed(QObject* card);
    void cbGroupCommunicationError(int max, bool existingSession);
    // Settles whether call settings are offered, each time the server's call services are read.
    void onSupplementaryServicesReady();
    // Outlook was found (available) while the session runs: asks to enable its features.
    void showOutlookAcceptanceDialog(bool available);

    // The sending QAction carries the contact id as "CONTACT_ID" and the group id as its data.
    void addToGroupTriggered();
    void removeFromGroupTriggered();
    // The sending QAction's data is the group id.
    void editGroupTriggered();
    void removeGroupTriggered();
    // The sending removal question's data is the group id.
    void removeGroupAccepted();
    // The "Show Profile Photos" menu command with its checked state.
    void showProfilePhotosTriggered(bool show);
    // The availability menu is enabled while XMPP is connected or presence is offline-only.
    void onXmppConnectStateChanged();

    // The contact and group actions; the communication actions are the controller's.
    void onActionTriggered(Vorn::Actions::ActionData& data, Vorn::Actions::Source& source) override;
    void onActionConfirmationRequired(Vorn::Actions::Action& action);
    // A directory synchronisation of a contact being added is done: the contact takes the single
    // match's information and is added.
    void onContactSynchronized();

private:
    void createMediaVolumeHelper(Vorn::Sessions::SessionManagerBase* session);
    void createPresenceHelper(Vorn::Sessions::SessionManagerBase* session);
    Vorn::Contacts::Contacts* contacts() const;
    const Vorn::Configuration::Config* configuration() const;
    // The one contact an action applies to; null for none or several.
    static Vorn::Contacts::IContact* singleContact(Vorn::Actions::Source& source);
    void copyProperty(const Vorn::Contacts::IContact& contact, int key) const;
    // A mail to the contact's address in the desktop's mail program.
    void emailContact(const Vorn::Contacts::IContact& contact) const;
    void removeContact(Vorn::Contacts::IContact* contact);
    // Asks the service to add the contact's properties as a new contact of the list.
    void addToList(const Vorn::Contacts::IContact& contact);
    // Starts matching a temporary contact whose IM address begins with its name (or that has no
    // name) with the directory; false when nothing started.
    bool synchronizeWithDirectory(Vorn::Contacts::IContact* contact);
    void changeGroupMembership(bool member);
    int senderGroupId() const;
    void closeWithFactory(QWidget* question);

    Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts> m_Contacts;
    Vorn::Controllers::FtController* m_FtController;
    QPointer<CommunicationsWindows> m_WindowManager;
    ProfilePictureHelper* m_ProfilePictureHelper;
    MediaVolumeHelper* m_MediaVolumeHelper = nullptr;
    ConfigXML* m_ConfigXml;
    Utils::AggregationEnabler* m_AggregationEnabler;
    // Made at the first report; it keeps the aggregate false while the session is reconnecting.
    Utils::SessionStateWatcherEnabler* m_CallSettingsWatcher = nullptr;
    ContactCards* m_ContactCards;
    Utils::PresenceHelper* m_PresenceHelper = nullptr;
    OutlookQuestions* m_OutlookQuestions;
};

} // namespace Providers
