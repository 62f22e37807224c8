#pragma once

#include "sip_calls_fixture.h"

#include <QHash>

constexpr int CarolsTone = 1400;
constexpr int DavesTone = 1800;
constexpr int AudioConference = CallRecord::AudioConference;
// Seconds of the conference each recording must hold before its tones are weighed.
constexpr double ConferenceSeconds = 3;

// The user's conference over SIP: calls mixed on this computer with Bob, Carol and Dave as the other
// parties, each playing a tone of their own and recording what they hear. The test machine has no
// sound card, and the library's mix takes the user's own voice from the sound card only (not from
// the file the test's calls play), so what is weighed is what the parties hear of each other.
class SipConferenceFixture : public SipCallsFixture
{
    Q_OBJECT
protected:
    // Carol (Dave) registered, playing her tone and recording into carol-heard.wav (dave-heard.wav).
    bool carolSignsIn() { return signIn(Carol, CarolPassword, CarolsTone, m_Carol); }
    bool daveSignsIn() { return signIn(Dave, DavePassword, DavesTone, m_Dave); }
    bool signIn(const QString& user, const QString& password, int tone, std::unique_ptr<SipPeer>& peer);
    // Alice's call with Carol, placed beside Bob's (which the library holds) and answered.
    int callCarol();
    // Alice's calls with Bob and with Carol merged into one conference; its session.
    int conference();
    // Waits until each recording holds the seconds more than it did at from (see recordedSeconds).
    bool recordMore(const QHash<QString, double>& from, double seconds);
    QHash<QString, double> recordedNow(const QStringList& parties) const;
    // Whether each party's recording, from its second in from on, holds every other party's tone
    // and (almost) none of its own.
    bool heardEachOther(const QHash<QString, int>& tones, const QHash<QString, double>& from) const;
    QString heard(const QString& who) const { return file(who + QStringLiteral("-heard.wav")); }

    std::unique_ptr<SipPeer> m_Carol;
    std::unique_ptr<SipPeer> m_Dave;
};
