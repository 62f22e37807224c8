#pragma once

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

typedef struct _LinphoneCall LinphoneCall;
typedef struct _LinphoneConference LinphoneConference;

namespace Vorn::Sip {

class Core;

// The user's conference: calls of the user mixed on this computer (the library's local conference,
// audio only), one at a time. Each party is one of the user's calls; the user hears every party and
// the parties hear each other and the user. A party asked to join is called first and joins once
// they answer (partiesChanged), or is told as failed with the SIP status that ended the call
// (partyFailed). A party hanging up leaves the others connected; once the last party is gone, or the
// last one called did not join when nobody is in, the conference ends (ended). Holding it takes the user out of the mix
// while the parties go on talking to each other. The calls of the conference are its own: Calls hands it their states,
// through ConferenceCall, which makes the conference one of the user's calls.
// The library's conference event package is off (Core): its subscription handler needs a grammar
// file Debian does not ship and aborts the process.
// The conference's communication comes with a share of its own (share()), which is what makes the
// client's window list a group's parties beside the call; nobody presents in it over SIP.
class Conference : public QObject
{
    Q_OBJECT
public:
    Conference(Core& core, QObject* parent);
    ~Conference() override;

    bool isRunning() const { return m_Conference != nullptr; }
    bool holds(LinphoneCall* call) const;
    // The parties in it, in the order they joined.
    QStringList parties() const { return m_Order; }

    // Starts the conference with two calls under way (connected or held, each with its party's
    // address), with one (second null) or with none (both null) that others are to join (invite);
    // false when one is running or the library refuses.
    bool start(LinphoneCall* first, const QString& firstAddress, LinphoneCall* second, const QString& secondAddress);
    // A call under way joins the running conference; false when the library refuses.
    bool join(LinphoneCall* call, const QString& address);
    // Calls the address ("bob", "bob@example.org", "sip:...") to join, after those called before;
    // false when it is no address or the call cannot be placed.
    bool invite(const QString& address);
    // Takes the user out of the mix, or back in.
    bool hold(bool held);
    // Hangs up every party and those still called; ended follows (at once when there are none).
    void end();

    // The share of the conference's session, as Connection tells it (shareChanged): while it runs, one
    // the user is in and may only look at (view only), as nothing carries a desktop over SIP; once it
    // ends, ended (told before the conference's call ends).
    static QVariantMap share(int session, bool running);

    // What the library tells of one of its calls (a LinphoneCallState).
    void onCallState(LinphoneCall* call, int state);

signals:
    void partiesChanged();
    void partyFailed(const QString& address, int code);
    void ended();

private:
    bool call(const QString& address);
    void callNext();
    bool add(LinphoneCall* call, const QString& address);
    void remove(LinphoneCall* call);
    void finish();

    Core& m_Core;
    LinphoneConference* m_Conference = nullptr; // referenced while it runs
    QHash<LinphoneCall*, QString> m_Legs; // referenced: the parties' calls, their addresses
    QHash<LinphoneCall*, QString> m_Invited; // referenced: parties being called
    QStringList m_Queued; // parties to call once the one called now answered or not
    QStringList m_Order;
    bool m_Held = false;
    bool m_Ending = false; // the user ended it
};

} // namespace Vorn::Sip
