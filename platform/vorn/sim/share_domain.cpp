/*
 * Simulates screen shares offered to a user and the requests the user makes in them. Offers read
 * from the fixture become live shares by three routes: a timer after the first sign-in, the
 * joining of a room, or a connected call; offerShare then creates the share. From there a share is
 * found by user and session number, answer checks each request against its state, and setState
 * switches the state, the test picture and the news to the connections together. Ending a share
 * takes it out of the user's list, so pointers and references to it must not be used afterwards.
 */
#include "vorn/sim/share_domain.h"

#include "vorn/backend/media_engine/test_picture.h"
#include "vorn/backend/webcollab/content_item.h"
#include "vorn/sim/calls_settings.h"
#include "vorn/sim/connection.h"
#include "vorn/sim/domain_host.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTimer>

namespace Vorn {
namespace Sim {

namespace {

const QString Section = QStringLiteral("shares");
// Used both to read the session from a request's payload and to name it in the map sent to
// connections.
const QString SessionKey = QStringLiteral("session");

// The user's states, as Webcollab::WebcollabBase::State numbers them.
enum UserState { Ended = 0, Offered = 4, Presenting = 6, Paused = 8, Watching = 9, Joined = 11 };

// Stands in presenterId when the user presents, where otherwise the address of the other presenter
// is.
const QString OwnPresenter = QStringLiteral("self");

} // namespace

// One live share of one user. It keeps its own copy of the offer, so a granted right or an
// assigned session number does not alter the fixture's offer.
struct ShareDomain::Share
{
    Offer offer;
    int state = Offered;
    QString presenterId;
    QString presenter;
    QString activeContent;
    int baselines = 0;
    QImage latest; // the presenter's picture drawn last
    QHash<QString, QString> participants; // address to name
    std::unique_ptr<MediaEngine::TestPicture> picture;

