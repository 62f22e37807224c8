/*
 * Ties the presence objects to the service in both directions. Wishes emitted by the own contact's
 * presence leave through the request channel; connection signals and the sign-in result come in
 * through the apply methods, which look the presence up at each call and do nothing without one.
 * PresenceData::update() takes all its values at once, so a method with news of only some passes
 * the current others back. For a new connection attach() has to precede load(), or the attachment
 * count moves on and the sign-in picture is discarded.
 */
#include "vorn/presence/presence_endpoint.h"

#include "vorn/backend/connection.h"
#include "vorn/backend/presence/picture_decoder.h"
#include "vorn/backend/presence_state.h"
#include "vorn/backend/sign_in_result.h"
#include "vorn/contacts/contacts.h"
#include "vorn/presence/presence_data.h"
#include "vorn/requests/request_channel.h"
#include "zu/core/logging/logging.h"

#include <QImage>
#include <QRegularExpression>
#include <QTimer>

namespace Vorn {
namespace Presence {

PresenceEndpoint::PresenceEndpoint(Contacts::Contacts* contacts, Requests::RequestChannel* requests, QObject* parent)
    : QObject(parent)
    , m_Contacts(contacts)
    , m_Requests(requests)
{
    // Without a contacts manager there is nothing to watch, and the m_Contacts checks elsewhere
    // make the apply methods do nothing.
    if (!contacts)
        return;
    // The presence object comes and goes with the own contact's IM address.
    ZU_CONNECT(contacts->getOwnContact(), &Contacts::IContact::jidChanged, this, &PresenceEndpoint::watchOwnPresence);
    // The signal tells only of later changes; a presence that exists already is picked up here.
    watchOwnPresence();
}

void PresenceEndpoint::attach(Backend::Connection* connection)
{
    ++m_Attachment;
    ZU_CONNECT(connection, &Backend::Connection::presenceChanged, this, &PresenceEndpoint::apply);
    ZU_CONNECT(connection, &Backend::Connection::ownLocationChanged, this, &PresenceEndpoint::applyOwnLocation);
    ZU_CONNECT(connection, &Backend::Connection::avatarChanged, this, &PresenceEndpoint::applyAvatar);
    ZU_CONNECT(connection, &Backend::Connection::dropped, this, &PresenceEndpoint::forgetPresence);
}

void PresenceEndpoint::load(const Backend::SignInResult& result)
{
    applyAvatar(0, result.ownAvatar);
    applyOwnLocation(result.publishedLocation);
}

void PresenceEndpoint::forgetPresence()
{
    if (!m_Contacts)
        return;
    if (PresenceData* own = ownPresence())
        own->update(Backend::PresenceState::Offline, own->getStatusText(), own->getLocation(), own->getDate());
    // Contacts lose their status text together with their state, while the user's own text above
    // is kept.
    for (Contacts::IContact* contact : m_Contacts->getContacts()) {
        if (PresenceData* presence = contact->getPresence())
            presence->update(Backend::PresenceState::Unknown, QString(), presence->getLocation(), presence->getDate());
    }
}

PresenceData* PresenceEndpoint::ownPresence() const
{
    return m_Contacts ? m_Contacts->getOwnContact()->getPresence() : nullptr;
}

void PresenceEndpoint::watchOwnPresence()
{
    // Cut by handle before connecting again: if the address changes but the presence object stays,
    // a second set of connections would send each wish twice.
    for (const QMetaObject::Connection& connection : qAsConst(m_OwnWatch))
        disconnect(connection);
    m_OwnWatch.clear();
    PresenceData* own = ownPresence();
    if (!own)
        return;
    m_OwnWatch << connect(own, &PresenceData::publishRequested, this, &PresenceEndpoint::publish)
               << connect(own, &PresenceData::statusTextRequested, this,
                      [this](const QString& text) {
                          send(Backend::Request::PublishStatusText, {{QStringLiteral("text"), text}});
                      })
               << connect(own, &PresenceData::avatarRequested, this, [this](const QByteArray& image) {
                      send(Backend::Request::SetAvatar, {{QStringLiteral("image"), image}});
                  });
}

void PresenceEndpoint::publish(int state, bool automatic)
{
    send(Backend::Request::PublishPresence,
        {{QStringLiteral("state"), state}, {QStringLiteral("automatic"), automatic}});
}

void PresenceEndpoint::send(Backend::Request::Kind kind, const QVariantMap& payload)
{
    // Captures this, so both ways of running it below are bound to this object as context and it
    // is not called once the endpoint is destroyed.
    const auto onError = [this, kind](const Backend::RequestError& error) {
        ZU_LOG_WARNING << "Not published: " << Backend::Request::kindName(kind) << " " << int(error.code);
        emit publishFailed(error);
    };
    if (!m_Requests) {
        // Deferred to match RequestChannel, which also refuses from the event loop:
        // publishFailed() is then not emitted inside the call that asked to publish.
        QTimer::singleShot(0, this, [onError] { onError(Backend::RequestError(Backend::RequestError::Unavailable)); });
        return;
    }
    m_Requests->send(kind, payload, this, nullptr, onError);
}

void PresenceEndpoint::apply(int contactId, int state, const QString& statusText)
{
    Contacts::IContact* contact = m_Contacts ? m_Contacts->getContact(contactId) : nullptr;
    PresenceData* presence = contact ? contact->getPresence() : nullptr;
    // The report brings no location or date. Passing the same date back also leaves the clock
    // behind currentDate() running.
    if (presence)
        presence->update(state, statusText, presence->getLocation(), presence->getDate());
}

void PresenceEndpoint::applyOwnLocation(const QVariantMap& location)
{
    PresenceData* own = ownPresence();
    if (!own)
        return;
    const Utils::Location::Info info = Utils::Location::Info::fromVariantMap(location);
    // Stored before update(), so that a slot of presenceStateChanged() reading getLocationInfo()
    // finds the location that belongs to the new description.
    own->setLocation(info);
    own->update(own->getInternalPresence(), own->getStatusText(), info.description(), timeAt(location));
}

void PresenceEndpoint::applyAvatar(int contactId, const QByteArray& image)
{
    QByteArray picture = image;
    if (picture.size() > PresenceData::MaxServiceAvatarBytes) {
        ZU_LOG_WARNING << "A picture of " << picture.size() << " bytes from the service is not shown";
        // None, in its turn: a picture still being decoded does not come after it.
        picture.clear();
    }
    // The count when decoding begins. A picture begun at 1 is discarded if attach() has made it 2
    // by the time it is ready. The contact, too, is looked up only then, since it may have gone or
    // changed its presence object meanwhile.
    const int attachment = m_Attachment;
    PictureDecoder::decodeImage(picture, this, [this, contactId, attachment](const QImage& decoded) {
        if (attachment != m_Attachment)
            return;
        Contacts::IContact* contact = m_Contacts ? m_Contacts->getContact(contactId) : nullptr;
        if (PresenceData* presence = contact ? contact->getPresence() : nullptr)
            presence->updateAvatar(decoded);
    });
}

QDateTime PresenceEndpoint::timeAt(const QVariantMap& location)
{
    // The sign and both digit pairs are required: "+5:30" or a missing value does not match and
    // gives an invalid date.
    static const QRegularExpression offset(QStringLiteral("^([+-])(\\d{2}):(\\d{2})$"));
    const QRegularExpressionMatch match = offset.match(location.value(QStringLiteral("timeZone")).toString());
    if (!match.hasMatch())
        return QDateTime();
    // "+05:30" gives (5 * 60 + 30) * 60 = 19800 seconds, so 12:00 UTC reads 17:30 there. The sign
    // is applied below to the whole sum, so that the minutes of a negative offset count backwards
    // too.
    const int seconds = (match.captured(2).toInt() * 60 + match.captured(3).toInt()) * 60;
    const QDateTime there
        = QDateTime::currentDateTimeUtc().toOffsetFromUtc(match.captured(1) == QLatin1String("-") ? -seconds : seconds);
    // QML carries dates as JavaScript dates, which keep no offset: the reading of the clock there
    // travels as a local time.
    return QDateTime(there.date(), there.time());
}

} // namespace Presence
} // namespace Vorn
