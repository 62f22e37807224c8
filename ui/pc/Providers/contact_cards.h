#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

namespace QML {
class ContactCard;
}

namespace Providers {

// The contact cards the provider factory opened: every one of them, and one per stored contact
// to raise instead of opening a second. The cards have no Qt parent; what is still open when this
// goes is closed and deleted with it.
class ContactCards : public QObject
{
    Q_OBJECT
public:
    explicit ContactCards(QObject* parent = nullptr);
    ~ContactCards() override;

    // The open card filed under that contact id, or null.
    QML::ContactCard* cardOf(int contactId) const;
    // Tracks the card, filed under its contact's id when that is a stored contact (replacing an
    // earlier entry); a card of a new contact is tracked only.
    void track(QML::ContactCard* card);
    // The card is gone: forgets it (the first entry holding it, and the card itself).
    void forget(QObject* card);
    // The cards still open, in the order they were opened.
    QList<QML::ContactCard*> openCards() const;

private:
    // Held as QObjects: a card that is being destroyed is no ContactCard any more when it says so.
    QList<QPointer<QObject>> m_Cards;
    QHash<int, QPointer<QObject>> m_ByContact;
};

} // namespace Providers
