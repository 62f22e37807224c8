#include "vorn/xmpp/location_domain.h"

#include "vorn/backend/utils/location_info.h"
#include "vorn/xmpp/account.h"
#include "vorn/xmpp/contact_records.h"
#include "vorn/xmpp/domain_host.h"
#include "vorn/xmpp/element_iq.h"
#include "vorn/xmpp/iq_requests.h"
#include "vorn/xmpp/service_discovery.h"
#include "zu/core/logging/logging.h"

#include <QXmlStreamWriter>
#include <QXmppClient.h>
#include <QXmppClientExtension.h>
#include <QXmppRosterManager.h>
#include <QXmppUtils.h>

namespace Vorn {
namespace Xmpp {

using Backend::Request;
using Backend::RequestError;

const char* const LocationDomain::Node = "http://jabber.org/protocol/geoloc";

namespace {

const QString PubSubNs = QStringLiteral("http://jabber.org/protocol/pubsub");
const QString EventNs = QStringLiteral("http://jabber.org/protocol/pubsub#event");
const QString ItemId = QStringLiteral("current");

// The location's members and the user-location elements that carry them. The IP address has none.
const QList<QPair<QString, QString>>& fields()
{
    static const QList<QPair<QString, QString>> pairs {{QStringLiteral("timeZone"), QStringLiteral("tzo")},
        {QStringLiteral("manualLocation"), QStringLiteral("text")},
        {QStringLiteral("city"), QStringLiteral("locality")}, {QStringLiteral("state"), QStringLiteral("region")},
        {QStringLiteral("country"), QStringLiteral("country")}};
    return pairs;
}

QDomElement child(const QDomElement& parent, const QString& name, const QString& xmlns)
{
    for (QDomElement element = parent.firstChildElement(name); !element.isNull();
         element = element.nextSiblingElement(name)) {
        if (element.namespaceURI() == xmlns)
            return element;
    }
    return QDomElement();
}

// The place of a location map, without what is not published.
QVariantMap place(const QVariantMap& location)
{
    QVariantMap kept;
    for (const auto& field : fields()) {
        const QString value = location.value(field.first).toString().trimmed();
        if (!value.isEmpty())
            kept.insert(field.first, value);
    }
    return kept;
}

QVariantMap placeOf(const QDomElement& geoloc)
{
    QVariantMap location;
    for (const auto& field : fields()) {
        const QString value = geoloc.firstChildElement(field.second).text().trimmed();
        if (!value.isEmpty())
            location.insert(field.first, value);
    }
    return location;
}

// The <geoloc/> of an <items/> of the node; null for none (an empty location).
QDomElement geolocOf(const QDomElement& items)
{
    return child(
        items.firstChildElement(QStringLiteral("item")), QStringLiteral("geoloc"), QLatin1String(LocationDomain::Node));
}

// Asks the server for the events of locations: the client's capabilities list this feature.
class LocationEvents : public QXmppClientExtension
{
public:
    QStringList discoveryFeatures() const override
    {
        return {QLatin1String(LocationDomain::Node) + QStringLiteral("+notify")};
    }
    bool handleStanza(const QDomElement&) override { return false; }
};

} // namespace

LocationDomain::LocationDomain(DomainHost& connection)
    : Domain(connection)
    , m_Events(client(), [this](const QDomElement& stanza) { return onEvent(stanza); })
{
    client().addExtension(new LocationEvents);
}

LocationDomain::~LocationDomain() = default;

QList<Request::Kind> LocationDomain::kinds() const
{
    return {Request::PublishLocation};
}

void LocationDomain::handle(int id, Request::Kind kind, const QVariantMap& payload, const QString&)
{
    if (kind != Request::PublishLocation)
        return connection().refuse(id, RequestError(RequestError::Refused));
    publish(id, payload.value(QStringLiteral("location")).toMap());
}

void LocationDomain::onFeaturesDiscovered()
{
    m_Offered = connection().discovery().accountIs(QStringLiteral("pubsub"), QStringLiteral("pep"));
    if (!m_Offered)
        return;
    // The location last published, by whichever of the user's clients.
    ElementIq get(QXmppIq::Get, QString(), QStringLiteral("pubsub"), PubSubNs, [](QXmlStreamWriter* w) {
        w->writeStartElement(QStringLiteral("items"));
        w->writeAttribute(QStringLiteral("node"), QLatin1String(Node));
        w->writeAttribute(QStringLiteral("max_items"), QStringLiteral("1"));
        w->writeEndElement();
    });
    connection().iqRequests().send(get, [this](const QDomElement& answer) {
        // Nothing published yet is an error (item-not-found): no location.
        if (!IqRequests::isResult(answer))
            return;
        const QDomElement items
            = child(answer.firstChildElement(QStringLiteral("pubsub")), QStringLiteral("items"), PubSubNs);
        const QVariantMap published = placeOf(geolocOf(items));
        if (published == m_Published)
            return;
        m_Published = published;
        if (m_SignedIn)
            emit connection().ownLocationChanged(published);
    });
}

void LocationDomain::fillSignIn(Backend::SignInResult& result)
{
    result.publishedLocation = m_Published;
    result.own.location = Utils::Location::Info::fromVariantMap(m_Published).description();
}

void LocationDomain::publish(int id, const QVariantMap& location)
{
    if (!m_Offered)
        return connection().refuse(id, RequestError(RequestError::Refused, QStringLiteral("no personal eventing")));
    const QVariantMap published = place(location);
    ElementIq set(QXmppIq::Set, QString(), QStringLiteral("pubsub"), PubSubNs, [published](QXmlStreamWriter* w) {
        w->writeStartElement(QStringLiteral("publish"));
        w->writeAttribute(QStringLiteral("node"), QLatin1String(Node));
        w->writeStartElement(QStringLiteral("item"));
        w->writeAttribute(QStringLiteral("id"), ItemId);
        w->writeStartElement(QStringLiteral("geoloc"));
        w->writeDefaultNamespace(QLatin1String(Node));
        for (const auto& field : fields()) {
            if (published.contains(field.first))
                w->writeTextElement(field.second, published.value(field.first).toString());
        }
        w->writeEndElement();
        w->writeEndElement();
        w->writeEndElement();
    });
    const bool sent = connection().iqRequests().send(set, [this, id, published](const QDomElement& answer) {
        if (!IqRequests::isResult(answer))
            return connection().refuse(id, IqRequests::refusal(answer, QStringLiteral("location not published")));
        m_Published = published;
        emit connection().ownLocationChanged(published);
        connection().answer(id, published);
    });
    if (!sent)
        connection().refuse(id, RequestError(RequestError::Unavailable));
}

bool LocationDomain::onEvent(const QDomElement& stanza)
{
    if (stanza.tagName() != QLatin1String("message"))
        return false;
    const QDomElement items = child(child(stanza, QStringLiteral("event"), EventNs), QStringLiteral("items"), EventNs);
    if (items.isNull() || items.attribute(QStringLiteral("node")) != QLatin1String(Node))
        return false;
    // Personal eventing speaks for an account: its bare JID.
    const QString from = stanza.attribute(QStringLiteral("from")).trimmed();
    const QString bare = bareJidKey(from);
    if (!m_SignedIn || from.contains(QLatin1Char('/')) || bare.isEmpty())
        return true;
    const QVariantMap location = placeOf(geolocOf(items));
    if (bare == connection().bareJid()) {
        if (location != m_Published) {
            m_Published = location;
            emit connection().ownLocationChanged(location);
        }
        return true;
    }
    auto* roster = client().findExtension<QXmppRosterManager>();
    if (!roster || roster->getRosterEntry(bare).bareJid().isEmpty()) {
        ZU_LOG_INFO << "Dropped a location event from someone not in the roster";
        return true;
    }
    Account::Place& kept = account().locations[bare];
    kept.description = Utils::Location::Info::fromVariantMap(location).description();
    kept.date = QDateTime::currentDateTime();
    emit connection().contactUpdated(ContactRecords::of(*roster, account(), bare));
    return true;
}

} // namespace Xmpp
} // namespace Vorn
