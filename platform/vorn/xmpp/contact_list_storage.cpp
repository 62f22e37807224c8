/*
 * Carries the account's group order and favourites to and from the server as one element inside a
 * private-storage query. A load fetches that element and fills both account fields from it; a save
 * writes the element whole, so the stored list is replaced and not merged. Saving before a load
 * has finished would therefore store only what the account holds at that moment. Both directions
 * report through a callback, also when the request could not be sent.
 */
#include "vorn/xmpp/contact_list_storage.h"

#include "vorn/xmpp/account.h"
#include "vorn/xmpp/element_iq.h"
#include "vorn/xmpp/iq_requests.h"

#include <QXmlStreamWriter>

namespace Vorn {
namespace Xmpp {

namespace {

const QString PrivateNs = QStringLiteral("jabber:iq:private");
const QString ListElement = QStringLiteral("contact-list");
const QString GroupElement = QStringLiteral("group");
const QString FavouriteElement = QStringLiteral("favourite");

} // namespace

const char* const ContactListStorage::Namespace = "urn:zarn:contact-list:0";

ContactListStorage::ContactListStorage(IqRequests& iqs)
    : m_Iqs(iqs)
{
}

void ContactListStorage::load(Account& account, const std::function<void()>& done)
{
    ElementIq get(QXmppIq::Get, QString(), QStringLiteral("query"), PrivateNs, [](QXmlStreamWriter* writer) {
        writer->writeStartElement(ListElement);
        writer->writeDefaultNamespace(QLatin1String(Namespace));
        writer->writeEndElement();
    });
    // The answer handler keeps a reference to the account, so the account must still exist when
    // the answer comes. An error answer skips read() but still ends in done().
    const bool sent = m_Iqs.send(get, [&account, done](const QDomElement& answer) {
        if (IqRequests::isResult(answer))
            read(answer, account);
        done();
    });
    // Nothing was sent, so done() runs here, before load() returns; callers must be ready for both
    // timings.
    if (!sent)
        done();
}

bool ContactListStorage::read(const QDomElement& answer, Account& account)
{
    // A missing query gives a null element, whose child is null too, so the one check below covers
    // both levels.
    const QDomElement list = answer.firstChildElement(QStringLiteral("query")).firstChildElement(ListElement);
    if (list.isNull() || list.namespaceURI() != QLatin1String(Namespace))
        return false;
    QStringList groups;
    QSet<QString> favourites;
    for (QDomElement group = list.firstChildElement(GroupElement); !group.isNull();
         group = group.nextSiblingElement(GroupElement)) {
        const QString name = group.attribute(QStringLiteral("name"));
        // The name is tested trimmed but kept as written. A repeated name keeps its first place:
        // Work, Home, Work gives Work, Home.
        if (!name.trimmed().isEmpty() && !groups.contains(name))
            groups.append(name);
    }
    for (QDomElement favourite = list.firstChildElement(FavouriteElement); !favourite.isNull();
         favourite = favourite.nextSiblingElement(FavouriteElement)) {
        const QString jid = bareJidKey(favourite.attribute(QStringLiteral("jid")));
        if (!jid.isEmpty())
            favourites.insert(jid);
    }
    // Both fields are assigned only after the whole element is read, so an answer refused above
    // changes neither.
    account.groupOrder = groups;
    account.favourites = favourites;
    return true;
}

void ContactListStorage::save(const Account& account, const std::function<void(bool ok)>& done)
{
    const QStringList groups = account.groupOrder;
    QStringList favourites(account.favourites.cbegin(), account.favourites.cend());
    // A QSet has no fixed order; sorting makes equal favourites give equal XML.
    favourites.sort();
    // The writer captures copies of both lists, so it does not depend on the account once the
    // request is built.
    ElementIq set(
        QXmppIq::Set, QString(), QStringLiteral("query"), PrivateNs, [groups, favourites](QXmlStreamWriter* writer) {
            writer->writeStartElement(ListElement);
            writer->writeDefaultNamespace(QLatin1String(Namespace));
            for (const QString& group : groups) {
                writer->writeStartElement(GroupElement);
                writer->writeAttribute(QStringLiteral("name"), group);
                writer->writeEndElement();
            }
            for (const QString& jid : favourites) {
                writer->writeStartElement(FavouriteElement);
                writer->writeAttribute(QStringLiteral("jid"), jid);
                writer->writeEndElement();
            }
            writer->writeEndElement();
        });
    const bool sent = m_Iqs.send(set, [done](const QDomElement& answer) { done(IqRequests::isResult(answer)); });
    if (!sent)
        done(false);
}

} // namespace Xmpp
} // namespace Vorn
