/*
 * Maps a platform action id to the translated words shown for it. getActionText() is a single
 * switch: ids whose wording depends on state ask isActionActive() first and some then look at
 * addMode, while the others have one fixed text. Both functions are static and keep no state, so a
 * caller has to ask again when the action's state may have changed.
 */
#include "Utils/actions_helper.h"

#include "vorn/actions/action.h"
#include "vorn/actions/provider.h"

namespace Utils {

using Vorn::Actions::Action;

QString ActionsHelper::getActionText(int id, Vorn::Actions::Provider* provider, bool addMode)
{
    switch (id) {
    case Action::AnswerCall:
        return tr("Answer Call");
    case Action::AnswerCallFromPhone:
        return tr("Answer Call from Phone");
    case Action::Chat:
        // The active state outranks addMode: an active chat gives "End Chat" with either value.
        // While it is inactive, addMode true gives "Add Chat" and false gives "Chat".
        return isActionActive(id, provider) ? tr("End Chat") : addMode ? tr("Add Chat") : tr("Chat");
    case Action::Call:
        return isActionActive(id, provider) ? tr("Hang Up") : addMode ? tr("Add Call") : tr("Call");
    case Action::CallFromPhone:
        // Neither this id nor ShareDesktop has an add-mode text, so addMode makes no difference to
        // them.
        return isActionActive(id, provider) ? tr("Hang Up") : tr("Call from Phone");
    case Action::VideoCall:
        return isActionActive(id, provider) ? tr("Remove Video") : addMode ? tr("Add Video") : tr("Video Call");
    case Action::ShareDesktop:
        return isActionActive(id, provider) ? tr("End Share") : tr("Share Desktop");
    case Action::JoinRoom:
        return tr("Join Room");
    case Action::JoinHangout:
        return tr("Join Hangout");
    case Action::Email:
        return tr("Email");
    case Action::CopyPhoneNumber:
        return tr("Copy Phone Number");
    case Action::SetAsFavorite:
        return tr("Set as Favorite");
    case Action::RemoveFromFavorites:
        return tr("Remove from Favorites");
    case Action::ViewProfile:
        return tr("View Profile");
    case Action::EditProfile:
        return tr("Edit Profile");
    case Action::AddContact:
        return tr("Add Contact");
    case Action::Subscribe:
        return tr("Subscribe");
    case Action::Unsubscribe:
        return tr("Unsubscribe");
    case Action::DeleteContact:
        return tr("Delete Contact");
    case Action::EndAllCalls:
        return tr("End All Calls");
    case Action::EndAllChats:
        return tr("End All Chats");
    case Action::Conference:
        return tr("Conference");
    case Action::Transfer:
        return tr("Transfer");
    // An unlisted id ends here without the provider being asked.
    default:
        return QString();
    }
}

bool ActionsHelper::isActionActive(int /*id*/, Vorn::Actions::Provider* /*provider*/)
{
    // An action can only be running on a communications session, and no action source of the
    // platform layer is one yet; with sessions this asks the provider's source.
    return false;
}

} // namespace Utils
