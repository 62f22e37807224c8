/*
 * Keeps a list of open contact cards and an index by contact id. Both hold guarded pointers, so a
 * card deleted elsewhere reads as null and openCards() skips it.
 */
#include "Providers/contact_cards.h"

#include "libqml/components/contact_card.h"
#include "vorn/contacts/icontact.h"

namespace Providers {

ContactCards::ContactCards(QObject* parent)
    : QObject(parent)
{
}

ContactCards::~ContactCards()
{
    // Works on a copy with both containers emptied first, so a forget() call during close() finds
    // nothing to change under the loop.
    const QList<QML::ContactCard*> cards = openCards();
    m_Cards.clear();
    m_ByContact.clear();
    for (QML::ContactCard* card : cards) {
        QPointer<QML::ContactCard> guard(card);
        card->close();
        // The guard is null if closing already deleted the card, and deleting null does nothing.
        delete guard.data();
    }
}

QML::ContactCard* ContactCards::cardOf(int contactId) const
{
    return qobject_cast<QML::ContactCard*>(m_ByContact.value(contactId).data());
}

void ContactCards::track(QML::ContactCard* card)
{
    if (!card)
        return;
    if (!m_Cards.contains(card))
        m_Cards.append(card);
    const Vorn::Contacts::IContact* contact = card->contact();
    // Temporary contacts are not indexed, so cardOf() does not find their cards.
    if (contact && !contact->isTemporary())
        m_ByContact.insert(contact->getId(), card);
}

void ContactCards::forget(QObject* card)
{
    for (auto entry = m_ByContact.begin(); entry != m_ByContact.end(); ++entry) {
        if (entry.value() == card || entry.value().isNull()) {
            m_ByContact.erase(entry);
            break;
        }
    }
    m_Cards.erase(std::remove_if(m_Cards.begin(), m_Cards.end(),
                      [card](const QPointer<QObject>& held) { return held.isNull() || held == card; }),
        m_Cards.end());
}

QList<QML::ContactCard*> ContactCards::openCards() const
{
    QList<QML::ContactCard*> cards;
    for (const QPointer<QObject>& held : m_Cards)
        if (auto* card = qobject_cast<QML::ContactCard*>(held.data()))
            cards.append(card);
    return cards;
}

} // namespace Providers
