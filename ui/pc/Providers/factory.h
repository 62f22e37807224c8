#pragma once

#include "vorn/actions/actions_provider_factory.h"
#include "vorn/utils/shared_pointer.h"

#include <QPointer>

namespace Vorn {
namespace Contacts {
class Contacts;
}
namespace Controllers {
class FtController;
}
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vorn

namespace Utils {
class CommunicationsWindowManager;
}

namespace Providers {

class ConfigXML;
class ProfilePictureHelper;

// The session's actions-provider factory: one per signed-in session, without a Qt parent.
class Factory : public Vorn::Actions::ActionsProviderFactory
{
    Q_OBJECT
public:
    // ftController may be null.
    Factory(Vorn::Sessions::SessionManagerBase* session, Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts> contacts,
        Utils::CommunicationsWindowManager* windowManager, Vorn::Controllers::FtController* ftController);

    Vorn::Actions::Provider* createActionsProvider(QObject* parent, bool flag) const override;

    // Whether new windows and message boxes should stay on top: the user's "mainWindow/alwaysontop",
    // or else whether a communications window is pinned on top.
    bool isAlwaysOnTop() const;

    // Whether contact rows show profile photos; lives as long as the factory.
    ProfilePictureHelper* getProfilePictureHelper() const { return m_ProfilePictureHelper; }
    // The session's configuration snapshot that QML binds to; lives as long as the factory.
    ConfigXML* configXml() const { return m_ConfigXml; }

public slots:
    // The "Show Profile Photos" menu command with its checked state.
    void showProfilePhotosTriggered(bool show);

private:
    Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts> m_Contacts;
    Vorn::Controllers::FtController* m_FtController;
    QPointer<Utils::CommunicationsWindowManager> m_WindowManager;
    ProfilePictureHelper* m_ProfilePictureHelper;
    ConfigXML* m_ConfigXml;
};

} // namespace Providers
