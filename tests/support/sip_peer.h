#pragma once

#include <QList>
#include <QObject>
#include <QSize>
#include <QString>

#include <memory>

typedef struct _LinphoneAccount LinphoneAccount;
typedef struct _LinphoneCall LinphoneCall;
typedef struct _LinphoneCore LinphoneCore;
typedef struct _LinphoneEvent LinphoneEvent;

namespace Vorn::Sip {
class Core;
}

// A SIP user agent of the test's own on liblinphone: the other party of the SIP tests, on a core like
// the program's (Vorn::Sip::Core), so it works while the test waits in the event loop (QTRY_*,
// QSignalSpy::wait). It listens on loopback only and opens no sound device: its calls play playFile
// (silence when empty) and write what they receive into recordFile (when given).
class SipPeer : public QObject
{
    Q_OBJECT

public:
    enum class Registration { None, Progress, Ok, Cleared, Failed };
    // What the peer's current (or last) call went through, in the library's terms.
    enum class CallState {
        Idle,
        IncomingReceived,
        OutgoingProgress,
        OutgoingRinging,
        Connected,
        StreamsRunning,
        Paused,
        PausedByRemote,
        Error,
        End,
        Released,
        Other,
    };
    Q_ENUM(CallState)

    struct Account
    {
        QString user;
        QString password;
        QString domain;
        // The registrar, also the outbound proxy: "sip:host:port;transport=tls".
        QString registrar;
        // A CA file the peer trusts for TLS (the server's name is checked too).
        QString caCertificateFile;
    };

    explicit SipPeer(
        const QString& playFile = QString(), const QString& recordFile = QString(), QObject* parent = nullptr);
    ~SipPeer() override;
    SipPeer(const SipPeer&) = delete;
    SipPeer& operator=(const SipPeer&) = delete;

    // Registers (REGISTER with digest authentication); registration() follows.
    void signIn(const Account& account);
    Registration registration() const { return m_Registration; }
    // The SIP status of the last refused registration (401, 403, ...), 0 when none was refused.
    int registrationRefusal() const { return m_RegistrationRefusal; }

    // Calls an address ("sip:bob@localhost") through the registrar.
    bool call(const QString& address);
    // Answers the ringing incoming call.
    bool answer();
    // Ends the current call (BYE, or CANCEL while it rings).
    bool hangUp();
    // Turns down the ringing incoming call with that SIP status: 486 busy, 603 declined, 480 not
    // available now.
    bool decline(int status);
    // Holds and resumes the current call (re-INVITE with the audio sendonly, then sendrecv again).
    bool hold();
    bool resume();
    // Hands the current call to an address (a blind transfer, REFER): the other party is to call it.
    // How that goes, as the other party tells it: transferState() (Other until it tells; Error when the
    // REFER was refused or the new call failed, Connected once it connected).
    bool transfer(const QString& address);
    CallState transferState() const { return m_TransferState; }
    // What the peer's calls from now on offer: SRTP (SDES keys) beside plain RTP, only SRTP
    // (RTP/SAVP, no call without it), or plain RTP only (the library still takes keys offered to it,
    // so such a peer stands for one without SRTP only in the calls it places). Like the program, a
    // new peer offers SRTP beside plain RTP.
    enum class Encryption { None, Srtp, SrtpMandatory };
    Q_ENUM(Encryption)
    void setEncryption(Encryption encryption);
    // Whether the current call's media is SRTP, as the library reports it.
    bool callEncrypted() const;
    // Audio packets the current call received so far.
    quint64 audioPacketsReceived() const;
    // Whether the peer's calls from now on offer video (placed) and take it (answered, also when the
    // other side adds it to a call under way), sent from a
    // synthetic camera (a moving test pattern), or the library's still picture (StillPicture) when
    // still, at cameraSize (the library's definition names: "qvga", "vga", ...); a new peer offers none.
    void setVideo(bool video, const char* cameraSize = "qvga", bool still = false);
    // Whether the current call carries video, as offer and answer settled it; the video packets it
    // received so far.
    bool callHasVideo() const;
    // Offers video in the current call (a re-INVITE), or takes it away.
    bool updateCallVideo(bool video);
    quint64 videoPacketsReceived() const;
    // The size of the pictures the current call's video brings, as the peer decodes them; invalid
    // before the first.
    QSize receivedVideoSize() const;
    // Gives a core a synthetic camera (the media engine's moving test pattern) taking pictures at
    // size, and makes it the core's camera; false when the engine has none.
    static bool useSyntheticCamera(LinphoneCore* core, const char* size);
    // The synthetic camera's device id.
    static const char* const SyntheticCamera;
    // The device id of the library's still picture, a camera every core lists.
    static const char* const StillPicture;
    // The tones the other party sent in the current (or last) call, in order.
    QString receivedTones() const { return m_Tones; }
    CallState callState() const { return m_CallState; }
    QList<CallState> callStates() const { return m_CallStates; }
    // The SIP status that ended the last call, 0 when it ended without one.
    int callEndStatus() const { return m_CallEndStatus; }
    // The other party's address of the current (or last) call.
    QString remoteAddress() const { return m_RemoteAddress; }

    // Publishes a state of an event package for a resource through the registrar (PUBLISH), as a
    // voice-mail system publishes a user's summary ("message-summary",
    // "application/simple-message-summary"); false when the library would not send it.
    bool publish(const QString& resource, const QByteArray& event, const QByteArray& type, const QByteArray& body);
    // Sends a NOTIFY of an event package to an address outside any subscription.
    bool notifyUnasked(const QString& address, const QByteArray& event, const QByteArray& type, const QByteArray& body);

signals:
    void registrationChanged(SipPeer::Registration registration);
    void callStateChanged(SipPeer::CallState state);

private:
    void onRegistrationStateChanged(LinphoneAccount* account, int state);
    void onCallStateChanged(LinphoneCall* call, int state);
    void onDtmfReceived(LinphoneCall* call, int dtmf);

    std::unique_ptr<Vorn::Sip::Core> m_Sip;
    LinphoneCore* m_Core;
    LinphoneCall* m_Call = nullptr; // referenced while it is the peer's call
    QList<LinphoneEvent*> m_Events; // referenced: what the peer published or notified
    Registration m_Registration = Registration::None;
    int m_RegistrationRefusal = 0;
    CallState m_CallState = CallState::Idle;
    CallState m_TransferState = CallState::Other;
    QList<CallState> m_CallStates;
    int m_CallEndStatus = 0;
    QString m_RemoteAddress;
    QString m_Tones;
    bool m_Video = false;
};
