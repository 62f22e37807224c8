/*
 * Passes the search text to the chat rooms filter and answers for the user's own room from the
 * current session. The invitation commands share one helper, created on first use.
 */
#include "libqml/components/panes/rooms_pane.h"

#include "Utils/rooms/my_room_helper.h"
#include "vorn/configuration/config.h"
#include "vorn/contacts/contacts.h"
#include "vorn/contacts/icontact.h"
#include "vorn/models/chat_rooms_filter.h"
#include "vorn/sessions/session_manager_base.h"

namespace QML {
namespace Panes {

RoomsPane::RoomsPane(QSortFilterProxyModel* chatRoomsFilter, QObject* parent)
    : QObject(parent)
    , m_ChatRoomsFilter(chatRoomsFilter)
{
}

void RoomsPane::setSearchText(const QString& text)
{
    // The text is matched literally, so characters such as "." or "*" have no pattern meaning.
    if (m_ChatRoomsFilter)
        m_ChatRoomsFilter->setFilterFixedString(text);
}

void RoomsPane::clearAndFetchRooms()
{
    // Text filtering works with any sort and filter proxy, but fetching needs the ChatRoomsFilter
    // type; another model or null is left alone.
    if (auto* filter = qobject_cast<Vorn::Models::ChatRoomsFilter*>(m_ChatRoomsFilter.data()))
        filter->clearAndFetchRooms();
}

void RoomsPane::setSession(Vorn::Sessions::SessionManagerBase* session)
{
    m_Session = session;
}

bool RoomsPane::hasMyRoom() const
{
    return m_Session && m_Session->myroomController();
}

void RoomsPane::setMyRoomReady()
{
    m_MyRoomReady = true;
    emit myRoomReadyChanged();
}

QString RoomsPane::myRoomToolTip() const
{
    // Without a session the manager and the configuration are both null, and the text is still
    // asked for, with a null contact.
    const Vorn::Contacts::Contacts* manager = m_Session ? m_Session->contactsManager().data() : nullptr;
    const Vorn::Configuration::Config* config = m_Session ? m_Session->getConfig() : nullptr;
    using Vorn::Configuration::Id;
    return Utils::MyRoomHelper::myRoomInfoText(manager ? manager->getContact(0) : nullptr,
        Vorn::Configuration::flag(config, Id::ProjectRooms),
        Vorn::Configuration::flag(config, Id::RoomsUseConferenceBridge), false);
}

Utils::MyRoomHelper* RoomsPane::myRoomHelper()
{
    // The helper is given the session held at its first use and is then reused, so setSession()
    // has to come before that.
    if (!m_MyRoomHelper)
        m_MyRoomHelper = new Utils::MyRoomHelper(m_Session, this);
    return m_MyRoomHelper;
}

void RoomsPane::copyInvitation()
{
    myRoomHelper()->copyInvitation();
}

void RoomsPane::sendInvitation()
{
    myRoomHelper()->sendInvitation();
}

} // namespace Panes
} // namespace QML
