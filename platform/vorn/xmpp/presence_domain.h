#pragma once

#include "vorn/xmpp/domain.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QXmppVCardIq.h>

class QDomElement;
class QXmppPresence;
class QXmppRosterManager;

namespace Vorn {
namespace Xmpp {

// Presence both ways, with the status text, and the names and pictures of vCards.
//
// The user's own state is published as an XMPP presence (Backend::PresenceState states: away
// states as "away" or "xa", busy, meeting and call states as "dnd", offline as unavailable) and
// told back at once as presenceChanged(0, ...), the state as the user chose it; the account keeps
// it for reconnections. The contacts' presence (presenceChanged) follows their resources
// (PresenceStates::ofContact). SetSubscription asks for a contact's presence or cancels it.
//
// The own vCard is fetched at sign-in (the display name, the own picture); a contact's vCard only
// when its presence announces a picture not fetched yet on this connection (XEP-0153), giving
// avatarChanged (PNG data, decoded by Presence::PictureDecoder, in order) and its name for an entry without
// one. A vCard whose answer ended the stream (StanzaGate) is not asked for again while its picture
// stays the same: the account keeps its hash for the run. SetAvatar stores the picture in the own
// vCard and announces its hash in the presence.
class PresenceDomain : public Domain
{
    Q_OBJECT
public:
    explicit PresenceDomain(DomainHost& connection);

    QList<Vorn::Backend::Request::Kind> kinds() const override;
    void handle(int id, Vorn::Backend::Request::Kind kind, const QVariantMap& payload, const QString& secret) override;
    bool isReady() const override { return m_OwnVCardAnswered; }
    void onStreamReady() override;
    void fillSignIn(Vorn::Backend::SignInResult& result) override;
    void onSignedIn() override;

private:
    void publish(int id, int state, const QString& statusText, const QVariant& result);
    void setAvatar(int id, const QByteArray& image);
    void setSubscription(int id, int contactId, bool subscribed);
    // The own presence to send for state, with the picture's hash.
    bool ownPresence(int state, const QString& statusText, QXmppPresence* presence) const;

    void onOwnVCard(const QDomElement& answer);
    void onPresenceChanged(const QString& bareJid, const QString& resource);
    // Fetches the contact's vCard when its presence names a picture not fetched yet on this
    // connection; tells of a picture taken away.
    void checkPhoto(const QString& bareJid, const QXmppPresence& presence);
    void fetchVCard(const QString& bareJid, const QByteArray& photoHash);
    void onContactVCard(const QString& bareJid, const QXmppVCardIq& card);
    void onStanzaRefused(int verdict, const QString& from, const QString& id);
    // Tells the contact's picture once it is decoded; an empty one takes it away.
    void showPicture(int contactId, const QByteArray& photo);

    struct VCardFetch
    {
        QString bareJid; // lower case
        QByteArray photoHash;
    };

    QXmppRosterManager* m_Roster;
    QXmppVCardIq m_OwnVCard;
    QByteArray m_OwnPhotoHash; // SHA-1 of the own picture; empty without one
    QByteArray m_OwnAvatar; // the own picture as the sign-in result carries it
    bool m_OwnVCardAnswered = false;
    bool m_SignedIn = false;
    QHash<QString, QByteArray> m_PhotoHashes; // fetched or being fetched, by bare JID (lower case)
    QHash<QString, VCardFetch> m_VCardFetches; // by IQ id
};

} // namespace Xmpp
} // namespace Vorn
