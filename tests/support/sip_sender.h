#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUdpSocket>

#include <optional>

// A scripted SIP party for the hostile cases: it sends requests as a test words them, over UDP from an
// address of the test's choosing (a second loopback address stands for a host that is not the
// registrar), keeps every message that reaches it and answers requests as a plain user agent would
// (180 and 200 with its own SDP to an INVITE, 200 to the rest), so that a test sees exactly what the
// other side sent. It authenticates with digest when challenged, as the user setAccount() names, and
// can register its address as that user's contact, so that the registrar routes the user's calls to it.
// RTP packets sent to its media port are kept as they arrive, for a look at the packets themselves.
class SipSender : public QObject
{
    Q_OBJECT
public:
    struct Message
    {
        QByteArray raw;
        QByteArray method; // a request's; a response's is its CSeq's
        int status = 0; // a response's

        bool isRequest() const { return status == 0; }
        // The value of the first header of that name (case-insensitive, compact forms too).
        QByteArray header(const QByteArray& name) const;
        QList<QByteArray> headers(const QByteArray& name) const;
        QByteArray body() const;
        QByteArray callId() const { return header("Call-ID"); }
        // The tag parameter of the To header.
        QByteArray toTag() const;
        static Message parse(const QByteArray& raw);
    };

    explicit SipSender(const QString& localAddress, QObject* parent = nullptr);
    ~SipSender() override;

    bool isBound() const { return m_Sip.state() == QAbstractSocket::BoundState; }
    QString address() const { return m_Local; }
    quint16 port() const { return m_Sip.localPort(); }
    quint16 mediaPort() const { return m_Media.localPort(); }

    // Where requests go: host and port of UDP (the registrar, or the program's own port).
    void setTarget(const QString& host, quint16 port);
    // The user this sender is (From), and the password it answers a challenge with.
    void setAccount(const QString& user, const QString& password, const QString& domain);

    // Sends a request to the target; its Call-ID (a new one unless given). headers: whole lines
    // ("Event: presence"); a body goes with its type.
    QByteArray send(const QByteArray& method, const QByteArray& requestUri, const QList<QByteArray>& headers = {},
        const QByteArray& contentType = {}, const QByteArray& body = {}, const QByteArray& callId = {});
    // Sends the message as it is, to the target.
    void sendRaw(const QByteArray& message);
    // The final response to the request of that Call-ID, once it came: a challenge is answered once with
    // the account's credentials, an INVITE's 2xx acknowledged. None when nothing came in time.
    std::optional<Message> finalResponse(const QByteArray& callId, int timeoutMs);
    // Whether any response to that Call-ID came within the time.
    bool answered(const QByteArray& callId, int timeoutMs);
    // Cancels the INVITE of that Call-ID while it rings.
    void cancel(const QByteArray& callId);
    // Ends the call of that Call-ID (BYE within its dialog).
    void bye(const QByteArray& callId);
    // Drops what the sender keeps of the request of that Call-ID (a flood's many).
    void forget(const QByteArray& callId);
    // How many of the requests sent got any response.
    int answeredCount() const { return m_Answered; }
    // Registers the sender's address as the account's contact at the target.
    bool registerContact(int timeoutMs);

    // The next request of that method within a dialog is answered with a challenge (407) of the
    // registrar's realm, as a party that wants the user's credentials would.
    void challengeNext(const QByteArray& method) { m_Challenge = method; }

    // Every request that reached the sender, in turn.
    QList<Message> requests() const { return m_Requests; }
    // The RTP packets that reached the media port, in turn.
    QList<QByteArray> mediaPackets() const { return m_MediaPackets; }
    // An audio offer or answer of PCMU and tones to the media port; with a crypto line
    // ("a=crypto:1 AES_CM_128_HMAC_SHA1_80 inline:..."), SDES keys on a plain RTP/AVP line.
    QByteArray sdp(const QByteArray& crypto = {}) const;
    // The answer to an offer: on its profile, with a key of the sender's for the first suite offered
    // where the offer has keys (answersSrtp), or the offer refused (488) where it requires SRTP and
    // the sender takes none.
    void setAnswersSrtp(bool answers) { m_AnswersSrtp = answers; }
    // A crypto line of a new random key: "a=crypto:<tag> AES_CM_128_HMAC_SHA1_80 inline:<key>".
    static QByteArray cryptoLine(int tag = 1);
    // The first crypto line of an SDP's audio, empty when it has none.
    static QByteArray cryptoOf(const QByteArray& sdp);

private:
    struct Sent
    {
        QByteArray request;
        QByteArray method;
        QByteArray requestUri;
        QList<QByteArray> headers;
        QByteArray contentType;
        QByteArray body;
        int cseq = 1;
        bool authenticated = false;
        std::optional<Message> final;
        bool answered = false;
        QByteArray toTag;
        QByteArray remoteTarget;
        QList<QByteArray> routes;
    };

    QByteArray build(const QByteArray& callId, Sent& sent) const;
    void onSipReadable();
    void onResponse(const Message& response);
    void onRequest(const Message& request, const QHostAddress& from, quint16 port);
    void reply(const Message& request, int status, const QByteArray& reason, const QHostAddress& to, quint16 port,
        const QByteArray& contentType = {}, const QByteArray& body = {}, const QByteArray& extra = {});
    void acknowledge(const QByteArray& callId, Sent& sent, const Message& response);
    QByteArray authorization(const Message& challenge, const Sent& sent) const;
    // The answer's SDP, empty when the offer cannot be taken.
    QByteArray answer(const QByteArray& offer) const;
    void inDialog(const QByteArray& callId, const QByteArray& method);

    QString m_Local;
    QUdpSocket m_Sip;
    QUdpSocket m_Media;
    QString m_TargetHost;
    quint16 m_TargetPort = 0;
    QString m_User = QStringLiteral("stranger");
    QString m_Password;
    QString m_Domain = QStringLiteral("localhost");
    QByteArray m_Tag;
    QByteArray m_Challenge;
    bool m_AnswersSrtp = true;
    QHash<QByteArray, Sent> m_Sent; // by Call-ID
    QList<Message> m_Requests;
    QList<QByteArray> m_MediaPackets;
    int m_Answered = 0;
};
