#include "Utils/window_manager_chat_helper.h"

#include "Dialogs/message_window.h"
#include "vorn/controllers/xmpp_chat_controller.h"
#include "vorn/settings/settings_catalogue.h"

namespace Utils {

WindowManagerChatHelper::WindowManagerChatHelper(
    Vorn::Controllers::XmppChatController* xmppChatController, bool alwaysOnTop, QObject* parent)
    : QObject(parent)
    , m_XmppChat(xmppChatController)
    , m_AlwaysOnTop(alwaysOnTop)
{
}

void WindowManagerChatHelper::deleteRoom(const QString& roomJid, const QString& roomName)
{
    if (!m_XmppChat || roomJid.isEmpty())
        return;
    if (!Vorn::readSetting(Vorn::SettingsCatalogue::ConfirmDeleteChatRoom)) {
        m_XmppChat->destroyRoom(roomJid);
        return;
    }
    // Not blocking: the session may end while the question is open, so the answer finds the
    // controller through the guarded pointer.
    Dialogs::MessageWindow* box = Dialogs::MessageWindow::showQuestion(tr("Delete Room?"),
        tr("Are you sure you want to delete %1?").arg(roomName), m_AlwaysOnTop,
        QDialogButtonBox::Yes | QDialogButtonBox::No, true, false);
    QPointer<Vorn::Controllers::XmppChatController> controller = m_XmppChat;
    const auto remember = [](bool dontAskAgain) {
        if (dontAskAgain)
            Vorn::writeSetting(Vorn::SettingsCatalogue::ConfirmDeleteChatRoom, false);
    };
    connect(box, &Dialogs::MessageWindow::messageAccepted, this, [controller, roomJid, remember](bool dontAskAgain) {
        remember(dontAskAgain);
        if (controller)
            controller->destroyRoom(roomJid);
    });
    connect(box, &Dialogs::MessageWindow::messageRejected, this, remember);
}

} // namespace Utils
