#pragma once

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

// Names the remote party of a call from what the call reports: the contact it matches, the name
// given with the transferred or the calling address, or the address itself; "Unknown" for an
// anonymous caller. Every name is the caller's own words: show it as plain text.
class CallerName
{
public:
    struct Result
    {
        QString name;
        bool unknown = false;
        // For a call for one of the user's executives: the executive as the list names it, else
        // the executive's number; empty for other calls.
        QString executive;
    };

    // A call for one of the user's executives names its caller as the executive's modes say
    // (executives: the session's handler, null without one).
    static Result of(const Vorn::MediaEngine::CallBasePtr& call, const Vorn::Contacts::Contacts* contacts,
        const Vorn::Controllers::ExecutiveHandler* executives);
    // The first contact of the list the call's addresses match, or null.
    static Vorn::Contacts::IContact* contactOf(
        const Vorn::MediaEngine::CallBasePtr& call, const Vorn::Contacts::Contacts* contacts);
    // A temporary contact (not in the list) takes the name when it says more than what it has.
    static void nameTemporaryContact(Vorn::Contacts::IContact* contact, const Result& name);
};

} // namespace Utils
