/*
 * Carries presence, avatars and vCard names between the XMPP client and the program. Requests
 * enter through handle(), which passes each to a method that answers or refuses its id. A sign-in
 * runs in order: onStreamReady() asks for the own vCard, onOwnVCard() stores it and reports
 * readiness, fillSignIn() copies the results out, and onSignedIn() opens the gate for contact
 * events. From then on a contact's presence leads through checkPhoto() and fetchVCard() to
 * onContactVCard(). The own state and the refused pictures are kept in the account, not here.
 */
#include "vorn/xmpp/presence_domain.h"

#include "vorn/backend/contacts/properties.h"
#include "vorn/backend/presence/picture_decoder.h"
#include "vorn/backend/presence_state.h"
#include "vorn/xmpp/account.h"
#include "vorn/xmpp/capabilities.h"
#include "vorn/xmpp/client.h"
#include "vorn/xmpp/contact_records.h"
#include "vorn/xmpp/domain_host.h"
#include "vorn/xmpp/iq_requests.h"
#include "vorn/xmpp/presence_states.h"
#include "vorn/xmpp/stanza_gate.h"
#include "zu/core/logging/logging.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImageReader>
#include <QUuid>
#include <QXmppClient.h>
#include <QXmppPresence.h>
#include <QXmppRosterManager.h>
#include <QXmppUtils.h>

