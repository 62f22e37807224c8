#pragma once

#include "vorn/actions/source.h"
#include "vorn/backend/contacts/contact_record.h"
#include "vorn/presence/presence_data.h"

#include <QMap>
#include <QPointer>
#include <QSet>
#include <QVariant>

namespace Vorn {
namespace Contacts {

// A contact: its properties (Properties::Key), its presence and where it sits in the user's list.
//
// A contact is stored (in the user's list, owned by the contacts manager) or temporary (a new
// contact, a dialled number, an unknown caller: owned by whoever asked for it). It is an action
// source: it offers the actions its data allows (getActions()).
class IContact : public Vorn::Actions::Source
{
    Q_OBJECT
    Q_PROPERTY(int id READ getId CONSTANT)
    Q_PROPERTY(QString name READ getName NOTIFY nameChanged)
    Q_PROPERTY(QString uiName READ getUiName NOTIFY nameChanged)
    Q_PROPERTY(QString jid READ getJid NOTIFY jidChanged)
    Q_PROPERTY(Vorn::Presence::PresenceData* presence READ getPresence NOTIFY jidChanged)
    Q_PROPERTY(bool isTemporary READ isTemporary NOTIFY temporaryChanged)
    Q_PROPERTY(bool isFavourite READ isFavourite NOTIFY listStateChanged)
    Q_PROPERTY(bool isExecutive READ isExecutive NOTIFY listStateChanged)
    Q_PROPERTY(bool isSearchResult READ isSearchResult NOTIFY searchResultChanged)
    // The properties for QML: the key in decimal to the value.
    Q_PROPERTY(QVariantMap properties READ propertiesByName NOTIFY propertiesChanged)
    Q_PROPERTY(int blfState READ getBlfState NOTIFY blfStateChanged)

public:
    // The source type of contacts (see Actions::Source).
    static const int kSourceType = 1;

    // The state of a monitored colleague's line (a busy-lamp contact); BlfNone for other contacts.
    enum BlfState {
        BlfNone = 0,
        BlfOffline = 1,
        BlfAvailable = 2,
        BlfIncomingCall = 3, // the line rings: the one state whose call the user may pick up
        BlfOutgoingCall = 4,
        BlfBusyInCall = 5,
    };
    Q_ENUM(BlfState)

    explicit IContact(int id, QObject* parent = nullptr);

    int getId() const { return m_Id; }
    // The display name as the list keeps it (empty when it has none).
    QString getName() const;
    // The name to show: the display name, else first and last name, else the IM address, else
    // the first telephone number.
    QString getUiName() const;
    QString getJid() const;
    void setJid(const QString& jid);

    QVariant getPropertyValue(int key) const { return m_Properties.value(key); }
    const QMap<int, QVariant>& getProperties() const { return m_Properties; }
    // An empty or null value removes the key.
    void setPropertyValue(int key, const QVariant& value);
    // Replaces every property.
    void setProperties(const QMap<int, QVariant>& properties);
    // Sets each property of the map (an empty value removes it); keepExisting leaves the values the
    // contact already has. A non-empty displayName then replaces the display name.
    void applyProperties(const QMap<int, QVariant>& properties, const QString& displayName, bool keepExisting);
    QVariantMap propertiesByName() const;
    // The property as text; empty when it has none.
    Q_INVOKABLE QString propertyText(int key) const { return m_Properties.value(key).toString(); }
    // The first telephone number it has (see Properties::phoneKeys()), and its key (0 for none).
    QString getCallableNumber() const;
    int callableNumberKey() const;

    bool isTemporary() const { return m_Temporary; }
    void setTemporary(bool temporary);
    // A directory or search result: a temporary contact that stands for someone outside the list,
    // and the term that found it (empty when it came otherwise).
    bool isSearchResult() const { return m_SearchResult; }
    QString searchTerm() const { return m_SearchTerm; }
    void setSearchResult(bool searchResult);
    void setFoundBySearch(const QString& term);

    // Null while the contact has no IM address: presence comes with one.
    Vorn::Presence::PresenceData* getPresence() const { return m_Presence; }
    bool isOnline() const { return m_Presence && m_Presence->isOnline(); }
    // Whether the user hears its presence: it has one and the state is known.
    bool isSubscribed() const;

    // Its place in the user's list, kept by the contacts manager.
    bool isFavourite() const { return m_Favourite; }
    bool isExecutive() const { return m_Executive; }
    // For an executive: how calls that ring in for it are shown.
    ExecutiveModes executiveModes() const { return m_ExecutiveModes; }
    void setExecutiveModes(const ExecutiveModes& modes) { m_ExecutiveModes = modes; }
    const QSet<int>& getGroupIds() const { return m_GroupIds; }
    bool isInGroup(int groupId) const { return m_GroupIds.contains(groupId); }
    void setListState(bool favourite, bool executive, const QSet<int>& groupIds);

    // A busy-lamp contact stands for a monitored colleague's line; it is in no list of the user's.
    bool isBusyLampContact() const { return m_BusyLamp; }
    BlfState getBlfState() const { return m_BlfState; }
    // Marks the contact as a busy-lamp contact; pickupAllowed offers the answer actions while it rings.
    void setBlfState(BlfState state, bool pickupAllowed);

    // A busy-lamp contact offers Answer Call and Answer Call from Phone first while its line rings
    // and pick-up is allowed, then the actions below up to the profile. Others:
    // Chat and Share Desktop with an IM address; the call actions with a number or an IM address;
    // Email with an address; Copy Phone Number (of the callable number's key) with a number; the
    // profile always; Add Contact for a temporary contact; for a stored one Edit Profile and, unless it
    // is the own contact, the favourite action that applies, Subscribe or Unsubscribe (with an IM
    // address, by isSubscribed()) and Delete Contact. With more than one number, Call, Call from Phone
    // and Copy Phone Number have one sub-action per number (its property key), in the order of
    // Properties::phoneKeys().
    QList<Vorn::Actions::ActionData> getActions() const override;
    int getSourceType() const override { return kSourceType; }

    // The answers to the presence request of a contact that asks to see the user's presence (see
    // PresenceRequests); they only ask, through presenceRequestAnswered.
    Q_INVOKABLE void acceptPresenceRequest();
    Q_INVOKABLE void declinePresenceRequest();
    Q_INVOKABLE void blockPresenceRequest();

signals:
    void nameChanged();
    void jidChanged();
    void temporaryChanged();
    void searchResultChanged();
    void propertiesChanged();
    void listStateChanged();
    // The contact was just added to the user's list.
    void contactAdded();
    void blfStateChanged(Vorn::Contacts::IContact::BlfState state);
    // kind: the Backend::Request::Kind of the answer.
    void presenceRequestAnswered(int kind);

private:
    void updatePresenceObject();

    int m_Id;
    QMap<int, QVariant> m_Properties;
    bool m_Temporary = false;
    bool m_SearchResult = false;
    QString m_SearchTerm;
    bool m_Favourite = false;
    bool m_Executive = false;
    ExecutiveModes m_ExecutiveModes;
    QSet<int> m_GroupIds;
    QPointer<Vorn::Presence::PresenceData> m_Presence;
    bool m_Subscribed = false;
    bool m_BusyLamp = false;
    bool m_PickupAllowed = false;
    BlfState m_BlfState = BlfNone;
};

} // namespace Contacts
} // namespace Vorn
