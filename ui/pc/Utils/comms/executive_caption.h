#pragma once

#include <QCoreApplication>
#include <QString>

namespace Vorn {
namespace Contacts {
class Contacts;
class IContact;
} // namespace Contacts
namespace Controllers {
class ExecutiveHandler;
}
namespace MediaEngine {
class CallBasePtr;
}
} // namespace Vorn

namespace Utils {

// How a call that rings in for one of the user's executives names its caller, wherever the call
// is shown (the incoming-call popup, the communications window): the executive's name mode says
// whether the caller is "calling for" the executive, its number mode whether the caller's number
// shows. The names are the parties' own words, each set apart from the words around it.
class ExecutiveCaption
{
    Q_DECLARE_TR_FUNCTIONS(Utils::ExecutiveCaption)

public:
    // caller: the caller as the call names it. Unchanged for a call that is not an incoming
    // executive call, without a handler, or for an executive the list does not know.
    static QString incoming(const QString& caller, const Vorn::MediaEngine::CallBasePtr& call,
        const Vorn::Controllers::ExecutiveHandler* handler, const Vorn::Contacts::Contacts* contacts);
    // The contact of the executive the call is for, or null.
    static const Vorn::Contacts::IContact* executiveOf(
        const Vorn::MediaEngine::CallBasePtr& call, const Vorn::Contacts::Contacts* contacts);
};

} // namespace Utils