namespace Vorn {
namespace Xmpp {

using Backend::PresenceState;
using Backend::Request;
using Backend::RequestError;

namespace {

bool isPng(const QByteArray& image)
{
    QByteArray data(image);
    // QBuffer takes a pointer to a non-const array, hence the local copy of image.
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer, "PNG").canRead();
}

QByteArray photoHash(const QByteArray& photo)
{
    // An empty picture gives an empty hash, not the SHA-1 of no bytes: ownPresence() and
    // onSignedIn() read an empty hash as having no picture.
    return photo.isEmpty() ? QByteArray() : QCryptographicHash::hash(photo, QCryptographicHash::Sha1);
}

QString vCardName(const QXmppVCardIq& card)
{
    // The full name wins unless it is blank: a full name of two spaces and a nickname of Ann give
    // Ann. Both may be empty, so callers test the result.
    const QString full = card.fullName().trimmed();
    return full.isEmpty() ? card.nickName().trimmed() : full;
}

} // namespace

PresenceDomain::PresenceDomain(DomainHost& connection)
    : Domain(connection)
    , m_Roster(client().findExtension<QXmppRosterManager>())
{
    connect(m_Roster, &QXmppRosterManager::presenceChanged, this, &PresenceDomain::onPresenceChanged);
    // The gate is reached through Client; with a client of another type the cast gives null and
    // onStanzaRefused() is not connected.
    if (auto* own = qobject_cast<Client*>(&client()))
        connect(own->stanzaGate(), &StanzaGate::refused, this, &PresenceDomain::onStanzaRefused);
}

QList<Request::Kind> PresenceDomain::kinds() const
{
    return {Request::PublishPresence, Request::PublishStatusText, Request::SetAvatar, Request::SetSubscription};
}

void PresenceDomain::handle(int id, Request::Kind kind, const QVariantMap& payload, const QString&)
{
    switch (kind) {
    case Request::PublishPresence: {
        // A payload without a state becomes -1, which is below Offline (2), so toPresence()
        // rejects it and publish() refuses the request.
        const int state = payload.value(QStringLiteral("state"), -1).toInt();
        publish(id, state, account().ownStatusText, state);
        break;
    }
    case Request::PublishStatusText: {
        const QString text = payload.value(QStringLiteral("text")).toString();
        // The state is taken from the account and only the text changes, because the stanza has to
        // carry both.
        publish(id, account().ownState, text, text);
        break;
    }
    case Request::SetAvatar:
        setAvatar(id, payload.value(QStringLiteral("image")).toByteArray());
        break;
    case Request::SetSubscription:
        setSubscription(
            id, payload.value(QStringLiteral("id")).toInt(), payload.value(QStringLiteral("subscribed")).toBool());
        break;
    default:
        connection().refuse(id, RequestError(RequestError::Refused));
        break;
    }
}

void PresenceDomain::onStreamReady()
{
    // If the request cannot go out, no answer will come to set the flag, so the domain counts as
    // ready at once, without a vCard. Otherwise it stays unready until onOwnVCard() has the
    // picture decoded.
    const bool sent
        = connection().iqRequests().send(QXmppVCardIq(), [this](const QDomElement& answer) { onOwnVCard(answer); });
    m_OwnVCardAnswered = !sent;
}

void PresenceDomain::onOwnVCard(const QDomElement& answer)
{
    // A server may answer an account without a vCard with an error: no name, no picture.
    if (IqRequests::isResult(answer)) {
        m_OwnVCard.parse(answer);
        m_OwnPhotoHash = photoHash(m_OwnVCard.photo());
    }
    // Readiness is reported from the decoder's callback, after m_OwnAvatar is set, because
    // fillSignIn() copies that picture. Setting the flag earlier would make isReady() true while
    // the picture is still missing.
    Presence::PictureDecoder::decode(m_OwnVCard.photo(), this, [this](const QByteArray& png) {
        m_OwnAvatar = png;
        m_OwnVCardAnswered = true;
        connection().domainReady();
    });
}

void PresenceDomain::fillSignIn(Backend::SignInResult& result)
{
    const QString name = vCardName(m_OwnVCard);
    // A vCard without a name leaves the display name the result came with, and that one then goes
    // into the own properties.
    if (!name.isEmpty())
        result.displayName = name;
    // Contact id 0 stands for the user, as it does in presenceChanged(0, ...) and avatarChanged(0,
    // ...).
    result.own.id = 0;
    result.own.properties.insert(Contacts::Properties::DisplayName, result.displayName);
    result.own.properties.insert(Contacts::Properties::ImAddress, connection().bareJid());
    result.own.presenceState = account().ownState;
    result.own.statusText = account().ownStatusText;
    result.ownAvatar = m_OwnAvatar;
}

void PresenceDomain::onSignedIn()
{
    // Until this is set onPresenceChanged() drops its events; the walk through the roster below
    // picks up the pictures announced in the meantime.
    m_SignedIn = true;
    // The presence the stream opened with could not name the picture yet.
    QXmppPresence presence;
    if (!m_OwnPhotoHash.isEmpty() && ownPresence(account().ownState, account().ownStatusText, &presence))
        client().sendPacket(presence);
    // The presence that came with the sign-in result may name pictures.
    const QStringList jids = m_Roster->getRosterBareJids();
    for (const QString& jid : jids) {
        const QMap<QString, QXmppPresence> presences = m_Roster->getAllPresencesForBareJid(jid);
        for (const QXmppPresence& presence : presences)
            checkPhoto(jid, presence);
    }
}

bool PresenceDomain::ownPresence(int state, const QString& statusText, QXmppPresence* presence) const
{
    // On false the presence is left as it was, so callers must check the result before sending.
    if (!PresenceStates::toPresence(state, statusText, presence))
        return false;
    addCapabilities(client(), presence);
    // NotReady says nothing about the picture, while NoPhoto says there is none. Sending NoPhoto
    // before the own vCard is known would tell contacts to drop a picture that may still exist, as
    // checkPhoto() does with theirs.
    if (!m_OwnVCardAnswered) {
        presence->setVCardUpdateType(QXmppPresence::VCardUpdateNotReady);
    } else if (m_OwnPhotoHash.isEmpty()) {
        presence->setVCardUpdateType(QXmppPresence::VCardUpdateNoPhoto);
    } else {
        presence->setVCardUpdateType(QXmppPresence::VCardUpdateValidPhoto);
        presence->setPhotoHash(m_OwnPhotoHash);
    }
    return true;
}

void PresenceDomain::publish(int id, int state, const QString& statusText, const QVariant& result)
{
    QXmppPresence presence;
    if (!ownPresence(state, statusText, &presence)) {
        connection().refuse(id, RequestError(RequestError::Refused, QStringLiteral("no such presence state")));
        return;
    }
    // The account changes only after the packet has gone out, so a refused request leaves the old
    // state and text for later stanzas.
    if (!client().sendPacket(presence)) {
        connection().refuse(id, RequestError(RequestError::Unavailable));
        return;
    }
    account().ownState = state;
    account().ownStatusText = statusText;
    emit connection().presenceChanged(0, state, statusText);
    connection().answer(id, result);
}

void PresenceDomain::setAvatar(int id, const QByteArray& image)
{
    // An empty image is a request to remove the picture, so it skips the PNG test and leads to an
    // empty photo, type and hash.
    if (!image.isEmpty() && !isPng(image)) {
        connection().refuse(id, RequestError(RequestError::Refused, QStringLiteral("not a PNG image")));
        return;
    }
    // A vCard is replaced as a whole, so starting from the stored card keeps the name and the
    // other fields. The copy also carries the id and addresses of the answer it was parsed from;
    // these are renewed or cleared to make it a request to the own account.
    QXmppVCardIq card(m_OwnVCard);
    card.setId(QUuid::createUuid().toString(QUuid::WithoutBraces));
    card.setType(QXmppIq::Set);
    card.setFrom(QString());
    card.setTo(QString());
    card.setPhoto(image);
    card.setPhotoType(image.isEmpty() ? QString() : QStringLiteral("image/png"));
    const bool sent = connection().iqRequests().send(card, [this, id, card, image](const QDomElement& answer) {
        if (!IqRequests::isResult(answer)) {
            connection().refuse(id, IqRequests::refusal(answer, QStringLiteral("vCard refused")));
            return;
        }
        // The card and hash are taken over only on a result, and before ownPresence() builds the
        // stanza, which reads the hash.
        m_OwnVCard = card;
        m_OwnPhotoHash = photoHash(image);
        QXmppPresence presence;
        if (ownPresence(account().ownState, account().ownStatusText, &presence))
            client().sendPacket(presence);
        emit connection().avatarChanged(0, image);
        connection().answer(id, image);
    });
    if (!sent)
        connection().refuse(id, RequestError(RequestError::Unavailable));
}

void PresenceDomain::setSubscription(int id, int contactId, bool subscribed)
{
    const QString jid = contactId > 0 ? account().jidOf(contactId) : QString();
    // getRosterEntry() gives a blank item for an address that is not in the roster, which the
    // empty bareJid() reveals. Ids of 0 and below end here too, with an empty address.
    if (jid.isEmpty() || m_Roster->getRosterEntry(jid).bareJid().isEmpty()) {
        connection().refuse(id, RequestError(RequestError::NotFound));
        return;
    }
    if (subscribed) {
        m_Roster->subscribe(jid);
        // Pending is told only when there is no other state to show; a contact already subscribed
        // to keeps its state. The answer below does not wait for the contact's decision.
        if (PresenceStates::ofContact(*m_Roster, jid).state == PresenceState::Unknown)
            emit connection().presenceChanged(contactId, PresenceState::Pending, QString());
    } else {
        m_Roster->unsubscribe(jid);
        emit connection().presenceChanged(contactId, PresenceState::Unknown, QString());
    }
    connection().answer(id, contactId);
}

void PresenceDomain::onPresenceChanged(const QString& bareJid, const QString& resource)
{
    const int contactId = account().findContactId(bareJid);
    if (!m_SignedIn || contactId == 0 || m_Roster->getRosterEntry(bareJid).bareJid().isEmpty())
        return;
    // The state comes from all resources, so one going offline does not hide another still online.
    // The picture's hash is read from the resource that changed.
    const PresenceStates::Shown shown = PresenceStates::ofContact(*m_Roster, bareJid);
    emit connection().presenceChanged(contactId, shown.state, shown.statusText);
    checkPhoto(bareJid, m_Roster->getPresence(bareJid, resource));
}

void PresenceDomain::checkPhoto(const QString& bareJid, const QXmppPresence& presence)
{
    const QString key = bareJid.toLower();
    // An unknown contact has an empty stored hash, so its first picture counts as new. Two
    // resources announcing the same hash cause one fetch: the first stores it and the second finds
    // it equal. A presence that says nothing about a picture matches neither branch and leaves the
    // stored hash alone.
    if (presence.vCardUpdateType() == QXmppPresence::VCardUpdateValidPhoto && !presence.photoHash().isEmpty()
        && m_PhotoHashes.value(key) != presence.photoHash()) {
        // Recorded before the fetch, so that further presences with this hash do not start a
        // second one while it is under way.
        m_PhotoHashes.insert(key, presence.photoHash());
        // A vCard that ended the stream once would end every stream that asks for it.
        if (account().refusedPictures.value(key) != presence.photoHash())
            fetchVCard(bareJid, presence.photoHash());
    } else if (presence.vCardUpdateType() == QXmppPresence::VCardUpdateNoPhoto && !m_PhotoHashes.value(key).isEmpty()) {
        // The empty hash marks the removal as told: a repeated NoPhoto stays silent, and the same
        // picture announced later is looked at again.
        m_PhotoHashes.insert(key, QByteArray());
        showPicture(account().findContactId(bareJid), QByteArray());
    }
}

void PresenceDomain::fetchVCard(const QString& bareJid, const QByteArray& photoHash)
{
    const QXmppVCardIq request(bareJid);
    // Both the callback and m_VCardFetches need the id. An entry lasts until its answer comes,
    // which lets onStanzaRefused() find the contact and hash behind a refused stanza.
    const QString id = request.id();
    const bool sent = connection().iqRequests().send(request, [this, bareJid, id](const QDomElement& answer) {
        m_VCardFetches.remove(id);
        if (!IqRequests::isResult(answer))
            return;
        QXmppVCardIq card;
        card.parse(answer);
        onContactVCard(bareJid, card);
    });
    if (sent)
        m_VCardFetches.insert(id, {bareJidKey(bareJid), photoHash});
}

void PresenceDomain::onStanzaRefused(int, const QString& from, const QString& id)
{
    const auto fetch = m_VCardFetches.constFind(id);
    // Id and sender must both match, as the id alone does not show that the stanza came from the
    // contact asked.
    if (fetch == m_VCardFetches.constEnd() || bareJidKey(from) != fetch->bareJid)
        return;
    ZU_LOG_WARNING << "The vCard of " << fetch->bareJid << " ended the stream; its picture is not asked for again";
    account().refusedPictures.insert(fetch->bareJid, fetch->photoHash);
}

void PresenceDomain::showPicture(int contactId, const QByteArray& photo)
{
    Presence::PictureDecoder::decode(
        photo, this, [this, contactId](const QByteArray& png) { emit connection().avatarChanged(contactId, png); });
}

void PresenceDomain::onContactVCard(const QString& bareJid, const QXmppVCardIq& card)
{
    const int contactId = account().findContactId(bareJid);
    // The contact may have no id by the time the answer comes; then neither picture nor name can
    // be told.
    if (contactId == 0)
        return;
    showPicture(contactId, card.photo());
    const QString name = vCardName(card);
    const QString key = bareJid.toLower();
    if (name.isEmpty() || account().vCardNames.value(key) == name)
        return;
    // Stored before the record is built, since ContactRecords::of() is given the account. The name
    // is kept even when the roster entry has its own, but then no update is sent.
    account().vCardNames.insert(key, name);
    if (m_Roster->getRosterEntry(bareJid).name().trimmed().isEmpty())
        emit connection().contactUpdated(ContactRecords::of(*m_Roster, account(), bareJid));
}

} // namespace Xmpp
} // namespace Vorn
