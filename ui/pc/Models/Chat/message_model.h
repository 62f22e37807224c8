#pragma once

#include "Models/Chat/chat_notices.h"
#include "Models/Chat/conversation_rows.h"
#include "Models/Chat/entry_blocks.h"
#include "Models/Chat/message_entries.h"
#include "Models/Chat/page_document.h"
#include "Models/Chat/page_feed.h"
#include "vorn/data/ft_adapter.h"
#include "vorn/utils/shared_pointer.h"
#include "zu/core/refcounting/smart_ptr.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace Vorn {
namespace Configuration {
class Config;
}
namespace Controllers {
class ChatInterface;
}
namespace Contacts {
class Contacts;
}
namespace Data {
namespace Message {
class Data;
}
} // namespace Data
namespace Models {
class ChatModel;
class CommsSessionParticipants;
class FTModel;
} // namespace Models
} // namespace Vorn

namespace Models {
namespace Chat {

class ChatPageBridge;
class TransferEntries;

// The chat page of one chat session window: renders the newest block of the conversation as one
// HTML page, then hands every later entry to the page as a fragment (entryAdded; the page, ChatPage,
// hears this model's signals itself). The older entries wait in blocks (EntryBlocks) until the
// page, scrolled near its top, asks for them (ChatPageBridge::olderEntriesRequested): each comes as
// one fragment put above the others, the last one with the conversation's start. Fragments wait
// while the page (re)loads: each new content gets a generation, written into the page, and only the
// load of the current generation releases them. A page that has loaded takes a later content
// (another history period) into its list in place (contentReplaced), not as a new document, which
// keeps a reader who is not at the end where they were; only a new style sheet loads a new
// document. Page elements are named by tokens of the model's own, never by platform ids. The page's
// document is a PageDocument, a message's entry comes from MessageEntries, a transfer's from
// TransferEntries and a notice's from ChatNotices.
//
// A service's history comes a page at a time, newest first (FetchChatHistory answers a
// Backend::ChatHistoryPage naming the page before it); Controllers::ServiceHistoryReader hands it on
// in batches that double, so a long archive shows its end at once. Each batch, like every other
// message, goes into the chat history (Controllers::ChatHistory) first, which the chat model hears.
//
// The page's style-sheet template and scripts are the theme's
// (themes/default/windows/CommunicationsWindow/Chat); its head forbids every load but the program's
// own resources (a Content-Security-Policy). bench_chat_page measures a page of many messages.
class MessageModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString htmlContent READ htmlContent NOTIFY htmlChanged)
    // The same document, told only when the page must load it: a new content for a page that has
    // loaded one with the same head comes through contentReplaced instead.
    Q_PROPERTY(QString pageHtml READ htmlContent NOTIFY pageChanged)
    Q_PROPERTY(QString typingNotification READ typingNotification NOTIFY typingNotificationChanged)
    Q_PROPERTY(QDateTime lastMessageReceived READ lastMessageReceived NOTIFY lastMessageReceivedChanged)
    Q_PROPERTY(int maxMessageLength READ maxMessageLength CONSTANT)
    // Published to the page as window.qml.
    Q_PROPERTY(QObject* bridge READ bridge CONSTANT)
    // The generation of htmlContent; the page names it in its list element's "data-generation".
    Q_PROPERTY(int pageGeneration READ pageGeneration NOTIFY htmlChanged)

public:
    MessageModel(const Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts>& contacts, bool linksEnabled,
        QObject* parent = nullptr);
    ~MessageModel() override;

    QString htmlContent() const { return m_Feed.content(); }
    QString typingNotification() const { return m_TypingNotification; }
    QDateTime lastMessageReceived() const { return m_LastMessageReceived; }
    int maxMessageLength() const { return m_MaxMessageLength; }
    QObject* bridge() const;
    int pageGeneration() const { return m_Feed.generation(); }
    bool isPageLoaded() const { return m_Feed.isLoaded(); }

    void setParticipants(Vorn::Models::CommsSessionParticipants* participants);
    void setSmileys(const Vorn::Models::SmileysPtr& smileys);
    void setSourceModel(Vorn::Models::ChatModel* chatModel);
    void setOwnDisplayName(const QString& name);
    void setFtModel(Vorn::Models::FTModel* ftModel);
    void unsetFtModel();
    // The session's chat, which deletes a message the page asks to delete.
    void setChat(Vorn::Controllers::ChatInterface* chat);
    // The provider configuration, for the file-size limits; none: no limit.
    void setConfig(const Vorn::Configuration::Config* config);
    bool lastEventIsFileOffer() const;
    Q_INVOKABLE void setMessagesRead(bool group);

