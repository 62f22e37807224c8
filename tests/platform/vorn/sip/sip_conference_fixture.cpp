/*
 * Builds a conference of Alice's calls and judges it by the parties' recordings. Carol and Dave
 * sign in as Bob does, each with a tone of their own; conference() joins Bob's and Carol's calls.
 * A test then takes recordedNow as its starting point, lets recordMore wait until every file has
 * grown enough, and passes the same starting point to heardEachOther, so that sound from before
 * the mix is left out.
 */
#include "sip_conference_fixture.h"

#include "support/tone_files.h"

#include <QFileInfo>

namespace {

// Of what was recorded since the mix began, the share each other party's tone must reach
// (several voices share it), and the most of one's own it may hold.
constexpr double HeardInTheMix = 0.15;
constexpr double Echoed = 0.05;
// What the parties' recorders write (their closed files' headers say so): the calls' G722 decodes to
// 16 kHz mono.
constexpr ToneFiles::RecordFormat PartiesRecord {16000, 1};

} // namespace

bool SipConferenceFixture::signIn(
    const QString& user, const QString& password, int tone, std::unique_ptr<SipPeer>& peer)
{
    const QString played = file(user + QStringLiteral(".wav"));
    // The former peer goes before its recording is removed, so that it no longer writes to that
    // file.
    peer.reset();
    QFile::remove(heard(user));
    // The tone file is written once for each user and then reused, so a different tone given at a
    // later sign-in has no effect.
    if (!QFile::exists(played) && !ToneFiles::writeTone(played, tone, 30))
        return false;
    peer = registeredPeer(m_Server, user, password, Transport::Udp, played, heard(user));
    return bool(peer);
}

int SipConferenceFixture::callCarol()
{
    const int session = place(Carol);
    if (session == 0
        || !QTest::qWaitFor([&] { return m_Carol->callState() == SipPeer::CallState::IncomingReceived; }, Timeout))
        return 0;
    m_Carol->answer();
    if (!waitForState(session, Connected)
        || !QTest::qWaitFor([&] { return m_Carol->callState() == SipPeer::CallState::StreamsRunning; }, Timeout))
        return 0;
    return session;
}

int SipConferenceFixture::conference()
{
    const int bob = connectedCall();
    if (bob == 0 || !carolSignsIn())
        return 0;
    const int carol = callCarol();
    // The merge is asked on Bob's session and names Carol's, which decides that Bob's is the one
    // that lives on.
    if (carol == 0 || ask(Request::MergeCalls, {{QStringLiteral("withSession"), carol}}, bob) != 0)
        return 0;
    // Carol's call goes on inside Bob's, which is the conference now.
    if (!QTest::qWaitFor([&] { return m_Ended->size() == 1; }, Timeout) || m_Ended->first().first().toInt() != carol)
        return 0;
    return bob;
}

QHash<QString, double> SipConferenceFixture::recordedNow(const QStringList& parties) const
{
    QHash<QString, double> result;
    for (const QString& party : parties)
        result.insert(party, ToneFiles::recordedSeconds(heard(party), PartiesRecord));
    return result;
}

bool SipConferenceFixture::recordMore(const QHash<QString, double>& from, double seconds)
{
    // Measured in recorded sound, not in time passed: from 2.5 with 3 seconds more, a file must
    // reach 5.5. One party that lags holds up the whole wait.
    const bool recorded = QTest::qWaitFor(
        [&] {
            for (auto at = from.cbegin(); at != from.cend(); ++at) {
                if (ToneFiles::recordedSeconds(heard(at.key()), PartiesRecord) < at.value() + seconds)
                    return false;
            }
            return true;
        },
        Timeout);
    if (!recorded) {
        // What each party's side saw, for a run that failed on a loaded machine.
        const QHash<QString, SipPeer*> peers {{Bob, m_Bob.get()}, {Carol, m_Carol.get()}, {Dave, m_Dave.get()}};
        for (auto at = from.cbegin(); at != from.cend(); ++at) {
            // Null for a party that is not signed in or not one of the three; the lines below then
            // print no states and 0 packets.
            const SipPeer* peer = peers.value(at.key());
            QStringList states;
            for (const SipPeer::CallState state : peer ? peer->callStates() : QList<SipPeer::CallState>())
                states.append(QString::fromLatin1(QMetaEnum::fromType<SipPeer::CallState>().valueToKey(int(state))));
            qWarning("%s recorded %f s (from %f) in %lld bytes, received %llu audio packets, call states %s",
                qPrintable(at.key()), ToneFiles::recordedSeconds(heard(at.key()), PartiesRecord), at.value(),
                QFileInfo(heard(at.key())).size(),
                peer ? static_cast<unsigned long long>(peer->audioPacketsReceived()) : 0ULL,
                qPrintable(states.join(QLatin1Char(' '))));
        }
    }
    return recorded;
}

bool SipConferenceFixture::heardEachOther(const QHash<QString, int>& tones, const QHash<QString, double>& from) const
{
    bool heardAll = true;
    for (auto party = tones.cbegin(); party != tones.cend(); ++party) {
        for (auto other = tones.cbegin(); other != tones.cend(); ++other) {
            // A party without an entry in from gets 0, which weighs its recording from the start.
            const double share = ToneFiles::toneShare(heard(party.key()), other.value(), from.value(party.key()));
            // With Bob (1000 Hz) and Carol (1400 Hz), Bob's file must hold more than 0.15 of 1400
            // and less than 0.05 of 1000. A negative share fails for one's own tone as well,
            // instead of passing for silence.
            const bool right = party == other ? share >= 0 && share < Echoed : share > HeardInTheMix;
            if (!right)
                qWarning("%s heard %f of %s's tone", qPrintable(party.key()), share, qPrintable(other.key()));
            // Goes on after a mismatch, so that the log names every wrong pair.
            heardAll = heardAll && right;
        }
    }
    return heardAll;
}
