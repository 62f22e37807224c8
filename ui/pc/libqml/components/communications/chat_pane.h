#pragma once

#include "Models/Chat/message_model.h"
#include "libqml/components/communications/pane.h"

#include <QAbstractItemModel>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QMessageBox;

namespace Utils {
class TextFieldActionsHandler;
}
namespace Vorn {
namespace Controllers {
class ChatInterface;
}
namespace Data {
class FTAdapter;
}
} // namespace Vorn

namespace QML {
namespace Communications {

// The chat of a communications window: the page's message model and smileys, the count of messages
// that came while the chat was not active, where a one-to-one chat's incoming files go, the input's
// text-field menu, and the boxes for a message that was not sent or a dismissal from the room.
class ChatPane : public Pane
{
    Q_OBJECT
    Q_PROPERTY(Models::Chat::MessageModel* messageModel READ messageModel NOTIFY messageModelChanged)
    Q_PROPERTY(QAbstractItemModel* smileys READ smileys NOTIFY smileysChanged)
    Q_PROPERTY(int newMessageCount READ newMessageCount NOTIFY newMessageCountChanged)
    Q_PROPERTY(bool xmppConnected READ xmppConnected NOTIFY xmppConnectedChanged)
    Q_PROPERTY(QObject* textFieldActionsHandler READ textFieldActionsHandler CONSTANT)

public:
    ChatPane(const PaneContext& context, QObject* parent);

    Models::Chat::MessageModel* messageModel() const;
    QAbstractItemModel* smileys() const { return m_Smileys.data(); }
    int newMessageCount() const { return m_NewMessageCount; }
    bool xmppConnected() const;
    QObject* textFieldActionsHandler() const;
    // Where the first received file of a window is offered to go: the user's download folder (the
    // home folder when it has none).
    static QString defaultSaveFolder();

    // The chat came: a room's subject names the window, a one-to-one chat's files ask where to go.
    void activate();
    void setMessageModel(Models::Chat::MessageModel* model);
    void setSmileys(QAbstractItemModel* smileys);
    // The chat ended: the page's model is no longer the window's.
    void releaseMessageModel();
    // A one-to-one chat's incoming files ask where to go; connect false only stops that.
    void connectFileTransferPrompt(bool connect);
    // Sends local files dropped on the window; files of a forbidden type are refused with a notice.
    void sendDroppedFiles(const QList<QUrl>& files);

public slots:
    void incomingMessage();
    // The chat became the active part: its unread count starts again.
    void onChatActivated();
    void clearUnreadState();
    void openFileSelectDialog();
    void fileSelected(QString path);
    void askSaveLocation(Vorn::Data::FTAdapter* ft);
    void saveAcceptedFolder(QString fileName);
    void showProhibitedExtensionsClicked();
    void openTextFieldMenu();
    void messageSendingFailed();
    void onKickedFromChat(QString kickerName);
    void onKickedFromShare();
    void updateSession();

signals:
    void messageModelChanged();
    void smileysChanged();
    void newMessageCountChanged();
    void xmppConnectedChanged();
    void startFileTransfer(Vorn::Controllers::ChatInterface* chat, QString path);
    // A group chat's subject changed: the window's caption follows.
    void subjectChanged();
    // A message came while the window was not active.
    void alertRequested();
    // The user was dismissed from the chat; the box is up.
    void dismissed();

private:
    void connectXmppState();
    void requestFirstMessages();

    QPointer<Models::Chat::MessageModel> m_MessageModel;
    QPointer<QAbstractItemModel> m_Smileys;
    int m_NewMessageCount = 0;
    QString m_LastSaveFolder;
    QMetaObject::Connection m_FileTransferPrompt;
    Utils::TextFieldActionsHandler* m_TextFieldActionsHandler = nullptr;
    QPointer<QMessageBox> m_DismissedBox;
};

} // namespace Communications
} // namespace QML
