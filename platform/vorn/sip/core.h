#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>

typedef struct _LinphoneAccount LinphoneAccount;
typedef struct _LinphoneCall LinphoneCall;
typedef struct _LinphoneCore LinphoneCore;
typedef struct _LinphoneCoreCbs LinphoneCoreCbs;
typedef struct _LinphoneEvent LinphoneEvent;
typedef struct _LinphoneVideoDefinition LinphoneVideoDefinition;

// The library's objects pass through signals as they are, never queued.
Q_DECLARE_OPAQUE_POINTER(LinphoneAccount*)
Q_DECLARE_OPAQUE_POINTER(LinphoneCall*)
Q_DECLARE_OPAQUE_POINTER(LinphoneEvent*)

namespace Vorn::Sip {

class SocketWake;

// One liblinphone core: the SIP stack and media engine of one connection. Its files live in a
// temporary directory of its own; a timer on the thread that made it drives the library, so every
// callback arrives there, from the event loop (faster while a call's signalling is under way, slower while
// every call is at rest); a SIP message on its UDP socket is taken up as it arrives (SocketWake). TLS servers must show
// a certificate from an authority Qt trusts (QSslConfiguration's defaults when the core is made) for their own name.
// Calls offer SRTP (SDES) beside plain RTP and take it when offered. The library logs its errors, and its signalling
// its messages as they travel: they reach the program only through ProtocolLog, redacted.
class Core : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        // The address signalling and media listen on; empty for every interface.
        QString bindAddress;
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
    // no definition of gives its default (the core's size when it was made).
    void setVideoSize(int width, int height);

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
    // Iterates faster while a call is between two steps of its signalling.
    void paceIteration();
    // Whether calls have a sound device to play on and one to record from; notes what there is.
    bool useSoundDevices(const Options& options);

    QTemporaryDir m_Dir;
    QTimer m_Iteration;
    LinphoneCore* m_Core = nullptr;
    std::unique_ptr<SocketWake> m_Wake;
    LinphoneCoreCbs* m_Callbacks = nullptr;
    int m_AvailableAudio = 3; // SoundDevices::Both
    bool m_CameraChosen = false;
    LinphoneVideoDefinition* m_DefaultVideoSize = nullptr;
};

} // namespace Vorn::Sip
