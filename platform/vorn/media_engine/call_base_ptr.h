#pragma once

#include <QObject>

namespace Vorn {
namespace MediaEngine {

// One call of a communication session as the service reports it: its state and its type. The
// session owns it; closed() is its last word.
class CallBasePtr : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int callState READ getCallState NOTIFY callStateChanged)
    Q_PROPERTY(int type READ getType CONSTANT)

public:
    enum CallState {
        NoCall = 0,
        Calling = 1,
        Incoming = 2,
        Connected = 3,
        ConnectedVideo = 5,
        Held = 7,
        CallingVideo = 11,
        IncomingVideo = 12,
    };
    Q_ENUM(CallState)

    enum Type {
        AudioCall = 0,
        VideoCall = 1,
        PhoneCall = 2, // placed through the user's desk phone
        ConferenceVideoCall = 4,
        ConferencePhoneCall = 5,
    };
    Q_ENUM(Type)

    CallBasePtr(int type, int callState, QObject* parent);

    int getCallState() const { return m_CallState; }
    void setCallState(int callState);
    int getType() const { return m_Type; }
    // Placed through the user's desk phone ("Call from phone").
    bool isCallFromPhone() const { return m_Type == PhoneCall || m_Type == ConferencePhoneCall; }
    // A video call, or a call whose state carries video.
    bool hasVideo() const
    {
        return m_Type == VideoCall || m_Type == ConferenceVideoCall || m_CallState == ConnectedVideo
            || m_CallState == CallingVideo || m_CallState == IncomingVideo;
    }
    // Connected or held: a call another can join or be handed to.
    bool isEstablished() const { return m_CallState == Connected || m_CallState == Held; }

    // The call ended: state NoCall, then closed().
    void close();

signals:
    void callStateChanged();
    void closed();

private:
    int m_Type;
    int m_CallState;
};

} // namespace MediaEngine
} // namespace Vorn
