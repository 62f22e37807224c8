// The window's chat: the room's subject in the caption, where a one-to-one chat's incoming files
// go, and the page's first messages.
#include "Dialogs/file_dialog.h"
#include "Models/Chat/message_model.h"
#include "libqml/components/communications/communications_window.h"
#include "vorn/contacts/icontact.h"
#include "vorn/controllers/chat_interface.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/controllers/ft_controller.h"
#include "vorn/data/ft_adapter.h"
#include "vorn/models/ft_model.h"
#include "vorn/sessions/session_manager_base.h"
#include "zu/core/logging/logging.h"

#include <QDir>

namespace QML {

// Links the window to whatever chat its session holds at the moment of the call. Only a group chat
// has a subject that changes the caption, and Qt::UniqueConnection keeps a repeated call from
// setting the title twice for one change.
void CommunicationsWindow::connectChat()
{
    Vorn::Controllers::ChatInterface* chat = m_Session ? m_Session->getChatInterface() : nullptr;
    if (chat && chat->isGroupChat())
        connect(chat, &Vorn::Controllers::ChatInterface::subjectChanged, this, &CommunicationsWindow::setRoomTitle,
            Qt::UniqueConnection);
    // A session that has no chat yet counts as one-to-one here, so its incoming files already get
    // the save prompt.
    connectFileTransferPrompt(!chat || !chat->isGroupChat());
}

void CommunicationsWindow::connectFileTransferPrompt(bool connectPrompt)
{
    // The old link is cut before any early return, so the window holds one prompt connection at
    // most, and a group chat or a missing contact leaves it with none.
    disconnect(m_FileTransferPrompt);
    m_FileTransferPrompt = {};
    Vorn::Contacts::IContact* contact = m_Session ? m_Session->getContact() : nullptr;
    Vorn::Controllers::FtController* transfers = m_SessionManager ? m_SessionManager->getFtController() : nullptr;
    if (!connectPrompt || !contact || !transfers)
        return;
    if (Vorn::Models::FTModel* model = transfers->getCreateFTModel(contact))
        m_FileTransferPrompt
            = connect(model, &Vorn::Models::FTModel::askSaveLocation, this, &CommunicationsWindow::askSaveLocation);
}

void CommunicationsWindow::requestFirstMessages(QObject* model)
{
    Vorn::Controllers::ChatInterface* chat = m_Session ? m_Session->getChatInterface() : nullptr;
    if (!chat)
        return;
    // The history period "from now": the page shows what the chat holds.
    QMetaObject::invokeMethod(model, "updateMessagesFrom", Q_ARG(int, 0));
    // Reached only when there is a chat to listen to. Unique, because the page may ask for its
    // first messages more than once.
    connect(chat, &Vorn::Controllers::ChatInterface::kicked, this, &CommunicationsWindow::onKickedFromChat,
        Qt::UniqueConnection);
}

void CommunicationsWindow::askSaveLocation(Vorn::Data::FTAdapter* ft)
{
    if (!ft)
        return;
    // The first save starts in the home folder; later ones start in the folder
    // saveAcceptedFolder() received.
    if (m_LastSaveFolder.isEmpty())
        m_LastSaveFolder = QDir::homePath();
    // Only the sender's base name: a name carrying a path must not choose the folder.
    auto* dialog = new Dialogs::FileDialog(
        this, Dialogs::FileDialog::SaveAnyFile, Models::Chat::MessageModel::defaultSaveName(ft->getFileName()));
    dialog->setInitialDirectory(m_LastSaveFolder);
    // The transfer may be gone before the user picks a file. The guarded pointer is then null and
    // the choice accepts nothing.
    QPointer<Vorn::Data::FTAdapter> transfer = ft;
    ZU_CONNECT(dialog, &Dialogs::FileDialog::fileSelected, this, [transfer](const QString& path) {
        if (transfer)
            transfer->accept(path);
    });
    ZU_CONNECT(dialog, &Dialogs::FileDialog::fileSelected, this, &CommunicationsWindow::saveAcceptedFolder);
    dialog->open();
}

} // namespace QML
