#pragma once

#include "vorn/sim/domain.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QSize>
#include <QString>
#include <QVariantMap>

#include <memory>

namespace Vorn {
namespace MediaEngine {
class TestPicture;
}

namespace Sim {

// Desktop shares: another participant presents a desktop to the user in a communication (a new one,
// when the share comes as an invitation, or one under way: a room or a conference), and the user
// may present in a share of the second back end. Every conference call of the user comes with a
// share of its own on the second back end (openConferenceShare), where the user may present to the
// parties. The service draws the presenter's desktop (a
// moving test picture) and sends each frame to a user who watches.
//
// Fixture member of an account (optional):
//   "shares": [
//     {"from": "ada@example.com", "name": "Ada Berg",   who presents
//      "afterMs": 15000,                                 the share is offered that long after the
//                                                        first sign-in, or
//      "room": "team@rooms.example.com",                 after the user joined that room (JoinRoom), or
//      "call": "+49 30 7",                               in the user's call with that number, after
//                                                        it connected
//      "library": "new",                                 "new": the second back end (frames as
//                                                        images, DxvHandler); "old" by default
//      "width": 1280, "height": 720,                    the desktop's size; 1280 x 720 by default
//      "floorHolder": true,                              optional: the user holds the floor (chooses
//                                                        what the group sees) while the other presents
//      "durationMs": 120000}                              optional: the presenter stops then
//   ]
//
// A share travels as a map (Share::toMap): "session" (its id: the communication's), "room", "from",
// "fromName", "library", "state" (Webcollab::WebcollabBase::State: 4 offered, 9 watched, 6 the user
// presents, 8 paused, 11 joined and nobody presents, 0 ended), "presenterId", "presenter" (name),
// "owner" and "floorHolder" (the user's), "sessionOwner", "roomOwner", "participantShareAvailable",
// "participantShareEnabled", "mismatched", "activeContent" (the id, Webcollab::ContentItem::idOf, of
// the content the group sees as the floor holder chose it; empty before), "participants" (the addresses
// of who is in the share besides the user: the presenter and those who joined). Every change goes to the user's
// connections as Connection::shareChanged; frames as Connection::shareFrame while the user watches; for the user's own
// share, who joins or leaves as Connection::shareUserJoined.
//
// Requests (payload "session"; NotFound for a share the user does not have, Refused when the
// share's state does not allow it): JoinShare (offered -> watched), DeclineShare (offered -> ended),
// LeaveShare (-> ended), StartPresenting (second back end, when the user owns the session or
// participants may present: -> the user presents), StopPresenting (presents -> paused),
// AllowParticipantShare ("allowed"; the room's owner only), RequestFloor (when participants may
// present: the user presents), RemoveShareParticipant ("address"; the owner or presenter only),
// SetActiveContent ("content": the presenter's content of a watched share, else NotFound; the floor
// holder only: the share's "activeContent"), RequestBaseline (a watched share: its frame goes to the
// user at once; see baselines).
class ShareDomain : public Domain
{
public:
    // What a share offer says (fixture entry or test control).
    struct Offer
    {
        int session = 0; // 0: a new communication
        QString room;
        QString call; // offered in the user's call with this number once it connected
        QString from;
        QString fromName;
        bool newLibrary = false;
        QSize size {1280, 720};
        bool sessionOwner = false;
        bool roomOwner = false;
        bool participantShareEnabled = false;
        bool mismatched = false;
        bool floorHolder = false; // the user holds the floor while someone else presents
        int afterMs = 0;
        int durationMs = 0;
    };

    explicit ShareDomain(DomainHost& host);
    ~ShareDomain() override;

    QList<Request::Kind> kinds() const override;
    bool readAccount(const QString& user, const QJsonObject& account, QString* error) override;
    Answer handle(const QString& user, const Request& request) override;
    void fillSignIn(const QString& user, SignInResult& result) const override;

    // The share of the user's conference call (its session): on the second back end, the user owns
    // it and is in it, nobody presents yet; nothing when the session has a share already. It ends
    // with the conference (endShare).
    void openConferenceShare(const QString& user, int session);
    // The share of that session ends, if there is one (its call ended).
    void endShare(const QString& user, int session);
    // The user's call (its session) with the address connected: the offers made for calls with
    // that number follow.
    void callConnected(const QString& user, int session, const QString& address);

    // Test controls. A share offered to the user now; its session id (0 for an unknown user).
    int offerShare(const QString& user, const Offer& offer);
    // The presenter stops: the share ends. False for no such share.
    bool stopPresenting(const QString& user, int session);
    // A frame of the share's desktop to the user, if watching (any image, also a null one).
    bool sendFrame(const QString& user, int session, const QImage& frame);
    // Someone joins or leaves the share (the owner hears of it).
    bool setParticipant(const QString& user, int session, const QString& address, const QString& name, bool joined);
    // The share's map; empty for none.
    QVariantMap share(const QString& user, int session) const;
    QList<int> shares(const QString& user) const;
    // How many whole pictures the user asked of the share (RequestBaseline).
    int baselines(const QString& user, int session) const;

private:
    struct Share;

    Share* find(const QString& name, int session) const;
    void tellShare(const QString& name, const Share& share) const;
    void setState(const QString& name, Share& share, int state);
    void end(const QString& name, int session);
    Answer answer(const QString& name, Share& share, const Request& request);
    void scheduleOffers(const QString& name) const;
    void onRequest(const Request& request, const QString& user);

    QHash<QString, QList<Offer>> m_Offers; // by account user: the fixture's
    QHash<QString, QSet<int>> m_CallsUp; // by account user: the calls awaiting a fixture's share
    QHash<QString, QList<std::shared_ptr<Share>>> m_Shares; // by account user
    mutable QHash<QString, bool> m_Scheduled;
    // The context of the domain's timers and connections: they go with the domain.
    std::unique_ptr<QObject> m_Context;
};

} // namespace Sim
} // namespace Vorn
