/*
 * Keeps a contact's data in one property map and works out its names, address, numbers and actions
 * from it. Property writes end in setProperties(), which compares the derived values before and
 * after and emits the matching signals. The presence object comes and goes with the address.
 * Presence, the temporary and favourite flags and the line state shape what getActions() offers,
 * and actionsChanged tells listeners to ask again.
 */
#include "vorn/contacts/icontact.h"

#include "vorn/backend/request.h"

#include "vorn/actions/action.h"
#include "vorn/backend/contacts/contact_record.h"
#include "vorn/backend/contacts/properties.h"

namespace Vorn {
namespace Contacts {

IContact::IContact(int id, QObject* parent)
    : Actions::Source(parent)
    , m_Id(id)
{
}

QString IContact::getName() const
{
    return m_Properties.value(Properties::DisplayName).toString();
}

QString IContact::getUiName() const
{
    // Trimming makes a display name of blanks count as none, so the next choice is tried.
    const QString name = getName().trimmed();
    if (!name.isEmpty())
        return name;
    // With just the last name "Berg" the pattern gives " Berg", trimmed to "Berg"; with neither
    // name it gives one blank, trimmed to nothing.
    const QString fullName = QStringLiteral("%1 %2")
                                 .arg(m_Properties.value(Properties::FirstName).toString(),
                                     m_Properties.value(Properties::LastName).toString())
                                 .trimmed();
    if (!fullName.isEmpty())
        return fullName;
    if (!getJid().isEmpty())
        return getJid();
    return getCallableNumber();
}

QString IContact::getJid() const
{
    return m_Properties.value(Properties::ImAddress).toString();
}

void IContact::setJid(const QString& jid)
{
    setPropertyValue(Properties::ImAddress, jid);
}

void IContact::setPropertyValue(int key, const QVariant& value)
{
    // The change is made on a copy because setProperties() compares the new map with the old;
    // edited in place, the two would be equal and no signal would go out.
    QMap<int, QVariant> properties = m_Properties;
    if (value.isNull() || (value.canConvert<QString>() && value.toString().isEmpty()))
        properties.remove(key);
    else
        properties.insert(key, value);
    setProperties(properties);
}

void IContact::setProperties(const QMap<int, QVariant>& properties)
{
    if (properties == m_Properties)
        return;
    // Both values are derived from the map, so they must be read before it is replaced.
    const QString oldName = getUiName();
    const QString oldJid = getJid();
    m_Properties = properties;
    if (getJid() != oldJid) {
        // The presence property is notified by jidChanged, so the object has to match the new
        // address before the signal goes out.
        updatePresenceObject();
        emit jidChanged();
    }
    // The shown name can fall back to the address or a number. For a contact with nothing but a
    // telephone number, changing that number is therefore a name change too.
    if (getUiName() != oldName)
        emit nameChanged();
    emit propertiesChanged();
    emit actionsChanged();
}

void IContact::applyProperties(const QMap<int, QVariant>& properties, const QString& displayName, bool keepExisting)
{
    QMap<int, QVariant> merged = m_Properties;
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        // With keepExisting even an empty incoming value leaves a held one alone.
        if (keepExisting && merged.contains(it.key()))
            continue;
        if (it.value().isNull() || it.value().toString().isEmpty())
            merged.remove(it.key());
        else
            merged.insert(it.key(), it.value());
    }
    if (!displayName.isEmpty())
        merged.insert(Properties::DisplayName, displayName);
    // Merging first and storing once means one round of signals however many properties changed.
    setProperties(merged);
}

QVariantMap IContact::propertiesByName() const
{
    return propertiesToVariantMap(m_Properties);
}

QString IContact::getCallableNumber() const
{
    const int key = callableNumberKey();
    return key ? m_Properties.value(key).toString() : QString();
}

int IContact::callableNumberKey() const
{
    // The order of phoneKeys() decides which number counts as the first; keys with empty text are
    // passed over.
    for (int key : Properties::phoneKeys()) {
        if (!m_Properties.value(key).toString().isEmpty())
            return key;
    }
    return 0;
}

void IContact::setTemporary(bool temporary)
{
    if (temporary == m_Temporary)
        return;
    m_Temporary = temporary;
    emit temporaryChanged();
    emit actionsChanged();
}

void IContact::setFoundBySearch(const QString& term)
{
    // The term is stored before the flag so that a listener to searchResultChanged can already
    // read it.
    m_SearchTerm = term;
    setSearchResult(true);
}

void IContact::setSearchResult(bool searchResult)
{
    // The term goes even when the flag was already false, so no term outlives the search result it
    // belongs to.
    if (!searchResult)
        m_SearchTerm.clear();
    if (searchResult == m_SearchResult)
        return;
    m_SearchResult = searchResult;
    emit searchResultChanged();
}

void IContact::setListState(bool favourite, bool executive, const QSet<int>& groupIds)
{
    if (favourite == m_Favourite && executive == m_Executive && groupIds == m_GroupIds)
        return;
    const bool favouriteChanged = favourite != m_Favourite;
    m_Favourite = favourite;
    m_Executive = executive;
    m_GroupIds = groupIds;
    // All three values are in place before the signal, so a listener sees one consistent state. Of
    // the three, getActions() reads just the favourite flag, hence the separate test below.
    emit listStateChanged();
    if (favouriteChanged)
        emit actionsChanged();
}

void IContact::setBlfState(BlfState state, bool pickupAllowed)
{
    // Taken before the fields change, to tell whether the answer actions come or go. Going from
    // BlfAvailable to BlfIncomingCall with pick-up allowed emits both signals; withdrawing pick-up
    // while the line rings emits actionsChanged alone.
    const bool wasAnswerable = m_BusyLamp && m_PickupAllowed && m_BlfState == BlfIncomingCall;
    m_BusyLamp = true;
    m_PickupAllowed = pickupAllowed;
    const bool changed = state != m_BlfState;
    m_BlfState = state;
    if (changed)
        emit blfStateChanged(state);
    if (wasAnswerable != (m_PickupAllowed && m_BlfState == BlfIncomingCall))
        emit actionsChanged();
}

QList<Actions::ActionData> IContact::getActions() const
{
    using Actions::Action;
    using Actions::ActionData;
    QList<ActionData> actions;
    const bool hasJid = !getJid().isEmpty();
    const bool hasNumber = !getCallableNumber().isEmpty();
    // With several numbers the number actions go one way per number.
    std::vector<Actions::ActionData> perNumber[3];
    // The position ties each action to its list in perNumber: 0 is Call, 1 is CallFromPhone, 2 is
    // CopyPhoneNumber.
    const int numberActions[3]
        = {Actions::Action::Call, Actions::Action::CallFromPhone, Actions::Action::CopyPhoneNumber};
    QList<int> numbers;
    for (int key : Properties::phoneKeys()) {
        if (!getPropertyValue(key).toString().isEmpty())
            numbers << key;
    }
    // The size test sits in the loop condition, so with one number or none the lists stay empty.
    // With two numbers each of the three lists gets two entries.
    for (int i = 0; numbers.size() > 1 && i < 3; ++i) {
        for (int key : numbers)
            perNumber[i].emplace_back(numberActions[i], key);
    }
    if (m_BusyLamp && m_PickupAllowed && m_BlfState == BlfIncomingCall) {
        actions.append(ActionData(Action::AnswerCall));
        actions.append(ActionData(Action::AnswerCallFromPhone));
    }
    if (hasJid)
        actions.append(ActionData(Action::Chat));
    if (hasJid || hasNumber) {
        actions.append(ActionData(Action::Call, 0, perNumber[0]));
        actions.append(ActionData(Action::CallFromPhone, 0, perNumber[1]));
        actions.append(ActionData(Action::VideoCall));
    }
    if (hasJid)
        actions.append(ActionData(Action::ShareDesktop));
    if (!getPropertyValue(Properties::Email).toString().isEmpty())
        actions.append(ActionData(Action::Email));
    if (hasNumber)
        actions.append(ActionData(Action::CopyPhoneNumber, callableNumberKey(), perNumber[2]));
    actions.append(ActionData(Action::ViewProfile));
    // A colleague's line is no entry of the user's list: nothing to add, edit or delete.
    if (m_BusyLamp)
        return actions;
    if (m_Temporary) {
        actions.append(ActionData(Action::AddContact));
        return actions;
    }
    actions.append(ActionData(Action::EditProfile));
    // The own contact (id 0) is no entry of the list: it is neither favoured, subscribed nor deleted.
    if (m_Id == 0)
        return actions;
    actions.append(ActionData(m_Favourite ? Action::RemoveFromFavorites : Action::SetAsFavorite));
    if (hasJid)
        actions.append(ActionData(isSubscribed() ? Action::Unsubscribe : Action::Subscribe));
    actions.append(ActionData(Action::DeleteContact));
    return actions;
}

bool IContact::isSubscribed() const
{
    return m_Presence && m_Presence->getInternalPresence() != Presence::PresenceData::Unknown;
}

void IContact::updatePresenceObject()
{
    if (getJid().isEmpty()) {
        // The QPointer turns null by itself when the object is deleted, so getPresence() then
        // gives null. Deleting a null pointer does nothing.
        delete m_Presence;
    } else if (!m_Presence) {
        // Made once and kept while there is an address; replacing one address by another reuses
        // it, which also avoids a second connection.
        m_Presence = new Presence::PresenceData(this);
        // Subscribe and Unsubscribe follow whether the presence is known.
        connect(m_Presence, &Presence::PresenceData::presenceStateChanged, this, [this] {
            // m_Subscribed holds the last answer, so a change from one known state to another
            // emits nothing; a change between known and unknown does.
            if (isSubscribed() == m_Subscribed)
                return;
            m_Subscribed = isSubscribed();
            emit actionsChanged();
        });
    }
    // Sets the starting point that the next presence change is compared with.
    m_Subscribed = isSubscribed();
}

void IContact::acceptPresenceRequest()
{
    emit presenceRequestAnswered(Vorn::Backend::Request::AcceptPresenceRequest);
}

void IContact::declinePresenceRequest()
{
    emit presenceRequestAnswered(Vorn::Backend::Request::DenyPresenceRequest);
}

void IContact::blockPresenceRequest()
{
    emit presenceRequestAnswered(Vorn::Backend::Request::BlockPresenceRequest);
}

} // namespace Contacts
} // namespace Vorn