    bool userPresents() const { return presenterId == OwnPresenter; }
    // Presenting implies the floor; otherwise the offer decides.
    bool userHoldsFloor() const { return userPresents() || offer.floorHolder; }
    QString content() const
    {
        // Empty without a presenter, which SetActiveContent relies on to reject a content that is
        // not there.
        return presenterId.isEmpty() ? QString() : Webcollab::ContentItem::idOf(offer.session, presenterId);
    }
    // Who is in the share besides the user: the presenter and those who joined.
    QStringList members() const
    {
        QStringList in = participants.keys();
        // Participants are keyed in lower case, so the presenter is lowered as well to be listed
        // once. Presenter "Bob" with participant "ann" gives "bob", "ann"; if "bob" has joined
        // too, nothing is prepended.
        if (!presenterId.isEmpty() && !userPresents() && !in.contains(presenterId.toLower()))
            in.prepend(presenterId.toLower());
        return in;
    }
    QVariantMap toMap() const
    {
        return {{SessionKey, offer.session}, {QStringLiteral("room"), offer.room}, {QStringLiteral("from"), offer.from},
            {QStringLiteral("fromName"), offer.fromName},
            {QStringLiteral("library"), offer.newLibrary ? QStringLiteral("new") : QStringLiteral("old")},
            {QStringLiteral("state"), state}, {QStringLiteral("presenterId"), presenterId},
            {QStringLiteral("presenter"), presenter}, {QStringLiteral("owner"), userPresents()},
            {QStringLiteral("floorHolder"), userHoldsFloor()}, {QStringLiteral("sessionOwner"), offer.sessionOwner},
            {QStringLiteral("roomOwner"), offer.roomOwner},
            {QStringLiteral("participantShareAvailable"), offer.newLibrary},
            {QStringLiteral("participantShareEnabled"), offer.participantShareEnabled},
            {QStringLiteral("mismatched"), offer.mismatched}, {QStringLiteral("activeContent"), activeContent},
            {QStringLiteral("participants"), members()}};
    }
};

ShareDomain::ShareDomain(DomainHost& host)
    : Domain(host)
    , m_Context(std::make_unique<QObject>())
{
    // JoinRoom is not among this domain's kinds, so it is watched rather than answered. One join
    // is looked up in the offers of each user signed in at that moment.
    host.watchRequests(m_Context.get(), [this](const Request& request) {
        if (request.kind != Request::JoinRoom)
            return;
        for (const QString& user : this->host().signedInUsers())
            onRequest(request, accountUser(user));
    });
}

ShareDomain::~ShareDomain() = default;

QList<Request::Kind> ShareDomain::kinds() const
{
    return {Request::JoinShare, Request::DeclineShare, Request::LeaveShare, Request::StartPresenting,
        Request::StopPresenting, Request::AllowParticipantShare, Request::RequestFloor, Request::RemoveShareParticipant,
        Request::SetActiveContent, Request::RequestBaseline};
}

// A missing section is fine and leaves the user without offers; a section of another type is an
// error. The offers are stored only after the whole list has passed, so a bad entry leaves no
// half-read list behind.
bool ShareDomain::readAccount(const QString& user, const QJsonObject& account, QString* error)
{
    const QJsonValue section = account.value(Section);
    if (section.isUndefined())
        return true;
    if (!section.isArray()) {
        if (error)
            *error = QStringLiteral("%1: shares must be a list").arg(user);
        return false;
    }
    QList<Offer> offers;
    for (const QJsonValue& value : section.toArray()) {
        // An entry that is not an object becomes an empty one and is then refused for its missing
        // "from".
        const QJsonObject object = value.toObject();
        Offer offer;
        offer.from = object.value(QStringLiteral("from")).toString();
        offer.fromName = object.value(QStringLiteral("name")).toString();
        offer.room = object.value(QStringLiteral("room")).toString();
        offer.call = object.value(QStringLiteral("call")).toString();
        offer.newLibrary = object.value(QStringLiteral("library")).toString() == QLatin1String("new");
        // The defaults apply when a side is missing: an entry with only "width" 800 gives 800 by
        // 720. An explicit 0 is kept, and a negative side is refused below.
        offer.size = QSize(
            object.value(QStringLiteral("width")).toInt(1280), object.value(QStringLiteral("height")).toInt(720));
        offer.afterMs = object.value(QStringLiteral("afterMs")).toInt();
        offer.durationMs = object.value(QStringLiteral("durationMs")).toInt();
        offer.floorHolder = object.value(QStringLiteral("floorHolder")).toBool();
        if (offer.from.isEmpty() || offer.size.width() < 0 || offer.size.height() < 0) {
            if (error)
                *error = QStringLiteral("%1: a share needs \"from\" and a size of 0 or more").arg(user);
            return false;
        }
        offers.append(offer);
    }
    m_Offers.insert(user, offers);
    return true;
}

// Sign-in serves only as the trigger for the timed offers; the result gets nothing from this
// domain.
void ShareDomain::fillSignIn(const QString& user, SignInResult& result) const
{
    Q_UNUSED(result)
    scheduleOffers(accountUser(user));
}

void ShareDomain::scheduleOffers(const QString& name) const
{
    // Offers are scheduled once per user, so a second connection or a reconnection does not bring
    // the same shares again.
    if (m_Scheduled.value(name))
        return;
    m_Scheduled.insert(name, true);
    // The sign-in hook is const, but the timer must later add a share, hence the cast.
    auto* self = const_cast<ShareDomain*>(this);
    for (const Offer& offer : m_Offers.value(name)) {
        // Offers bound to a room or a call wait for onRequest or callConnected instead.
        if (offer.room.isEmpty() && offer.call.isEmpty())
            QTimer::singleShot(
                host().realMs(offer.afterMs), m_Context.get(), [self, name, offer] { self->offerShare(name, offer); });
    }
}

void ShareDomain::onRequest(const Request& request, const QString& name)
{
    const QString room = request.payload.value(QStringLiteral("jid")).toString();
    for (const Offer& offer : m_Offers.value(name)) {
        if (offer.room.isEmpty() || offer.room.compare(room, Qt::CaseInsensitive) != 0)
            continue;
        // The room is checked when the timer fires, not at the join, because a share may open in
        // between. With two offers for one room after 0 and 500 ms, the second is dropped if the
        // first is still open by then.
        QTimer::singleShot(host().realMs(offer.afterMs), m_Context.get(), [this, name, offer] {
            for (const std::shared_ptr<Share>& share : m_Shares.value(name)) {
                if (share->offer.room.compare(offer.room, Qt::CaseInsensitive) == 0)
                    return; // one share of a room at a time
            }
            offerShare(name, offer);
        });
    }
}

// Returns the session of the new share, or 0 for an unknown user. The share starts as Offered and
// its picture stays idle until the user watches.
int ShareDomain::offerShare(const QString& user, const Offer& offer)
{
    const QString name = accountUser(user);
    if (name.isEmpty())
        return 0;
    auto share = std::make_shared<Share>();
    share->offer = offer;
    // An offer made in a call already carries the call's session; others get a fresh number from
    // the host.
    if (share->offer.session <= 0)
        share->offer.session = host().nextSessionId();
    share->presenterId = offer.from;
    share->presenter = offer.fromName.isEmpty() ? offer.from : offer.fromName;
    share->picture = std::make_unique<MediaEngine::TestPicture>();
    share->picture->setSize(offer.size);
    share->picture->setCaption(share->presenter);
    const int session = share->offer.session;
    // A plain pointer is enough, as the share owns the picture that sends the signal. Capturing
    // the shared pointer would make the share keep itself alive.
    Share* drawn = share.get();
    QObject::connect(share->picture.get(), &MediaEngine::TestPicture::frameReady, m_Context.get(),
        [this, name, session, drawn](const QImage& frame) {
            // Kept even if sendFrame then drops the frame, so that a later RequestBaseline has a
            // picture to repeat.
            drawn->latest = frame;
            sendFrame(name, session, frame);
        });
    m_Shares[name].append(share);
    tellShare(name, *share);
    // The time runs from the offer, not from the join, so an offer nobody has joined ends as well.
    // With 0 there is no timer. If the user presents by then, stopPresenting refuses and the share
    // stays.
    if (offer.durationMs > 0)
        QTimer::singleShot(
            host().realMs(offer.durationMs), m_Context.get(), [this, name, session] { stopPresenting(name, session); });
    return session;
}

// Opens a share with no presenter that the user is already in. As session owner with the new
// library, the user may start presenting at once. A second call for the same session changes
// nothing.
void ShareDomain::openConferenceShare(const QString& user, int session)
{
    const QString name = accountUser(user);
    if (name.isEmpty() || find(name, session))
        return;
    auto share = std::make_shared<Share>();
    share->offer.session = session;
    share->offer.newLibrary = true;
    share->offer.sessionOwner = true;
    share->state = Joined;
    // Needed even with nobody presenting, because setState starts or stops the picture without a
    // null check.
    share->picture = std::make_unique<MediaEngine::TestPicture>();
    m_Shares[name].append(share);
    tellShare(name, *share);
}

void ShareDomain::callConnected(const QString& user, int session, const QString& address)
{
    const QString name = accountUser(user);
    for (const Offer& offer : m_Offers.value(name)) {
        if (offer.call.isEmpty() || !CallsSettings::sameAddress(offer.call, address))
            continue;
        // The copy takes over the call's session number, which ties the share to the call:
        // endShare with that number ends both.
        Offer inCall = offer;
        inCall.session = session;
        // Marks the call as up before the timer starts, so that endShare can cancel a waiting
        // offer by removing the mark.
        m_CallsUp[name].insert(session);
        QTimer::singleShot(host().realMs(offer.afterMs), m_Context.get(), [this, name, inCall] {
            // Only while the call lasts, and one share at a time in it.
            if (m_CallsUp.value(name).contains(inCall.session) && !find(name, inCall.session))
                offerShare(name, inCall);
        });
    }
}

// Works without an open share too: clearing the mark keeps an offer that is still waiting for its
// delay from appearing after the call.
void ShareDomain::endShare(const QString& user, int session)
{
    const QString name = accountUser(user);
    // The call of the session ends with it.
    m_CallsUp[name].remove(session);
    if (find(name, session))
        end(name, session);
}

// The pointer is borrowed from the user's list and holds until end() removes the share. Null if
// the user has no share with that session.
ShareDomain::Share* ShareDomain::find(const QString& name, int session) const
{
    for (const std::shared_ptr<Share>& share : m_Shares.value(name)) {
        if (share->offer.session == session)
            return share.get();
    }
    return nullptr;
}

void ShareDomain::tellShare(const QString& name, const Share& share) const
{
    const QVariantMap map = share.toMap();
    tell(name, [map](Connection* connection) { emit connection->shareChanged(map); });
}

// Does not judge whether the step is allowed; callers do that first. Each call is told to the
// connections, even if the state stays the same.
void ShareDomain::setState(const QString& name, Share& share, int state)
{
    share.state = state;
    // Only a user who watches someone else gets the frames.
    if (state == Watching)
        share.picture->start();
    else
        share.picture->stop();
    tellShare(name, share);
}

// Does nothing if the session is not in the list.
void ShareDomain::end(const QString& name, int session)
{
    QList<std::shared_ptr<Share>>& list = m_Shares[name];
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i)->offer.session != session)
            continue;
        // Taken out of the list before the news goes out, so a listener that asks for the share no
        // longer finds it. The local pointer keeps it alive until setState has stopped the picture
        // and sent Ended.
        const std::shared_ptr<Share> share = list.takeAt(i);
        setState(name, *share, Ended);
        return;
    }
}