    // The save dialog's default name for a file a peer sends: its base name only, never a path.
    static QString defaultSaveName(const QString& senderFileName);

signals:
    void htmlChanged();
    void pageChanged();
    // The list of the loaded page is to hold body instead, as the content of generation; older:
    // older entries wait.
    void contentReplaced(int generation, bool older, const QString& body);
    // A new entry for the page (its HTML): after the last, or before the first with prepend.
    void entryAdded(QVariant entryHtml, QVariant prepend = false);
    void incomingMessage();
    // Platform transfer ids, for the file-transfer model.
    void acceptFt(QVariant id);
    void cancelFt(QVariant id);
    // Page token and the entry's new inner HTML.
    void stateChanged(QVariant id, QVariant innerHtml);
    void progressChanged(QVariant id, QVariant percent, QVariant bytes);
    void typingNotificationChanged();
    void lastMessageReceivedChanged();
    void contactNameChanged(QVariant contactId, QVariant name);
    // A message already on the page changed (a delivery that failed): its token and its new HTML.
    void messageChanged(QVariant id, QVariant html);
    // The page asked for the list of file types that may not be sent.
    void prohibitedExtensionsRequested();

public slots:
    // The page finished loading the content of generation (-1: whatever is current).
    void pageLoadFinished(int generation = -1);
    void pageLoadFinishedDelayed(int generation = -1);
    void updateMessagesFrom(int age);
    void deleteHistory();
    void onShowAddUsersInfo();
    void onFtRejectedByExtension();
    // A transfer the file-transfer model added: its entry goes on the page and its changes follow.
    void addFiletransfer(Vorn::Data::FTAdapter* ft);

    // Called by the page through the bridge, with the page's tokens.
    void acceptFtClicked(const QString& id);
    void cancelFtClicked(const QString& id);
    void openFileClicked(const QString& id);
    void showFileInFolderClicked(const QString& id);
    void deleteMessageClicked(const QString& id);
    // The page of that generation asks for the block of entries before its first.
    void olderEntriesRequested(int generation);

    // The session's share notices, connected by the communications window's share pane.
    void participantJoinedShare(const QString& data);
    void participantLeftShare(const QString& data);
    void onRoomIsClosing(unsigned seconds);
    void onRoomClosed();
    void onCurrentSharerChanged(const QString& oldSharerJid, const QString& newSharerJid);

protected slots:
    // The chat model's changes.
    void onMessageAdded(int index, Vorn::Data::Message::Data& message);
    void onMessageRemoved(int index, Vorn::Data::Message::Data& message);
    void onMessageUpdated(int index, Vorn::Data::Message::Data& message);
    void modelReset();
    void typersChanged(const QStringList& typers);
    void participantNameChanged(const QString& contactId, const QString& newName);
    void cssChanged();

    // Notices.
    void participantAdded(const QStringList& names, bool initialList);
    void participantGuestPending(const QString& id, const QString& name);
    void participantRemoved(const QString& name, int affiliation, int reason);
    void guestParticipantAccepted(const QString& name);

    // A running transfer's changes, connected from each transfer the page shows (its every
    // connection to the model made anew); a state change or refusal not sent by a transfer does
    // nothing.
    void ftStateChanged(Vorn::Data::FTAdapter::State state);
    void ftProgressChanged(const QString& id, int percent, qint64 bytes);
    void onFileTransferRejected(Vorn::Data::FTAdapter::RejectReason reason);

private:
    void followTransfer(Vorn::Data::FTAdapter* ft);
    void requestMessagesFrom(int age);
    // The block's entries, drawn from the position it starts at; the rows are left at its end.
    QString blockHtml(const EntryBlocks::Block& block);
    void showOlderBlock();
    void noteReceived(const Vorn::Data::Message::Data& message);
    void setContent(const QString& body);
    void addHtml(const QString& html, bool incoming, bool prepend);
    void addNotice(const QString& html, bool prepend = false);
    void send(const PageFeed::Update& update, bool prepend);

    Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts> m_Contacts;
    QPointer<Vorn::Models::ChatModel> m_ChatModel;
    QPointer<Vorn::Controllers::ChatInterface> m_Chat;
    QPointer<Vorn::Models::CommsSessionParticipants> m_Participants;
    ChatPageBridge* m_Bridge;
    PageDocument m_Document;
    PageFeed m_Feed;
    ConversationRows m_Rows;
    MessageEntries m_Messages;
    ChatNotices m_Notices;
    EntryBlocks m_OlderEntries;
    // The page asked for older entries before its load was reported.
    bool m_OlderAsked = false;
    TransferEntries* m_Transfers;
    QMetaObject::Connection m_NewTransfers;
    int m_MaxMessageLength = 0;
    int m_HistoryAge = 0;
    QString m_TypingNotification;
    QDateTime m_LastMessageReceived;
};

} // namespace Chat
} // namespace Models
