#pragma once

#include "vorn/sip/login_address.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

typedef struct _LinphoneAccount LinphoneAccount;
typedef struct _LinphoneAddress LinphoneAddress;
typedef struct _LinphoneCall LinphoneCall;
typedef struct _LinphoneCallParams LinphoneCallParams;
typedef struct _LinphoneCore LinphoneCore;
typedef struct _LinphoneCoreCbs LinphoneCoreCbs;
typedef struct _LinphoneEvent LinphoneEvent;
typedef struct _LinphoneVideoDefinition LinphoneVideoDefinition;

// The library's objects pass through signals as they are, never queued.
Q_DECLARE_OPAQUE_POINTER(LinphoneAccount*)
Q_DECLARE_OPAQUE_POINTER(LinphoneCall*)
Q_DECLARE_OPAQUE_POINTER(LinphoneEvent*)

namespace Vorn::Sip {

class Admission;
class DatagramFilter;
class RequestGate;
class SocketWake;

// One liblinphone core: the SIP stack and media engine of one connection. Its files live in a
// temporary directory of its own; a timer on the thread that made it drives the library, so every
// callback arrives there, from the event loop (faster while a call's signalling is under way, slower while
// every call is at rest); a SIP message on its UDP socket is taken up as it arrives (SocketWake). TLS servers must show
// a certificate from an authority Qt trusts (QSslConfiguration's defaults when the core is made) for their own name.
// Calls offer SRTP (SDES keys on the secure profile; the library offers plain RTP again to a party that
// refuses it) and take it when offered, also keys offered on the plain profile (SdesProfile). The library
// logs its errors, and its signalling its messages as they travel: they reach the program only through
// ProtocolLog, redacted. What arrives passes a RequestGate first, which refuses what the program does not
// carry (Admission) and gives the library the user's password only for what the registrar answers; the
// library's chat is off.
class Core : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        // The address signalling and media listen on; empty for every interface.
        QString bindAddress;
        // The user's registrar, when the core is an account's: the core then signals over its
        // transport only, listens on no port of its own for TCP and TLS (requests come over the
        // connection it opened to the registrar) and takes UDP datagrams from the registrar's
        // addresses only (DatagramFilter). Unset, it takes all three from anyone (the tests' parties).
        struct Registrar
        {
            LoginAddress::Transport transport = LoginAddress::Transport::Udp;
            QList<QHostAddress> addresses;
        };
        std::optional<Registrar> registrar;
        // Files instead of the sound devices: calls play playFile (16-bit linear WAV; silence when
        // empty, see writeSilence) and write what they receive into recordFile (nowhere when empty);
        // nothing rings.
        bool mediaFiles = false;
        QString playFile;
        QString recordFile;
        // Called with the core before it starts: a test gives the media engine sound cards of its own.
        std::function<void(LinphoneCore*)> beforeStart;
        // Takes the machine as one without sound devices, whatever the library lists (tests).
        bool noSoundDevices = false;
        // The picture the library's still-picture camera shows; empty for the library's own, which it
        // looks for among other packages' files (tests choose their own).
        QString stillPicture;
    };

    Core(const Options& options, QObject* parent);
    ~Core() override;
    Core(const Core&) = delete;
    Core& operator=(const Core&) = delete;

    // Null when the library could not make a core.
    LinphoneCore* core() const { return m_Core; }
    // The sound devices calls have (SoundDevices::available()); without a device to play on and
    // one to record from, calls go on the null device: silence out, nothing heard.
    int availableAudio() const { return m_AvailableAudio; }
    // Whether video calls have a camera to send from: the one the user chose, or the library's
    // default unless that is its still-picture stand-in for a machine without a camera.
    bool hasCamera() const;
    // The camera of the calls to come: a device id the library lists, empty for its default.
    void setCamera(const QByteArray& id);
    // The size the camera's pictures are taken and sent at, in calls to come; one the library has
    // no definition of gives its default (the core's size when it was made). The still-picture
    // camera's picture is scaled to it (a black one when there is none).
    void setVideoSize(int width, int height);

    // Places a call (linphone_core_invite_address_with_params) with the credentials the registrar
    // asked for last ahead in its INVITE; null when the library could not. A call under way is held.
    LinphoneCall* invite(const LinphoneAddress* address, const LinphoneCallParams* params);
    // Whether what arrives is screened (RequestGate::isInstalled).
    bool screensRequests() const;
    // What the core takes of the requests that come (the gate's screen); a REFER within a call passes
    // its own screen (Admission::setReferScreen) before the library takes it.
    Admission& admission() { return *m_Admission; }
    // Whether every request that reaches the library came from the registrar: the core is an account's
    // (Options::registrar) and, over UDP, its socket takes the registrar's datagrams only. A call's
    // other party then came through the registrar.
    bool onlyFromRegistrar() const;

    // Hangs up each call. The library may tell a call's end at once, from within, whose handlers take it
    // out of their lists and let it go: each is held until its turn has passed.
    static void terminate(const QList<LinphoneCall*>& calls);

    // Ten seconds of silence as 16-bit linear mono WAV at 8 kHz, what a core of mediaFiles plays
    // into its calls by default; false when the file cannot be written.
    static bool writeSilence(const QString& path);

signals:
    // LinphoneRegistrationState and LinphoneCallState values.
    void registrationChanged(LinphoneAccount* account, int state);
    void callStateChanged(LinphoneCall* call, int state);
    void dtmfReceived(LinphoneCall* call, int dtmf);
    // How the call the other party of a call the user transferred placed to the target is going
    // (a LinphoneCallState), as that party tells it.
    void transferStateChanged(LinphoneCall* call, int state);
    // A subscription changed state (a LinphoneSubscriptionState); a NOTIFY came with that event
    // package's body (the library matched it to its subscription's dialog, or made an event of its
    // own for one outside any).
    void subscriptionStateChanged(LinphoneEvent* event, int state);
    void notifyReceived(LinphoneEvent* event, const QByteArray& body);

private:
    friend struct CoreCallbacks;

    void trustQtsAuthorities();
    void setTransports(const Options& options);
    void iterate();
    // Iterates faster while a call is between two steps of its signalling.
    void paceIteration();
    // Whether calls have a sound device to play on and one to record from; notes what there is.
    bool useSoundDevices(const Options& options);
    // The still-picture camera sends its picture at the picture's own size (the library's decoder
    // scales by whole factors only): it gets a copy of the size calls send at.
    void fitStillPicture(int width, int height);

    QTemporaryDir m_Dir;
    QTimer m_Iteration;
    LinphoneCore* m_Core = nullptr;
    std::unique_ptr<Admission> m_Admission;
    std::unique_ptr<RequestGate> m_Gate;
    std::unique_ptr<SocketWake> m_Wake;
    std::unique_ptr<DatagramFilter> m_Filter;
    LinphoneCoreCbs* m_Callbacks = nullptr;
    int m_AvailableAudio = 3; // SoundDevices::Both
    bool m_Registrar = false; // Options::registrar was set
    bool m_CameraChosen = false;
    LinphoneVideoDefinition* m_DefaultVideoSize = nullptr;
    QString m_StillPicture; // the still-picture camera's picture as found, before fitStillPicture
};

} // namespace Vorn::Sip
