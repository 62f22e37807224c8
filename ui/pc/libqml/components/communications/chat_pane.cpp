/*
 * Keeps a window's chat page in step with its session: which message model the page shows, how
 * many messages went unseen, where received files are saved and what the user is told when sending
 * fails or a room dismisses them. activate() hooks up the chat's subject and the file prompt.
 * setMessageModel() hooks up new entries, asks for the first messages and listens for a dismissal,
 * so the session's chat must exist before the model is set. Both dismissal slots share one message
 * box. Results leave as signals, among them startFileTransfer() and alertRequested().
 */
#include "libqml/components/communications/chat_pane.h"

#include "Dialogs/file_dialog.h"
#include "Dialogs/message_window.h"
#include "Models/Chat/message_model.h"
#include "Providers/factory.h"
#include "Utils/actions/text_field_actions_handler.h"
#include "Utils/text/string_helper.h"
#include "vorn/configuration/config.h"
#include "vorn/contacts/icontact.h"
#include "vorn/controllers/chat_interface.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/controllers/ft_controller.h"
#include "vorn/data/ft_adapter.h"
#include "vorn/models/ft_model.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/sessions/sub_session.h"
#include "zu/core/logging/logging.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>
#include <QStandardPaths>

namespace QML {
namespace Communications {

using Session = Vorn::Controllers::CommunicationSession;
using Vorn::Controllers::ChatInterface;

ChatPane::ChatPane(const PaneContext& context, QObject* parent)
    : Pane(context, parent)
    , m_TextFieldActionsHandler(new Utils::TextFieldActionsHandler(this))
{
    connectXmppState();
}

Models::Chat::MessageModel* ChatPane::messageModel() const
{
    return m_MessageModel.data();
}

bool ChatPane::xmppConnected() const
{
    const Vorn::Sessions::SubSession* xmpp
        = sessionManager() ? sessionManager()->getSubSession(Vorn::Sessions::SubSession::XMPP) : nullptr;
    return xmpp && xmpp->getState() == Vorn::Sessions::SubSession::Connected;
}

QObject* ChatPane::textFieldActionsHandler() const
{
    return m_TextFieldActionsHandler;
}

void ChatPane::connectXmppState()
{
    // Runs once, from the constructor, so the XMPP sub-session has to exist by then for its
    // changes to be reported.
    if (!sessionManager() || !sessionManager()->getSubSession(Vorn::Sessions::SubSession::XMPP))
        return;
    ZU_CONNECT(sessionManager(), &Vorn::Sessions::SessionManagerBase::subSessionStateChanged, this,
        [this](Vorn::Sessions::SessionManagerBase*, const Vorn::Sessions::SubSession* subSession,
            Vorn::Sessions::SubSession::State) {
            // The signal names the sub-session it concerns, so others are filtered out; the new
            // state is not passed on because xmppConnected() reads it afresh.
            if (subSession && subSession->getType() == Vorn::Sessions::SubSession::XMPP)
                emit xmppConnectedChanged();
        });
}

void ChatPane::activate()
{
    ChatInterface* chat = session() ? session()->getChatInterface() : nullptr;
    if (chat && chat->isGroupChat()) {
        // Qt::UniqueConnection keeps a second activate() for the same chat from doubling the
        // signal; it does not work with lambdas, so the receiver has to stay a member function.
        connect(chat, &ChatInterface::subjectChanged, this, &ChatPane::subjectChanged, Qt::UniqueConnection);
        // A room's title is its subject, else its name, which may come later.
        connect(chat, &ChatInterface::contactNameChanged, this, &ChatPane::subjectChanged, Qt::UniqueConnection);
    }
    // No chat counts as one-to-one here; for a room the call passes false, which also drops a
    // prompt left from before.
    connectFileTransferPrompt(!chat || !chat->isGroupChat());
}

void ChatPane::setMessageModel(Models::Chat::MessageModel* model)
{
    if (model == m_MessageModel)
        return;
    // The old model may live on elsewhere; still connected, it would go on raising the unread
    // count of this chat.
    if (m_MessageModel)
        m_MessageModel->disconnect(this);
    m_MessageModel = model;
    // Before the page hears of the model: a new entry makes the session the current one first.
    if (model) {
        connect(model, &Models::Chat::MessageModel::entryAdded, this, &ChatPane::updateSession);
        connect(model, &Models::Chat::MessageModel::incomingMessage, this, &ChatPane::incomingMessage);
    }
    // The page takes up the model before any messages are asked for; with null it is only told
    // that the model is gone.
    emit messageModelChanged();
    if (model)
        requestFirstMessages();
}

void ChatPane::releaseMessageModel()
{
    if (!m_MessageModel)
        return;
    m_MessageModel->disconnect(this);
    m_MessageModel = nullptr;
    emit messageModelChanged();
}

void ChatPane::setSmileys(QAbstractItemModel* smileys)
{
    if (smileys == m_Smileys)
        return;
    m_Smileys = smileys;
    emit smileysChanged();
}

void ChatPane::requestFirstMessages()
{
    ChatInterface* chat = session() ? session()->getChatInterface() : nullptr;
    if (!chat)
        return;
    // The history period "from now": the page shows what the chat holds.
    m_MessageModel->updateMessagesFrom(0);
    // The same chat can get a new model later; a doubled connection would run the dismissal twice
    // for one kick.
    connect(chat, &ChatInterface::kicked, this, &ChatPane::onKickedFromChat, Qt::UniqueConnection);
}

void ChatPane::connectFileTransferPrompt(bool connectPrompt)
{
    // Cutting the old connection comes before the checks, so at most one prompt is connected and
    // one incoming file opens one dialog; disconnecting an empty handle does nothing.
    disconnect(m_FileTransferPrompt);
    m_FileTransferPrompt = {};
    Vorn::Contacts::IContact* contact = session() ? session()->getContact() : nullptr;
    Vorn::Controllers::FtController* transfers = sessionManager() ? sessionManager()->getFtController() : nullptr;
    if (!connectPrompt || !contact || !transfers)
        return;
    if (Vorn::Models::FTModel* model = transfers->getCreateFTModel(contact))
        m_FileTransferPrompt
            = connect(model, &Vorn::Models::FTModel::askSaveLocation, this, &ChatPane::askSaveLocation);
}

void ChatPane::sendDroppedFiles(const QList<QUrl>& files)
{
    Vorn::Controllers::FtController* transfers = sessionManager() ? sessionManager()->getFtController() : nullptr;
    // Refused files are skipped one by one but reported once: of three files with two forbidden,
    // one is sent and a single notice follows.
    bool refused = false;
    for (const QUrl& url : files) {
        if (transfers && !transfers->isAcceptedFile(url.toLocalFile())) {
            ZU_LOG_INFO << "Rejected sending of the file " << url.toLocalFile() << " because of a forbidden extension";
            refused = true;
            continue;
        }
        ZU_LOG_INFO << "File URL Path: " << url.toString();
        session()->fileDropped(url);
    }
    if (refused && m_MessageModel)
        m_MessageModel->onFtRejectedByExtension();
}

void ChatPane::incomingMessage()
{
    if (!session())
        return;
    // Two separate questions: whether the chat is the active part decides the count, whether the
    // window is active decides between marking read and alerting. With the window active but the
    // chat not, a count of 2 becomes 3 and clearUnreadState() leaves the messages unread.
    if (!session()->chatActive()) {
        ++m_NewMessageCount;
        emit newMessageCountChanged();
    }
    if (window()->isActiveWindow())
        clearUnreadState();
    else
        emit alertRequested();
}

void ChatPane::onChatActivated()
{
    m_NewMessageCount = 0;
    emit newMessageCountChanged();
    clearUnreadState();
}

void ChatPane::clearUnreadState()
{
    if (m_MessageModel && session() && session()->chatActive())
        m_MessageModel->setMessagesRead(session()->isGroup());
}

void ChatPane::updateSession()
{
    auto* controller = sessionManager() ? sessionManager()->getCommsSessionController() : nullptr;
    if (controller && session())
        controller->updateSession(session());
}

void ChatPane::openFileSelectDialog()
{
    auto* dialog = new Dialogs::FileDialog(window(), Dialogs::FileDialog::OpenAnyFile, QString());
    ZU_CONNECT(dialog, &Dialogs::FileDialog::fileSelected, this, &ChatPane::fileSelected);
    dialog->open();
}

void ChatPane::fileSelected(QString path)
{
    // The chat is looked up when the file is chosen, not when the dialog opened, so a chat that
    // ended meanwhile gets no transfer.
    if (ChatInterface* chat = session() ? session()->getChatInterface() : nullptr)
        emit startFileTransfer(chat, path);
}

void ChatPane::askSaveLocation(Vorn::Data::FTAdapter* ft)
{
    if (!ft)
        return;
    if (m_LastSaveFolder.isEmpty())
        m_LastSaveFolder = defaultSaveFolder();
    // Only the sender's base name: a name carrying a path must not choose the folder.
    auto* dialog = new Dialogs::FileDialog(
        window(), Dialogs::FileDialog::SaveAnyFile, Models::Chat::MessageModel::defaultSaveName(ft->getFileName()));
    dialog->setInitialDirectory(m_LastSaveFolder);
    // The transfer can be gone by the time the user picks a file; the guarded pointer then skips
    // accept(), while the folder is still remembered.
    QPointer<Vorn::Data::FTAdapter> transfer = ft;
    ZU_CONNECT(dialog, &Dialogs::FileDialog::fileSelected, this, [transfer](const QString& path) {
        if (transfer)
            transfer->accept(path);
    });
    ZU_CONNECT(dialog, &Dialogs::FileDialog::fileSelected, this, &ChatPane::saveAcceptedFolder);
    dialog->open();
}

QString ChatPane::defaultSaveFolder()
{
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // A download folder that is configured but does not exist falls back to the home folder too.
    return !downloads.isEmpty() && QFileInfo(downloads).isDir() ? downloads : QDir::homePath();
}

void ChatPane::saveAcceptedFolder(QString fileName)
{
    // Saving to /home/a/docs/x.pdf makes /home/a/docs the start folder of the next prompt.
    m_LastSaveFolder = QFileInfo(fileName).absolutePath();
}

void ChatPane::showProhibitedExtensionsClicked()
{
    // Commas and semicolons both separate, and empty parts are dropped: "exe, bat;;com" is shown
    // as "exe, bat, com".
    const QStringList extensions = config()
        ? config()
              ->text(Vorn::Configuration::Id::ProhibitedFileExtensions)
              .split(QRegularExpression(QStringLiteral("[,;]\\s*")), Qt::SkipEmptyParts)
        : QStringList();
    Dialogs::MessageWindow::showWarning(tr("File Type Not Allowed"),
        tr("Following file types are not allowed\n\n%1").arg(extensions.join(QStringLiteral(", "))),
        factory() && factory()->isAlwaysOnTop(), QDialogButtonBox::Ok);
}

void ChatPane::openTextFieldMenu()
{
    auto* menu = new QMenu();
    menu->addActions(m_TextFieldActionsHandler->createActions(menu, false));
    emit menuRequested(menu);
}

void ChatPane::messageSendingFailed()
{
    auto* box = new QMessageBox(QMessageBox::NoIcon, tr("Error Sending Message"),
        tr("Your message could not be sent due to a network issue. Because of this some chat messages might not be "
           "visible in the history."),
        QMessageBox::Ok, window());
    // Shown without blocking, so the box has to free itself on closing; this method does not wait
    // for it.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setTextFormat(Qt::PlainText);
    box->show();
}

void ChatPane::onKickedFromChat(QString kickerName)
{
    emit dismissed();
    if (!m_DismissedBox) {
        m_DismissedBox = new QMessageBox(QMessageBox::NoIcon, QString(), QString(), QMessageBox::Ok, window());
        m_DismissedBox->setAttribute(Qt::WA_DeleteOnClose);
        m_DismissedBox->setWindowModality(Qt::WindowModal);
        // The kicker's name is someone else's text: never markup.
        m_DismissedBox->setTextFormat(Qt::PlainText);
        if (session()) {
            // Tied to the box's destruction rather than to a button, so however it closes, the
            // share ends and then the chat; with the session as receiver, Qt drops both
            // connections if the session goes first.
            ZU_CONNECT(m_DismissedBox.data(), &QObject::destroyed, session(), &Session::closeWebcollab);
            ZU_CONNECT(m_DismissedBox.data(), &QObject::destroyed, session(), &Session::closeChat);
        }
        m_DismissedBox->show();
    }
    // Outside the block above, so a box already open for a share dismissal is reworded for the
    // chat.
    const bool share = session() && session()->webCollabActive();
    m_DismissedBox->setWindowTitle(share ? tr("Dismissed from Chat and Share") : tr("Dismissed from Chat"));
    m_DismissedBox->setText(share
            ? tr("You have been dismissed from chat and share by %1.").arg(Utils::StringHelper::isolated(kickerName))
            : tr("You have been dismissed from chat by %1.").arg(Utils::StringHelper::isolated(kickerName)));
}

void ChatPane::onKickedFromShare()
{
    // One box tells of both: a dismissal from the share closes the chat too.
    if (m_DismissedBox)
        return;
    m_DismissedBox = new QMessageBox(QMessageBox::NoIcon, tr("Dismissed from Share"),
        tr("You have been dismissed from share."), QMessageBox::Ok, window());
    m_DismissedBox->setAttribute(Qt::WA_DeleteOnClose);
    m_DismissedBox->setWindowModality(Qt::WindowModal);
    if (session()) {
        // The button ends the share first and then the chat, in the order of these connections.
        ZU_CONNECT(m_DismissedBox.data(), &QMessageBox::buttonClicked, session(), &Session::closeWebcollab);
        ZU_CONNECT(m_DismissedBox.data(), &QMessageBox::buttonClicked, session(), &Session::closeChat);
    }
    m_DismissedBox->show();
}

} // namespace Communications
} // namespace QML