bool ShareDomain::stopPresenting(const QString& user, int session)
{
    const QString name = accountUser(user);
    Share* share = find(name, session);
    // This control acts for the other side. Once the user has presented, presenterId stays "self"
    // even when paused, so it returns false there.
    if (!share || share->userPresents())
        return false;
    end(name, session);
    return true;
}

bool ShareDomain::sendFrame(const QString& user, int session, const QImage& frame)
{
    const QString name = accountUser(user);
    const Share* share = find(name, session);
    // Frames go out only while the user watches; in another state the caller gets false and
    // nothing is sent.
    if (!share || share->state != Watching)
        return false;
    tell(name, [session, frame](Connection* connection) { emit connection->shareFrame(session, frame); });
    return true;
}

// Joining again with another name replaces the old one and is told again. Removing an address that
// is not there returns false and tells nothing.
bool ShareDomain::setParticipant(
    const QString& user, int session, const QString& address, const QString& displayName, bool joined)
{
    const QString name = accountUser(user);
    Share* share = find(name, session);
    if (!share || address.isEmpty())
        return false;
    if (joined)
        share->participants.insert(address.toLower(), displayName);
    else if (share->participants.remove(address.toLower()) == 0)
        return false;
    // The set is already updated here, so the single join or leave comes first and the full list
    // that follows agrees with it.
    tell(name, [session, displayName, joined](Connection* connection) {
        emit connection->shareUserJoined(session, displayName, joined);
    });
    tellShare(name, *share);
    return true;
}

