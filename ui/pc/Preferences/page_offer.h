#pragma once

namespace Vorn {
namespace MediaEngine {
class CallControllerBase;
}
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vorn

namespace Preferences {

// What the preferences offer a session: which tabs stay, which handlers are made. Signed out,
// every tab stays (greyed out by the window) and no session handler is made.
struct PageOffer
{
    bool signedIn = false;
    bool audioTab = true; // configuration id 85
    bool videoTab = true; // id 100
    bool addinsTab = true; // any of ids 391, 180 and 302
    bool addinsInterface = true; // id 302: the add-in access switches and the connector list
    // The session's media engine; without it nothing of calls can be edited.
    Vorn::MediaEngine::CallControllerBase* callController = nullptr;
    bool audioHandler = false; // the engine has an audio media handler
    bool videoHandler = false; // the engine has a video media handler
    // The session's busy lamp exists, is enabled and monitors someone.
    bool teamTelephony = false;

    static PageOffer of(const Vorn::Sessions::SessionManagerBase* session);
};

} // namespace Preferences
