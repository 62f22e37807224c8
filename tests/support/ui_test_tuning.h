#pragma once

#include "Providers/menu_action_provider.h"
#include "Utils/windowing/help_interface.h"
#include "Utils/windowing/system_tray.h"
#include "qml_drag.h"

#include <QTimer>

#include <utility>

// What tests put in place of the desktop's (the tray, the browser, the native drag loop) and the waits
// they shorten in the program's windows; the program carries none of this.
struct TestTuning
{
    // Runs the drags QML asks for instead of QDrag::exec; a null runner restores it.
    static void setDragRunner(QmlDrag::Runner runner) { QmlDrag::runner() = std::move(runner); }
};

namespace Utils {

struct TestTuning
{
    // Opens the help's URLs instead of the desktop; a null opener restores QDesktopServices.
    static void setUrlOpener(HelpInterface::UrlOpener opener) { HelpInterface::urlOpener() = std::move(opener); }
    // Whether the desktop shows tray icons; a null query asks the desktop again.
    static void setTrayQuery(SystemTray::Query query) { SystemTray::query() = std::move(query); }
};

} // namespace Utils

namespace Providers {

struct TestTuning
{
    // How long Copy Guest Join Link waits for an invitation (MenuActionProvider::InvitationReplyTimeoutMs);
    // a wait already running keeps its time.
    static void setInvitationReplyTimeout(MenuActionProvider& provider, int ms)
    {
        provider.m_InvitationTimer->setInterval(ms);
    }
    static int invitationReplyTimeout(const MenuActionProvider& provider)
    {
        return provider.m_InvitationTimer->interval();
    }
    // Whether Copy Guest Join Link waits for a reply now.
    static bool awaitsInvitation(const MenuActionProvider& provider) { return provider.m_InvitationTimer->isActive(); }
};

} // namespace Providers
