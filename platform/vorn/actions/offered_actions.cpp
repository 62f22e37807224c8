#include "vorn/actions/offered_actions.h"

#include "vorn/actions/action.h"
#include "vorn/configuration/config.h"

#include <QMetaEnum>

namespace Vorn {
namespace Actions {

QList<int> everyActionId()
{
    const QMetaEnum ids = QMetaEnum::fromType<Action::Id>();
    QList<int> result;
    for (int i = 0; i < ids.keyCount(); ++i)
        if (ids.value(i) != Action::NoAction && !result.contains(ids.value(i)))
            result.append(ids.value(i));
    return result;
}

QList<int> offeredActions(const Configuration::Config* config)
{
    QList<int> offered = everyActionId();
    if (!config)
        return offered;
    using Configuration::Id;
    const bool calls = config->flag(Id::AudioCalls);
    const bool phoneCalls = config->flag(Id::CallFromPhone);
    const bool parkedRetrieval = config->flag(Id::ParkedCallRetrieval);
    // A call command whose button the configuration switches off goes with it (a service that
    // cannot park, as SIP); left unset, the button follows the calls. So do the chat commands.
    const auto buttonOn = [config](Id button) {
        const QVariant value = config->value(button);
        return !value.isValid() || value.toBool();
    };
    const struct
    {
        int id;
        bool offered;
    } telephony[] = {
        {Action::AnswerCall, calls},
        {Action::Call, calls},
        {Action::AnswerCallFromPhone, phoneCalls},
        {Action::CallFromPhone, phoneCalls},
        {Action::VideoCall, config->flag(Id::VideoCalls)},
        {Action::ShareDesktop, config->flag(Id::WebCollaboration) || config->flag(Id::ProviderDesktopShare)},
        {Action::PullCall, calls && config->flag(Id::CallPull)},
        {Action::RetrieveParkedCall, calls && parkedRetrieval},
        {Action::RetrieveParkedCallFromPhone, phoneCalls && parkedRetrieval},
        {Action::TestCall, calls && config->flag(Id::TestCall)},
        {Action::CallPark, (calls || phoneCalls) && buttonOn(Id::CallParkButton)},
        {Action::Transfer, (calls || phoneCalls) && buttonOn(Id::TransferCallButton)},
        {Action::Conference, (calls || phoneCalls) && buttonOn(Id::AddParticipantsButton)},
        {Action::EndAllCalls, calls || phoneCalls},
        // Chat goes over XMPP alone: a configuration without it (SIP only) offers no chat, nor the
        // files and the ending that go with chats.
        {Action::Chat, buttonOn(Id::XmppChatAndPresence)},
        {Action::Filetransfer, buttonOn(Id::XmppChatAndPresence)},
        {Action::EndAllChats, buttonOn(Id::XmppChatAndPresence)},
    };
    for (const auto& action : telephony)
        if (!action.offered)
            offered.removeAll(action.id);
    return offered;
}

} // namespace Actions
} // namespace Vorn
