#pragma once

#include "Models/Chat/file_transfer_html.h"
#include "Models/Chat/page_tokens.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariant>

namespace Vorn {
namespace Configuration {
class Config;
}
namespace Data {
class FTAdapter;
}
namespace Models {
class ChatModel;
class FTModel;
} // namespace Models
} // namespace Vorn

namespace Models {
namespace Chat {

class ConversationRows;
class PageFeed;

// A one-to-one chat's file transfers on its page: their entries, their changes while they run, and
// what the page's links do with them. The page names a transfer by a token, never by its platform id.
class TransferEntries : public QObject
{
    Q_OBJECT

public:
    TransferEntries(PageFeed& feed, ConversationRows& rows, QObject* parent);

    // The provider configuration, for the file-size limits; none: no limit.
    void setConfig(const Vorn::Configuration::Config* config) { m_Config = config; }
    void setFtModel(Vorn::Models::FTModel* ftModel);
    Vorn::Models::FTModel* ftModel() const;

    // A transfer's entry (empty when it shows none), after which its changes follow on the page.
    QString entryHtml(Vorn::Data::FTAdapter* ft);
    // A running transfer's changes are to reach the page: following(ft) asks the chat page's model
    // to take the transfer's signals (its slots of the same names call the three below).
    void follow(Vorn::Data::FTAdapter* ft);
    // A new transfer: its entry, then its changes.
    void addFiletransfer(Vorn::Data::FTAdapter* ft);
    bool lastEventIsFileOffer(const Vorn::Models::ChatModel* chatModel) const;

    // The page's links, with the page's tokens.
    void accept(const QString& token);
    void cancel(const QString& token);
    void openFile(const QString& token);
    void showInFolder(const QString& token);

    // A followed transfer's changes.
    void ftStateChanged(Vorn::Data::FTAdapter* ft, int state);
    void ftProgressChanged(const QString& id, int percent, qint64 bytes);
    void onFileTransferRejected(Vorn::Data::FTAdapter* ft, int reason);

signals:
    void following(Vorn::Data::FTAdapter* ft);
    void entryAdded(const QString& html, bool incoming);
    void progressChanged(QVariant token, QVariant percent, QVariant bytes);
    // Platform transfer ids, for the file-transfer model.
    void acceptFt(QVariant id);
    void cancelFt(QVariant id);
    // A peer offered a file of a type this side may not receive.
    void refusedByType(const QString& senderId);

private:
    TransferView viewOf(Vorn::Data::FTAdapter* ft);
    Vorn::Data::FTAdapter* transferOf(const QString& token) const;
    // A transfer received to its end, the only kind whose file the page may open or show.
    Vorn::Data::FTAdapter* receivedTransferOf(const QString& token) const;
    // The file behind a finished transfer, or empty after the page learnt it is gone.
    QString existingFile(Vorn::Data::FTAdapter* ft);

    PageFeed& m_Feed;
    ConversationRows& m_Rows;
    PageTokens m_Tokens;
    QPointer<Vorn::Models::FTModel> m_FtModel;
    QList<QMetaObject::Connection> m_FtConnections;
    const Vorn::Configuration::Config* m_Config = nullptr;
};

} // namespace Chat
} // namespace Models
