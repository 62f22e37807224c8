#pragma once

#include "vorn/sim/call_record.h"
#include "vorn/sim/domain.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>

#include <functional>
#include <optional>

namespace Vorn {
namespace Sim {

// The calls under way: their state (ringing out or in, connected, held), the user's microphone,
// recording, and the tones the user sends. A call belongs to a communication session of the
// communications domain (its id). The client hears every change as Connection::callChanged and
// the end of a call as Connection::callEnded; the sign-in result carries the calls of the moment.
//
// Fixture member of an account:
//   "calls": {
//     "answerAfterMs": 3000,             optional: the other party answers a call the user places
//                                          after that long; without it the call rings until a test
//                                          connects it
//     "incoming": [                      optional: calls that ring in after the user's first sign-in
//       {"address": "+49 30 1234", "media": "audio", "afterMs": 20000}
//     ]
//   }
//
// Requests: AnswerCall (a call ringing in), EndCall (any call), HoldCall (hold a connected call,
// resume a held one), MuteCall (a connected or held call), SendDtmf (a connected call, digits of
// 0-9, "*", "#", ","). A call that is not there is NotFound; one in the wrong state Refused.
// ConfigureMedia sets the user's media settings (camera, capture resolution, gain control,
// recording directory); a negative profile level is Refused.
class CallsDomain : public Domain
{
public:
    explicit CallsDomain(Service& service);

    QList<Request::Kind> kinds() const override;
    bool readAccount(const QString& user, const QJsonObject& account, QString* error) override;
    Answer handle(const QString& user, const Request& request) override;
    void fillSignIn(const QString& user, SignInResult& result) const override;

    // The communications domain started a call of the user ("audio", "video" or "deskphone").
    void placeCall(const QString& user, int session, const QString& address, const QString& media);
    // The service signed the user in; the first time starts the fixture's incoming calls.
    void userSignedIn(const QString& user);

    // Test controls; false (or 0) for an unknown user or call.
    // A call from that address rings in; its session id.
    int ringIn(const QString& user, const QString& address, const QString& media = QStringLiteral("audio"));
    // The other party answered (or the call connected that long ago).
    bool connectCall(const QString& user, int session, const QDateTime& since = QDateTime::currentDateTimeUtc());
    // The other party hung up.
    bool endCall(const QString& user, int session);
    bool setRecording(const QString& user, int session, bool recording);
    QList<CallRecord> calls(const QString& user) const { return m_Calls.value(accountUser(user)); }
    std::optional<CallRecord> call(const QString& user, int session) const;
    // The media settings the user's client applied last (ConfigureMedia), empty before.
    QVariantMap mediaSettings(const QString& user) const { return m_MediaSettings.value(accountUser(user)); }

private:
    struct IncomingCall
    {
        QString address;
        QString media;
        int afterMs = 0;
    };

    // Applies the change to the user's call and tells the user; false without that call.
    bool change(const QString& user, int session, const std::function<void(CallRecord&)>& apply);
    int indexOf(const QString& name, int session) const;
    Answer answer(const QString& user, const Request& request);

    QHash<QString, QList<CallRecord>> m_Calls; // by account user
    QHash<QString, int> m_AnswerAfter; // by account user; absent: never by itself
    QHash<QString, QList<IncomingCall>> m_Incoming;
    QSet<QString> m_Started; // users whose incoming calls are under way
    QHash<QString, QVariantMap> m_MediaSettings; // by account user
};

} // namespace Sim
} // namespace Vorn
