#pragma once

#include "vorn/sim/domain.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <memory>

class QTimer;

namespace Vorn {
namespace Sim {

// The busy lamp: the colleagues whose lines the user monitors, and the state of each line. An
// account without the section does not have the service.
//
// Fixture member of an account:
//   "busyLamp": {
//     "lines": [
//       {"id": 1, "name": "Ada Berg", "number": "+49 30 201", "jid": "ada@example.com",
//        "state": "available", "caller": "+49 30 999"}
//     ],
//     "changeEveryMs": 20000             optional: every so often the next line moves on
//                                          (available, ringing, busy, available, ...); the demo's
//   }                                      colleagues live that way
// "id" (1 or more, unique) and "name" are required; "state" is "offline", "available", "ringing",
// "dialing", "busy" or a number (Contacts::IContact::BlfState), "available" when absent; "caller"
// names who calls a ringing line.
//
// A line travels as a map: "id", "name", "number", "jid", "state" (int), "caller". The sign-in
// result carries the lines. Request: PickUpCall (payload "id", "media") takes a ringing line's call
// over: the user gets a connected call from the caller (CallsDomain) and the line goes available;
// NotFound for an unknown line or without the service, Refused for a line that does not ring.
// Every change goes to the user's signed-in connections as Connection::busyLampLineChanged (also
// for a new line) and Connection::busyLampLineRemoved.
class BlfDomain : public Domain
{
public:
    // The line states by number, as Contacts::IContact::BlfState.
    enum State { Offline = 1, Available = 2, Ringing = 3, Dialing = 4, Busy = 5 };

    struct Line
    {
        int id = 0;
        QString name;
        QString number;
        QString jid;
        int state = Available;
        QString caller;

        QVariantMap toMap() const;
    };

    explicit BlfDomain(DomainHost& host);
    ~BlfDomain() override;

    QList<Request::Kind> kinds() const override;
    bool readAccount(const QString& user, const QJsonObject& account, QString* error) override;
    Answer handle(const QString& user, const Request& request) override;
    void fillSignIn(const QString& user, SignInResult& result) const override;

    bool hasService(const QString& user) const { return m_Users.contains(accountUser(user)); }
    QList<Line> lines(const QString& user) const { return m_Users.value(accountUser(user)); }

    // Test controls; false for a user without the service or an unknown line.
    bool setLineState(const QString& user, int id, int state, const QString& caller = QString());
    // A new line, or a changed one of that id.
    bool addLine(const QString& user, const Line& line);
    bool removeLine(const QString& user, int id);

private:
    Line* findLine(const QString& name, int id);
    void tellLine(const QString& name, const Line& line) const;
    Answer pickUp(const QString& name, const Request& request);
    // The demo's colleagues: the next line takes its next state.
    void advance(const QString& name);

    QHash<QString, QList<Line>> m_Users; // by account user, only those with the service
    QHash<QString, int> m_NextToChange; // by account user
    QList<std::shared_ptr<QTimer>> m_Timers;
};

} // namespace Sim
} // namespace Vorn
