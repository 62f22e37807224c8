/*
 * Keeps the monitored lines of each user and moves them between states on a request, from a test
 * or by a timer. Requests and test calls first resolve the user to the account's name, and the
 * private helpers expect that name. Changes to a line end in tellLine, which sends the whole line,
 * while a removal sends only the id. Picking up a ringing line reaches beyond this state: it takes
 * a session id from the communications domain and has the calls domain place and connect the call.
 */
#include "vorn/sim/blf_domain.h"

#include "vorn/backend/sign_in_result.h"
#include "vorn/sim/calls_domain.h"
#include "vorn/sim/communications_domain.h"
#include "vorn/sim/connection.h"
#include "vorn/sim/domain_host.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QTimer>

namespace Vorn {
namespace Sim {

namespace {

const QString Section = QStringLiteral("busyLamp");
const QString IdKey = QStringLiteral("id");
const QString NameKey = QStringLiteral("name");
const QString NumberKey = QStringLiteral("number");
const QString JidKey = QStringLiteral("jid");
const QString StateKey = QStringLiteral("state");
const QString CallerKey = QStringLiteral("caller");

// No name maps to 0, since the states start at 1; readState relies on this to recognise an unknown
// name.
const QHash<QString, int>& stateNames()
{
    static const QHash<QString, int> names = {{QStringLiteral("offline"), BlfDomain::Offline},
        {QStringLiteral("available"), BlfDomain::Available}, {QStringLiteral("ringing"), BlfDomain::Ringing},
        {QStringLiteral("dialing"), BlfDomain::Dialing}, {QStringLiteral("busy"), BlfDomain::Busy}};
    return names;
}

// Accepts a name, a number or nothing: "busy" gives 5, the number 3 gives Ringing and an absent
// value gives Available. The number 6 is out of range, and 2.5 is refused too because toInt()
// yields 0 for a number that is not whole.
bool readState(const QJsonValue& value, int* state)
{
    if (value.isUndefined()) {
        *state = BlfDomain::Available;
        return true;
    }
    if (value.isDouble()) {
        *state = value.toInt();
        return *state >= BlfDomain::Offline && *state <= BlfDomain::Busy;
    }
    *state = stateNames().value(value.toString(), 0);
    return *state != 0;
}

} // namespace

QVariantMap BlfDomain::Line::toMap() const
{
    return {{IdKey, id}, {NameKey, name}, {NumberKey, number}, {JidKey, jid}, {StateKey, state}, {CallerKey, caller}};
}

BlfDomain::BlfDomain(DomainHost& host)
    : Domain(host)
{
}

// m_Timers holds the timers' shared pointers, so they go with the domain. Their callbacks capture
// this and must not outlive it.
BlfDomain::~BlfDomain() = default;

QList<Request::Kind> BlfDomain::kinds() const
{
    return {Request::PickUpCall};
}

// The lines are collected in a local list and stored only when all have passed, so a bad line
// leaves the user without an entry. A section with no lines still gives the user the service.
bool BlfDomain::readAccount(const QString& user, const QJsonObject& account, QString* error)
{
    if (!account.contains(Section))
        return true;
    const QJsonObject section = account.value(Section).toObject();
    const auto fail = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("account %1, %2: %3").arg(user, Section, why);
        return false;
    };
    QList<Line> lines;
    QSet<int> ids;
    for (const QJsonValue& value : section.value(QStringLiteral("lines")).toArray()) {
        const QJsonObject object = value.toObject();
        Line line;
        line.id = object.value(IdKey).toInt();
        line.name = object.value(NameKey).toString();
        // An absent id reads as 0 and is refused here. Uniqueness matters because findLine stops
        // at the first line with the id.
        if (line.id < 1 || ids.contains(line.id))
            return fail(QStringLiteral("a line needs a unique id of 1 or more"));
        if (line.name.isEmpty())
            return fail(QStringLiteral("line %1 has no name").arg(line.id));
        if (!readState(object.value(StateKey), &line.state))
            return fail(QStringLiteral("line %1 has an unknown state").arg(line.id));
        line.number = object.value(NumberKey).toString();
        line.jid = object.value(JidKey).toString();
        line.caller = object.value(CallerKey).toString();
        ids.insert(line.id);
        lines.append(line);
    }
    m_Users.insert(user, lines);
    const int every = section.value(QStringLiteral("changeEveryMs")).toInt();
    // Without a positive interval no timer exists and the lines change only when asked to. The
    // captured user is the key just stored in m_Users, which is the form advance expects.
    if (every > 0) {
        auto timer = std::make_shared<QTimer>();
        timer->setInterval(host().realMs(every));
        QObject::connect(timer.get(), &QTimer::timeout, [this, user] { advance(user); });
        timer->start();
        m_Timers.append(timer);
    }
    return true;
}

Domain::Answer BlfDomain::handle(const QString& user, const Request& request)
{
    const QString name = accountUser(user);
    if (!m_Users.contains(name))
        return {QVariant(), RequestError(RequestError::NotFound, QStringLiteral("no busy lamp"))};
    if (request.kind == Request::PickUpCall)
        return pickUp(name, request);
    return Domain::handle(user, request);
}

// Only a ringing line can be taken over, and both refusals come before any change. The caller is
// copied first because the line forgets it as it becomes available. Connections hear about the
// line before the call is placed.
Domain::Answer BlfDomain::pickUp(const QString& name, const Request& request)
{
    Line* line = findLine(name, request.payload.value(IdKey).toInt());
    if (!line)
        return {QVariant(), RequestError(RequestError::NotFound, QStringLiteral("no such line"))};
    if (line->state != Ringing)
        return {QVariant(), RequestError(RequestError::Refused, QStringLiteral("the line does not ring"))};
    const QString caller = line->caller.isEmpty() ? QStringLiteral("unknown") : line->caller;
    const QString media = request.payload.value(QStringLiteral("media")).toString();
    line->state = Available;
    line->caller.clear();
    tellLine(name, *line);
    const int session = host().communications().nextSessionId();
    // The call has to be placed before it can be connected, both under the same session id, which
    // is also the answer. Without a "media" value it is an audio call.
    host().calls().placeCall(name, session, caller, media.isEmpty() ? QStringLiteral("audio") : media);
    host().calls().connectCall(name, session);
    return {session, RequestError()};
}

void BlfDomain::fillSignIn(const QString& user, SignInResult& result) const
{
    const QString name = accountUser(user);
    result.busyLamp = m_Users.contains(name);
    // Cleared first so that lines already in the result do not mix with this user's; a user
    // without the service ends up with an empty list.
    result.busyLampLines.clear();
    for (const Line& line : m_Users.value(name))
        result.busyLampLines.append(line.toMap());
}

bool BlfDomain::setLineState(const QString& user, int id, int state, const QString& caller)
{
    const QString name = accountUser(user);
    Line* line = findLine(name, id);
    if (!line)
        return false;
    line->state = state;
    // A caller is kept only while the line rings; for any other state the argument is dropped and
    // an earlier caller is erased.
    line->caller = state == Ringing ? caller : QString();
    tellLine(name, *line);
    return true;
}

bool BlfDomain::addLine(const QString& user, const Line& line)
{
    const QString name = accountUser(user);
    if (!m_Users.contains(name) || line.id < 1)
        return false;
    // A known id is replaced as a whole in its place, so the order stays and fields left at their
    // defaults overwrite the old ones. An unknown id goes to the end.
    if (Line* existing = findLine(name, line.id))
        *existing = line;
    else
        m_Users[name].append(line);
    tellLine(name, line);
    return true;
}

bool BlfDomain::removeLine(const QString& user, int id)
{
    const QString name = accountUser(user);
    auto found = m_Users.find(name);
    if (found == m_Users.end())
        return false;
    for (int i = 0; i < found->size(); ++i) {
        if (found->at(i).id != id)
            continue;
        found->removeAt(i);
        // The loop ends with this removal, so it never goes on over the shifted indexes.
        tell(name, [id](Connection* connection) { emit connection->busyLampLineRemoved(id); });
        return true;
    }
    return false;
}

// The pointer leads into the list held in m_Users, so callers can change the line through it, but
// it must not be kept across adding or removing lines.
BlfDomain::Line* BlfDomain::findLine(const QString& name, int id)
{
    auto found = m_Users.find(name);
    if (found == m_Users.end())
        return nullptr;
    for (Line& line : *found) {
        if (line.id == id)
            return &line;
    }
    return nullptr;
}

void BlfDomain::tellLine(const QString& name, const Line& line) const
{
    const QVariantMap told = line.toMap();
    tell(name, [told](Connection* connection) { emit connection->busyLampLineChanged(told); });
}

// Each tick changes one line and then moves on to the next, wrapping at the end. With three lines
// the order is 0, 1, 2, 0.
void BlfDomain::advance(const QString& name)
{
    QList<Line>& lines = m_Users[name];
    if (lines.isEmpty())
        return;
    int& next = m_NextToChange[name];
    // The remainder is needed because lines may have been removed since the last tick: a stored 2
    // with only two lines left picks index 0, and the next tick takes 1.
    Line& line = lines[next % lines.size()];
    next = (next + 1) % lines.size();
    switch (line.state) {
    case Available:
        line.state = Ringing;
        line.caller = QStringLiteral("+49 30 555 %1").arg(100 + line.id);
        break;
    case Ringing:
        line.state = Busy;
        line.caller.clear();
        break;
    // Busy, dialing and offline lines all become available, so a line that starts offline joins
    // the cycle at its first turn.
    default:
        line.state = Available;
        break;
    }
    tellLine(name, line);
}

} // namespace Sim
} // namespace Vorn
