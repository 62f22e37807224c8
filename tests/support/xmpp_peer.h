#pragma once

#include <QList>
#include <QObject>
#include <QSslError>
#include <QString>
#include <QVariantMap>

#include <QXmppClient.h>
#include <QXmppMessage.h>
#include <QXmppPresence.h>
#include <QXmppRosterIq.h>

class PrivateXmppServer;
class QXmppMucManager;
class QXmppMucRoom;

// The other party in a test: a plain QXmpp client signed in to an account of a PrivateXmppServer, which the
// test drives (roster, presence, chat, rooms) and whose received stanzas it checks. Every wait ends
// once its condition holds, or after Timeout with false.
class XmppPeer : public QObject
{
    Q_OBJECT
public:
    static constexpr int Timeout = 20000;

    explicit XmppPeer(QObject* parent = nullptr);
    ~XmppPeer() override;

    // The configuration a client of the server uses: STARTTLS on its port (direct TLS on the other
    // with directTls), certificate errors not ignored, the server's CA trusted only with trustServer.
    static QXmppConfiguration configuration(const PrivateXmppServer& server, const QString& user,
        const QString& password, bool trustServer = true, bool directTls = false);

    // Signs in and waits until connected (initial presence sent) and the server answers a ping. False
    // with the client's error.
    bool signIn(
        const PrivateXmppServer& server, const QString& user, const QString& password, QString* error = nullptr);
    bool signIn(const QXmppConfiguration& configuration, QString* error = nullptr);
    // signIn() in two halves, so that many peers sign in at once: startSignIn() of each, then
    // finishSignIn() of each, which waits as signIn() does.
    void startSignIn(const QXmppConfiguration& configuration);
    bool finishSignIn(QString* error = nullptr);
    // Ends the stream with an unavailable presence and waits (within Timeout) until the server, having
    // read both, closes the connection.
    void signOut();
    bool waitForDisconnected();
    bool isConnected() const { return m_Client.isConnected(); }
    QXmppClient::Error lastError() const { return m_LastError; }
    // The certificate errors of the last sign-in (none with a trusted server).
    const QList<QSslError>& sslErrors() const { return m_SslErrors; }

    // Waits for the server's answer to a ping: everything sent before has reached the server.
    bool sync();
    // Waits for an answer (a result or an error) from that address, a room say, to a question: what
    // was sent to it before has been handled there, and what it sent on has been routed.
    bool syncWith(const QString& address);
    // Waits until the server no longer has the session of that full address: it refuses an iq to a
    // session it let go of, while one it still routes to a closing stream goes unanswered.
    bool waitUntilGone(const QString& fullJid);

    // Stores the account's vCard (the name, and a photo when given) and waits for the server to take it.
    bool publishVCard(const QString& fullName, const QByteArray& photo = {}, const QString& photoType = {});

    QXmppClient& client() { return m_Client; }
    QString bareJid() { return m_Client.configuration().jidBare(); }

    // Roster and presence.
    bool subscribe(const QString& bareJid);
    bool acceptSubscription(const QString& bareJid);
    bool refuseSubscription(const QString& bareJid);
    bool waitForSubscriptionRequest(const QString& fromBareJid);
    // Waits for a roster item whose subscription is the given one (both, to, from, none).
    bool waitForRosterItem(const QString& bareJid, QXmppRosterIq::Item::SubscriptionType subscription);
    void setPresence(QXmppPresence::AvailableStatusType status, const QString& statusText = {});
    // Waits for the last presence from any resource of bareJid to be of that type (and status text).
    bool waitForPresence(
        const QString& bareJid, QXmppPresence::Type type = QXmppPresence::Available, const QString& statusText = {});

    // Chat. sendChat() returns the message's id.
    QString sendChat(const QString& to, const QString& body, bool requestReceipt = true);
    void sendChatState(const QString& to, QXmppMessage::State state);
    // Answering receipt requests is on by default; off, the peer never confirms a delivery.
    void setAnswersReceipts(bool answers);
    bool waitForMessage(const QString& fromBareJid, const QString& body, QXmppMessage* message = nullptr);
    bool waitForChatState(const QString& fromBareJid, QXmppMessage::State state);
    bool waitForReceipt(const QString& messageId);
    // Ids of the sent messages whose delivery the other side confirmed so far.
    const QList<QString>& receipts() const { return m_Receipted; }
    const QList<QXmppMessage>& messages() const { return m_Messages; }

    // Rooms. Joins (creating the room as an instant room if it does not exist yet) and waits for
    // the own presence; null with the error text when the room refuses.
    QXmppMucRoom* joinRoom(
        const QString& roomJid, const QString& nick, const QString& password = {}, QString* error = nullptr);
    // Creates a room with its configuration form's fields set (e.g. "muc#roomconfig_roomsecret"),
    // unlocked for others once this returns true.
    bool createRoom(const QString& roomJid, const QString& nick, const QVariantMap& fields, QString* error = nullptr);
    // Gives the address that affiliation with a room this peer owns ("member", "none", ...) and
    // waits for the room to take it.
    bool setAffiliation(const QString& roomJid, const QString& bareJid, const QString& affiliation);
    QXmppMucManager& rooms() { return *m_Rooms; }

private:
    enum class Answer { None, Result, Error };

    // Sends the request and waits for its answer.
    Answer request(const QXmppIq& iq);
    void onMessage(const QXmppMessage& message);
    void onPresence(const QXmppPresence& presence);
    bool configureRoom(const QString& roomJid, const QVariantMap& fields, QString* error);

    QXmppClient m_Client;
    QXmppMucManager* m_Rooms = nullptr; // owned by the client
    bool m_AnswersReceipts = true;
    bool m_SigningOut = false;
    QXmppClient::Error m_LastError = QXmppClient::NoError;
    QList<QSslError> m_SslErrors;
    int m_Disconnections = 0;
    QList<QXmppMessage> m_Messages;
    QList<QXmppPresence> m_Presences;
    QList<QString> m_Receipted; // ids of messages the other side confirmed
    QList<QString> m_CreatedRooms; // rooms whose join created them (status 201)
};