QVariantMap ShareDomain::share(const QString& user, int session) const
{
    const Share* share = find(accountUser(user), session);
    return share ? share->toMap() : QVariantMap();
}

int ShareDomain::baselines(const QString& user, int session) const
{
    const Share* share = find(accountUser(user), session);
    return share ? share->baselines : 0;
}

// Sessions in the order the shares were opened, including offers not yet answered; ended ones are
// gone.
QList<int> ShareDomain::shares(const QString& user) const
{
    QList<int> sessions;
    for (const std::shared_ptr<Share>& share : m_Shares.value(accountUser(user)))
        sessions.append(share->offer.session);
    return sessions;
}

Domain::Answer ShareDomain::handle(const QString& user, const Request& request)
{
    const QString name = accountUser(user);
    Share* share = find(name, request.payload.value(SessionKey).toInt());
    if (!share)
        return {QVariant(), RequestError(RequestError::NotFound, QStringLiteral("no such share"))};
    return answer(name, *share, request);
}

Domain::Answer ShareDomain::answer(const QString& name, Share& share, const Request& request)
{
    // Copied up front because DeclineShare and LeaveShare destroy the share, after which the
    // reference must not be read; done already holds the number.
    const int session = share.offer.session;
    const Answer done {session, RequestError()};
    const Answer refused {QVariant(), RequestError(RequestError::Refused, Request::kindName(request.kind))};
    // Read anew for each request, so a change by AllowParticipantShare counts from the next one
    // on.
    const bool mayPresent = share.offer.sessionOwner || share.offer.participantShareEnabled;
    switch (request.kind) {
    case Request::JoinShare:
        if (share.state != Offered)
            return refused;
        // With a presenter the user watches and the picture starts; without one the user is just
        // in the share.
        setState(name, share, share.presenterId.isEmpty() ? Joined : Watching);
        return done;
    case Request::DeclineShare:
        if (share.state != Offered)
            return refused;
        end(name, session);
        return done;
    case Request::LeaveShare:
        // Leaving has no state check, so it also closes an offer or a share the user presents in.
        end(name, session);
        return done;
    case Request::StartPresenting:
    case Request::RequestFloor:
        // Asking for the floor grants it at once, on the same terms as presenting. The user must
        // have joined; from Paused the request resumes presenting.
        if (!share.offer.newLibrary || !mayPresent || share.state == Offered || share.state == Presenting)
            return refused;
        // Replaces the other presenter. The move to Presenting also stops the test picture, so
        // frames end here.
        share.presenterId = OwnPresenter;
        share.presenter.clear();
        setState(name, share, Presenting);
        return done;
    case Request::StopPresenting:
        if (share.state != Presenting)
            return refused;
        // The presenter stays "self", so the user still counts as owner and holds the floor while
        // paused.
        setState(name, share, Paused);
        return done;
    case Request::AllowParticipantShare:
        if (!share.offer.roomOwner)
            return refused;
        // A payload without "allowed" reads as false and withdraws the right.
        share.offer.participantShareEnabled = request.payload.value(QStringLiteral("allowed")).toBool();
        tellShare(name, share);
        return done;
    case Request::RemoveShareParticipant: {
        const QString address = request.payload.value(QStringLiteral("address")).toString();
        if (!share.userPresents() && !share.offer.sessionOwner)
            return refused;
        if (!share.participants.contains(address.toLower()))
            return {QVariant(), RequestError(RequestError::NotFound, QStringLiteral("no such participant"))};
        // The name is fetched as a copy before the entry is removed, so the leave can still be
        // told with it.
        setParticipant(name, session, address, share.participants.value(address.toLower()), false);
        return done;
    }
    case Request::SetActiveContent: {
        if (share.state != Watching || !share.userHoldsFloor())
            return refused;
        const QString content = request.payload.value(QStringLiteral("content")).toString();
        // Only the current presenter's content can be made active; the empty test keeps an empty
        // request from matching a share without a presenter.
        if (content.isEmpty() || content != share.content())
            return {QVariant(), RequestError(RequestError::NotFound, QStringLiteral("no such content"))};
        share.activeContent = content;
        tellShare(name, share);
        return done;
    }
    case Request::RequestBaseline:
        if (share.state != Watching)
            return refused;
        ++share.baselines;
        // Repeats the last frame drawn, or draws one if none has come yet, so the answer need not
        // wait for the picture's next frame.
        sendFrame(name, session, share.latest.isNull() ? share.picture->draw(0) : share.latest);
        return done;
    default:
        return refused;
    }
}

} // namespace Sim
} // namespace Vorn
