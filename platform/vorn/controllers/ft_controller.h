#pragma once

#include "vorn/backend/chat_record.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>

namespace Vorn {
namespace Configuration {
class Config;
}
namespace Contacts {
class IContact;
}
namespace Data {
class FTAdapter;
}
namespace Databases {
class Comms;
}
namespace Models {
class FTModel;
}
namespace Requests {
class RequestChannel;
}
namespace Backend {
class Connection;
}
namespace Controllers {

class ChatHistory;
class ChatInterface;

// The session's file transfers: one file-transfer model per party, the files the user sends
// (after the provider's type and size rules; only while the service can take them, canSend) and
// the offers the service brings, which it applies to their transfers. Transfers that end are
// written to the history database.
class FtController : public QObject
{
    Q_OBJECT
public:
    FtController(Vorn::Requests::RequestChannel* requests, const Vorn::Configuration::Config* config, QObject* parent);

    // The user's IM address: the sender of the user's files.
    void setOwnAddress(const QString& address) { m_OwnAddress = address; }
    void setCommsDb(Vorn::Databases::Comms* database);
    void attach(Vorn::Backend::Connection* connection);
    // The transfers of the moment (sign-in, reconnection): others that were under way have ended.
    void load(const QList<Vorn::Backend::FileTransferRecord>& transfers);

    // The file-transfer model of the contact's IM address, made on first asking; null for a
    // contact without one.
    Vorn::Models::FTModel* getCreateFTModel(const Vorn::Contacts::IContact* contact);
    Vorn::Models::FTModel* getCreateFTModel(const QString& address);
    // Whether the service takes the user's files: as the sign-in said, then as it tells
    // (Connection::fileSendingChanged).
    bool canSend() const { return m_Sending; }
    void setSending(bool sending);
    // The file types never sent or received (configuration id 172), lower case without dots.
    QStringList prohibitedExtensions() const;
    // The file's type is allowed.
    bool isAcceptedFile(const QString& path) const;

public slots:
    // Offers the file to the chat's party (one-to-one chats only). A file of a refused type goes
    // nowhere and the chat reports ftRejectedByExtension(); none goes while canSend() is false.
    void startFileTransfer(Vorn::Controllers::ChatInterface* chat, const QString& path);

signals:
    void sendingChanged();

private:
    void applyTransfer(const Vorn::Backend::FileTransferRecord& record);
    void receiveData(const QString& id, const QByteArray& chunk);
    void offerArrived(Vorn::Models::FTModel* model, const Vorn::Backend::FileTransferRecord& record);
    // Writes the transfer to the history whenever it ends.
    void track(Vorn::Data::FTAdapter* ft);

    QPointer<Vorn::Requests::RequestChannel> m_Requests;
    const Vorn::Configuration::Config* m_Config;
    QString m_OwnAddress;
    QHash<QString, Vorn::Models::FTModel*> m_Models; // by lower-case address; children
    ChatHistory* m_History; // child
    QMetaObject::Connection m_Changed;
    QMetaObject::Connection m_Data;
    QMetaObject::Connection m_SendingChanged;
    bool m_Sending = true;
};

} // namespace Controllers
} // namespace Vorn
