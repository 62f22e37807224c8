/*
 * Builds the text that names the caller of a call ringing in for an executive. The contact found
 * by executiveOf supplies the id under which the handler is asked for its two modes, and those
 * decide between the plain caller, the caller with a number, and a calling-for phrase.
 */
#include "Utils/comms/executive_caption.h"

#include "Utils/text/string_helper.h"
#include "vorn/contacts/contacts.h"
#include "vorn/contacts/icontact.h"
#include "vorn/controllers/executive_handler.h"
#include "vorn/media_engine/call_base_ptr.h"
#include "zu/sip/uri.h"

namespace Utils {

QString ExecutiveCaption::incoming(const QString& caller, const Vorn::MediaEngine::CallBasePtr& call,
    const Vorn::Controllers::ExecutiveHandler* handler, const Vorn::Contacts::Contacts* contacts)
{
    if (!handler || !contacts || !call.isExecutiveCall() || !call.isIncoming())
        return caller;
    const Vorn::Contacts::IContact* executive = executiveOf(call, contacts);
    if (!executive)
        return caller;
    using Modes = Vorn::Contacts::ExecutiveModes;
    const Zu::Sip::UriPtr from = call.getFromUri();
    const QString number = from.Raw() ? from.Raw()->user() : QString();
    // The number shows in every mode but Executive, and only when the From address has a user
    // part.
    const bool showNumber = handler->numberMode(executive->getId()) != Modes::Executive && !number.isEmpty();
    // Without a number, %2 leaves two spaces in a row, which simplified() makes one: "Ada is
    // calling for Bob", against "Ada (100) is calling for Bob".
    if (handler->nameMode(executive->getId()) == Modes::Originator)
        return tr("%1 %2 is calling for %3")
            .arg(StringHelper::isolated(caller),
                showNumber ? QStringLiteral("(%1)").arg(StringHelper::isolated(number)) : QString(),
                StringHelper::isolated(executive->getUiName()))
            .simplified();
    return showNumber ? QStringLiteral("%1 (%2)").arg(StringHelper::isolated(caller), StringHelper::isolated(number))
                      : caller;
}

const Vorn::Contacts::IContact* ExecutiveCaption::executiveOf(
    const Vorn::MediaEngine::CallBasePtr& call, const Vorn::Contacts::Contacts* contacts)
{
    const Zu::Sip::UriPtr uri = call.getExecutiveUri();
    return uri.Raw() && contacts ? contacts->getContactByAddress(uri.Raw()->user()) : nullptr;
}

} // namespace Utils
