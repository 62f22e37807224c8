#pragma once

#include <QObject>
#include <QPointer>

namespace Providers {
class Factory;
}

namespace QML {

class ContactMouseOver;

// The card the lists show beside the cursor for a contact or a history entry: one top-level view
// without parent, made hidden at construction and deleted with this object.
class HoverCard : public QObject
{
    Q_OBJECT

public:
    HoverCard(Providers::Factory* factory, QObject* parent);
    ~HoverCard() override;

    // Null once gone.
    ContactMouseOver* card() const;
    // The card of that contact, or of the contact of that timeline entry, beside the cursor on its
    // screen; extended while Ctrl is held.
    void show(const QVariant& contact);
    void hide();

private:
    QPointer<ContactMouseOver> m_Card;
};

} // namespace QML
