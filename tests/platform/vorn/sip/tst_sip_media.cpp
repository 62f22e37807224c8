// The media of SIP calls: the devices the user chose are the sound cards the calls use, and the
// media is encrypted whenever the other side offers SRTP.

#include "kamailio_users.h"
#include "support/backend_signing.h"
#include "support/sip_sender.h"
#include "support/srtp_packets.h"
#include "support/test_certificates.h"
#include "support/tone_files.h"
#include "vorn/sip/service.h"

#include <QtTest>

#include <linphone/core.h>
#include <mediastreamer2/msfileplayer.h>
#include <mediastreamer2/msfilerec.h>
#include <mediastreamer2/msfilter.h>
#include <mediastreamer2/mssndcard.h>

#include <memory>

using Transport = PrivateKamailio::Transport;
using Vorn::Backend::CallRecord;
using Vorn::Backend::Connection;
using Vorn::Backend::Request;
using namespace kamailio_users;
using BackendTest::Signing;

namespace {

// The client's Connected call state.
constexpr int Connected = 3;
constexpr int HeadsetTone = 1400;
constexpr int SpeakerTone = 600;
constexpr int BobsTone = 1000;

// A sound card of the test: its microphone plays a tone file, its speaker writes into a file; it
// counts the calls' streams that opened each.
struct TestCard
{
    const char* name;
    QByteArray microphone;
    QByteArray speaker;
    int microphones = 0;
    int speakers = 0;
};

// The machine's cards: the headset first, so it is the default.
TestCard g_Cards[] = {{"zarn_headset", {}, {}}, {"zarn_speaker", {}, {}}};
TestCard& g_Headset = g_Cards[0];
TestCard& g_Speaker = g_Cards[1];

TestCard& cardOf(MSSndCard* card)
{
    return *static_cast<TestCard*>(card->data);
}

MSFilter* createMicrophone(MSSndCard* card)
{
    MSFilter* player = ms_factory_create_filter(ms_snd_card_get_factory(card), MS_FILE_PLAYER_ID);
    int loop = 0;
    ++cardOf(card).microphones;
    ms_filter_call_method(player, MS_FILE_PLAYER_OPEN, const_cast<char*>(cardOf(card).microphone.constData()));
    ms_filter_call_method(player, MS_FILE_PLAYER_LOOP, &loop);
    ms_filter_call_method_noarg(player, MS_FILE_PLAYER_START);
    return player;
}

MSFilter* createSpeaker(MSSndCard* card)
{
    ++cardOf(card).speakers;
    MSFilter* recorder = ms_factory_create_filter(ms_snd_card_get_factory(card), MS_FILE_REC_ID);
    ms_filter_call_method(recorder, MS_FILE_REC_OPEN, const_cast<char*>(cardOf(card).speaker.constData()));
    ms_filter_call_method_noarg(recorder, MS_FILE_REC_START);
    return recorder;
}

MSSndCard* newCard(MSSndCardDesc* desc, TestCard& of);

MSSndCard* duplicateCard(MSSndCard* card)
{
    return newCard(card->desc, *static_cast<TestCard*>(card->data));
}

void detectCards(MSSndCardManager* manager);

MSSndCardDesc& cardDescription()
{
    static MSSndCardDesc desc = [] {
        MSSndCardDesc d {};
        d.driver_type = "TestCards";
        d.detect = detectCards;
        d.create_reader = createMicrophone;
        d.create_writer = createSpeaker;
        d.duplicate = duplicateCard;
        return d;
    }();
    return desc;
}

MSSndCard* newCard(MSSndCardDesc* desc, TestCard& of)
{
    MSSndCard* card = ms_snd_card_new(desc);
    card->name = ms_strdup(of.name);
    card->capabilities = MS_SND_CARD_CAP_CAPTURE | MS_SND_CARD_CAP_PLAYBACK;
    card->data = &of;
    return card;
}

void detectCards(MSSndCardManager* manager)
{
    for (TestCard& card : g_Cards)
        ms_snd_card_manager_add_card(manager, newCard(&cardDescription(), card));
}

QString cardId(LinphoneCore* core, const char* name)
{
    QString found;
    bctbx_list_t* cards = linphone_core_get_sound_devices_list(core);
    for (const bctbx_list_t* item = cards; item; item = item->next) {
        const QString id = QString::fromUtf8(static_cast<const char*>(bctbx_list_get_data(item)));
        if (id.endsWith(QLatin1String(name)))
            found = id;
    }
    bctbx_list_free(cards);
    return found;
}

QString deviceId(const LinphoneAudioDevice* device)
{
    return device ? QString::fromUtf8(linphone_audio_device_get_id(device)) : QString();
}

} // namespace

class TestSipMedia : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void chosenDevicesAreTheCallsDevices();
    void mediaIsEncryptedWheneverThePeerOffersSrtp_data();
    void mediaIsEncryptedWheneverThePeerOffersSrtp();
    void keysOfferedAnyWayEncryptTheWire_data();
    void keysOfferedAnyWayEncryptTheWire();
    void peerWithoutSrtpStillGetsTheCall();

private:
    // Alice signed in over the transport, her calls on sound cards (the test's) or files.
    bool signIn(Transport transport, bool soundCards);
    // Alice's call to Bob, answered by him, its streams running at Bob's and (withAudio) Alice's
    // audio reaching him; its session, 0 when it failed.
    int callBob(bool withAudio = true);
    bool hangUp(int session);
    bool configure(const QString& input, const QString& output, const QString& ring);
    // A scripted party at the registrar's host, as the user.
    void sendAs(SipSender& party, const QString& user, const QString& password);
    LinphoneCall* alicesCall() const { return m_AliceCore ? linphone_core_get_current_call(m_AliceCore) : nullptr; }

    PrivateKamailio m_Server;
    QTemporaryDir m_Files;
    std::unique_ptr<Vorn::Sip::Service> m_Service;
    std::unique_ptr<Signing> m_Alice;
    std::unique_ptr<QSignalSpy> m_Changed;
    std::unique_ptr<SipPeer> m_Bob;
    LinphoneCore* m_AliceCore = nullptr;
};

void TestSipMedia::initTestCase()
{
    QString error;
    QVERIFY2(startWithUsers(m_Server, &error), qPrintable(error));
    trustTestAuthority(m_Server.caCertificateFile());
    for (auto& [card, tone] : {std::pair(&g_Cards[0], HeadsetTone), std::pair(&g_Cards[1], SpeakerTone)}) {
        const QString name = QString::fromLatin1(card->name);
        card->microphone = m_Files.filePath(name + QStringLiteral("-microphone.wav")).toUtf8();
        card->speaker = m_Files.filePath(name + QStringLiteral("-speaker.wav")).toUtf8();
        QVERIFY(ToneFiles::writeTone(QString::fromUtf8(card->microphone), tone, 30));
    }
    QVERIFY(ToneFiles::writeTone(m_Files.filePath(QStringLiteral("bob.wav")), BobsTone, 30));
}

void TestSipMedia::cleanup()
{
    m_Bob.reset();
    m_Changed.reset();
    m_Alice.reset();
    m_Service.reset();
    m_AliceCore = nullptr;
    m_Server.printLogIfFailed();
}

bool TestSipMedia::signIn(Transport transport, bool soundCards)
{
    if (!m_Service)
        m_Service = std::make_unique<Vorn::Sip::Service>();
    Vorn::Sip::Service::Options options;
    options.core.bindAddress = QLatin1String(PrivateKamailio::Host);
    options.core.mediaFiles = !soundCards;
    options.core.beforeStart = [this, soundCards](LinphoneCore* core) {
        m_AliceCore = core;
        if (!soundCards)
            return;
        ms_snd_card_manager_register_desc(
            ms_factory_get_snd_card_manager(linphone_core_get_ms_factory(core)), &cardDescription());
        linphone_core_reload_sound_devices(core);
    };
    m_Service->setOptions(options);
    QString address = QStringLiteral("sip://localhost:%1").arg(m_Server.port(transport));
    if (transport == Transport::Tls)
        address += QStringLiteral(";transport=tls");
    m_Alice = std::make_unique<Signing>(*m_Service, address, QStringLiteral("SIP"));
    m_Changed = std::make_unique<QSignalSpy>(m_Alice->connection.get(), &Connection::callChanged);
    return m_Alice->signIn(Alice, AlicePassword) && m_Alice->failure() == 0;
}

bool TestSipMedia::configure(const QString& input, const QString& output, const QString& ring)
{
    int error = -1;
    return m_Alice->ask(Request::ConfigureMedia,
               {{QStringLiteral("audioInput"), input}, {QStringLiteral("audioOutput"), output},
                   {QStringLiteral("audioRing"), ring}, {QStringLiteral("agc"), true}},
               nullptr, &error)
        && error == 0;
}

int TestSipMedia::callBob(bool withAudio)
{
    QVariant result;
    int error = 0;
    if (!m_Alice->ask(Request::StartCall,
            {{QStringLiteral("addresses"), QStringList {Bob}}, {QStringLiteral("media"), QStringLiteral("audio")}},
            &result, &error)
        || error != 0)
        return 0;
    const int session = result.toInt();
    if (!QTest::qWaitFor([&] { return m_Bob->callState() == SipPeer::CallState::IncomingReceived; }, Timeout))
        return 0;
    m_Bob->answer();
    const auto connected = [&] {
        for (const QList<QVariant>& change : qAsConst(*m_Changed)) {
            const auto record = change.at(0).value<CallRecord>();
            if (record.session == session && record.state == Connected)
                return true;
        }
        return false;
    };
    if (!QTest::qWaitFor(connected, Timeout)
        || !QTest::qWaitFor([&] { return m_Bob->callState() == SipPeer::CallState::StreamsRunning; }, Timeout)
        || (withAudio && !QTest::qWaitFor([&] { return m_Bob->audioPacketsReceived() > 50; }, Timeout)))
        return 0;
    return session;
}

bool TestSipMedia::hangUp(int session)
{
    int error = -1;
    return m_Alice->ask(Request::EndCall, {{QStringLiteral("session"), session}}, nullptr, &error) && error == 0
        && QTest::qWaitFor([&] { return m_Bob->callStates().contains(SipPeer::CallState::Released); }, Timeout);
}

// The Preferences' devices reach the calls: the chosen cards at once and after every save, also for
// a call under way; a device that is gone leaves the default card; a later sign-in keeps the choice.
// The cards open no sound, so the call's streams are checked, not its audio.
void TestSipMedia::chosenDevicesAreTheCallsDevices()
{
    QVERIFY(signIn(Transport::Udp, true));
    QVERIFY(m_AliceCore);
    const QString headset = cardId(m_AliceCore, "zarn_headset");
    const QString speaker = cardId(m_AliceCore, "zarn_speaker");
    QVERIFY(!headset.isEmpty() && !speaker.isEmpty());
    m_Bob = registeredPeer(m_Server, Bob, BobPassword, Transport::Udp, m_Files.filePath(QStringLiteral("bob.wav")));
    QVERIFY(m_Bob);

    // Named as the media stack names them; the ringing device left empty rings where calls play.
    QVERIFY(configure(QStringLiteral("zarn_speaker"), QStringLiteral("zarn_speaker"), QString()));
    QCOMPARE(QString::fromUtf8(linphone_core_get_ringer_device(m_AliceCore)), speaker);
    int session = callBob(false);
    QVERIFY(session > 0);
    QCOMPARE(deviceId(linphone_call_get_input_audio_device(alicesCall())), speaker);
    QCOMPARE(deviceId(linphone_call_get_output_audio_device(alicesCall())), speaker);
    QTRY_VERIFY_WITH_TIMEOUT(g_Speaker.microphones > 0 && g_Speaker.speakers > 0, Timeout);
    QCOMPARE(g_Headset.microphones + g_Headset.speakers, 0);

    // A save while the call is up moves it; the ringing device is a card of its own.
    QVERIFY(configure(QStringLiteral("zarn_speaker"), QStringLiteral("zarn_headset"), QStringLiteral("zarn_speaker")));
    QTRY_COMPARE_WITH_TIMEOUT(deviceId(linphone_call_get_output_audio_device(alicesCall())), headset, Timeout);
    QCOMPARE(deviceId(linphone_call_get_input_audio_device(alicesCall())), speaker);
    QCOMPARE(QString::fromUtf8(linphone_core_get_ringer_device(m_AliceCore)), speaker);
    QVERIFY(hangUp(session));

    // Devices unplugged since they were chosen: the default card (the first) for everything.
    QVERIFY(configure(QStringLiteral("usb-gone"), QStringLiteral("usb-gone"), QStringLiteral("usb-gone")));
    QCOMPARE(QString::fromUtf8(linphone_core_get_capture_device(m_AliceCore)), headset);
    QCOMPARE(QString::fromUtf8(linphone_core_get_playback_device(m_AliceCore)), headset);
    QCOMPARE(QString::fromUtf8(linphone_core_get_ringer_device(m_AliceCore)), headset);
    const int speakerStreams = g_Speaker.microphones + g_Speaker.speakers;
    session = callBob(false);
    QVERIFY(session > 0);
    QCOMPARE(deviceId(linphone_call_get_input_audio_device(alicesCall())), headset);
    QCOMPARE(deviceId(linphone_call_get_output_audio_device(alicesCall())), headset);
    QTRY_VERIFY_WITH_TIMEOUT(g_Headset.microphones > 0, Timeout);
    QCOMPARE(g_Speaker.microphones + g_Speaker.speakers, speakerStreams);
    QVERIFY(hangUp(session));

    // The next sign-in's core takes the last choice as it is made.
    QVERIFY(configure(QStringLiteral("zarn_speaker"), QStringLiteral("zarn_speaker"), QStringLiteral("zarn_headset")));
    m_Changed.reset();
    m_Alice.reset();
    m_AliceCore = nullptr;
    QVERIFY(signIn(Transport::Udp, true));
    QCOMPARE(QString::fromUtf8(linphone_core_get_capture_device(m_AliceCore)), speaker);
    QCOMPARE(QString::fromUtf8(linphone_core_get_playback_device(m_AliceCore)), speaker);
    QCOMPARE(QString::fromUtf8(linphone_core_get_ringer_device(m_AliceCore)), headset);
}

void TestSipMedia::mediaIsEncryptedWheneverThePeerOffersSrtp_data()
{
    QTest::addColumn<Transport>("transport");
    QTest::addColumn<SipPeer::Encryption>("bobs");
    QTest::addColumn<bool>("alicePlaces");
    QTest::addColumn<bool>("encrypted");
    for (const bool alicePlaces : {true, false}) {
        const QString way = alicePlaces ? QStringLiteral("TLS placed, ") : QStringLiteral("TLS ringing in, ");
        QTest::newRow(qPrintable(way + "Bob requires SRTP"))
            << Transport::Tls << SipPeer::Encryption::SrtpMandatory << alicePlaces << true;
        QTest::newRow(qPrintable(way + "Bob offers SRTP"))
            << Transport::Tls << SipPeer::Encryption::Srtp << alicePlaces << true;
    }
    // A liblinphone agent takes the keys of an offer even configured without SRTP: only its own
    // offer stands for a peer without it.
    QTest::newRow("TLS ringing in, Bob has no SRTP") << Transport::Tls << SipPeer::Encryption::None << false << false;
    // The keys travel in the clear with the SDP over UDP, but the media is encrypted all the same.
    QTest::newRow("UDP placed, Bob offers SRTP") << Transport::Udp << SipPeer::Encryption::Srtp << true << true;
    QTest::newRow("UDP ringing in, Bob has no SRTP") << Transport::Udp << SipPeer::Encryption::None << false << false;
}

// Either way and over either signalling, a peer that offers or takes SRTP gets an encrypted call
// (both sides say so); one that offers none still gets a call, unencrypted. Audio flows in each.
void TestSipMedia::mediaIsEncryptedWheneverThePeerOffersSrtp()
{
    QFETCH(Transport, transport);
    QFETCH(SipPeer::Encryption, bobs);
    QFETCH(bool, alicePlaces);
    QFETCH(bool, encrypted);
    QVERIFY(signIn(transport, false));
    m_Bob = registeredPeer(m_Server, Bob, BobPassword, transport, m_Files.filePath(QStringLiteral("bob.wav")));
    QVERIFY(m_Bob);
    m_Bob->setEncryption(bobs);
    int session = 0;
    if (alicePlaces) {
        session = callBob();
    } else {
        QVERIFY(m_Bob->call(m_Server.addressOf(Alice)));
        QTRY_VERIFY_WITH_TIMEOUT(!m_Changed->isEmpty(), Timeout);
        session = m_Changed->first().first().value<CallRecord>().session;
        int error = -1;
        QVERIFY(m_Alice->ask(Request::AnswerCall, {{QStringLiteral("session"), session}}, nullptr, &error));
        QCOMPARE(error, 0);
        QTRY_VERIFY_WITH_TIMEOUT(m_Bob->audioPacketsReceived() > 50, Timeout);
    }
    QVERIFY(session > 0);
    QVERIFY(alicesCall());
    const LinphoneMediaEncryption alices
        = linphone_call_params_get_media_encryption(linphone_call_get_current_params(alicesCall()));
    QCOMPARE(alices == LinphoneMediaEncryptionSRTP, encrypted);
    QCOMPARE(m_Bob->callEncrypted(), encrypted);
    QVERIFY(hangUp(session));
}

void TestSipMedia::sendAs(SipSender& party, const QString& user, const QString& password)
{
    party.setAccount(user, password, QLatin1String(PrivateKamailio::Domain));
    party.setTarget(QLatin1String(PrivateKamailio::Host), quint16(m_Server.port(Transport::Udp)));
}

void TestSipMedia::keysOfferedAnyWayEncryptTheWire_data()
{
    QTest::addColumn<QByteArray>("profile");
    QTest::addColumn<bool>("keys");
    // Keys on a plain RTP line are SRTP offered as many phones offer it: taken if the other side can.
    QTest::newRow("RTP/AVP with keys") << QByteArray("RTP/AVP") << true;
    QTest::newRow("RTP/SAVP with keys") << QByteArray("RTP/SAVP") << true;
    QTest::newRow("RTP/AVP without keys") << QByteArray("RTP/AVP") << false;
}

// A hand-written offer from Carol: Alice's answer carries a key of her own exactly when the offer
// carried one, and what Alice sends on the wire is then SRTP under that key (its packets' tags check
// with it), otherwise plain RTP.
void TestSipMedia::keysOfferedAnyWayEncryptTheWire()
{
    QFETCH(QByteArray, profile);
    QFETCH(bool, keys);
    QVERIFY(signIn(Transport::Udp, false));
    SipSender carol {QLatin1String(PrivateKamailio::Host)};
    sendAs(carol, Carol, CarolPassword);
    QByteArray offer = carol.sdp(keys ? SipSender::cryptoLine() : QByteArray());
    offer.replace(" RTP/AVP ", " " + profile + " ");
    const QByteArray call = carol.send("INVITE", m_Server.addressOf(Alice).toUtf8(), {}, "application/sdp", offer);
    QTRY_VERIFY_WITH_TIMEOUT(!m_Changed->isEmpty(), Timeout);
    const int session = m_Changed->first().first().value<CallRecord>().session;
    int error = -1;
    QVERIFY(m_Alice->ask(Request::AnswerCall, {{QStringLiteral("session"), session}}, nullptr, &error));
    QCOMPARE(error, 0);
    const std::optional<SipSender::Message> answer = carol.finalResponse(call, Timeout);
    QVERIFY(answer);
    QCOMPARE(answer->status, 200);
    const QByteArray key = SipSender::cryptoOf(answer->body());
    QCOMPARE(!key.isEmpty(), keys);
    // The library answers keys on the secure profile only (peers that offer keys on the plain one
    // take that answer: their own offer says they do SRTP).
    const QByteArray answered = keys ? QByteArray(" RTP/SAVP ") : QByteArray(" RTP/AVP ");
    QVERIFY2(answer->body().contains(answered), answer->body().constData());

    QTRY_VERIFY_WITH_TIMEOUT(carol.mediaPackets().size() > 20, Timeout);
    const QList<QByteArray> packets = carol.mediaPackets().mid(10, 10);
    for (const QByteArray& packet : packets)
        QCOMPARE(SrtpPackets::isSrtpUnder(packet, key), keys);
    // Another key does not check: the tags are the key's.
    QVERIFY(!SrtpPackets::isSrtpUnder(packets.first(), SipSender::cryptoLine()));
    carol.bye(call);
}

// A party that takes no SRTP still gets Alice's call, unencrypted: her INVITE offers SRTP (the secure
// profile with her keys), the party refuses it (488) and the library offers plain RTP again.
void TestSipMedia::peerWithoutSrtpStillGetsTheCall()
{
    QVERIFY(signIn(Transport::Udp, false));
    SipSender dave {QLatin1String(PrivateKamailio::Host)};
    sendAs(dave, Dave, DavePassword);
    dave.setAnswersSrtp(false);
    QVERIFY(dave.registerContact(Timeout));
    QVariant result;
    int error = -1;
    QVERIFY(m_Alice->ask(Request::StartCall,
        {{QStringLiteral("addresses"), QStringList {Dave}}, {QStringLiteral("media"), QStringLiteral("audio")}},
        &result, &error));
    QCOMPARE(error, 0);
    const int session = result.toInt();
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            for (const QList<QVariant>& change : qAsConst(*m_Changed)) {
                const auto record = change.at(0).value<CallRecord>();
                if (record.session == session && record.state == Connected)
                    return true;
            }
            return false;
        }(),
        Timeout);
    QList<QByteArray> offers;
    for (const SipSender::Message& request : dave.requests()) {
        if (request.method == "INVITE" && request.toTag().isEmpty())
            offers.append(request.body());
    }
    QCOMPARE(offers.size(), 2);
    QVERIFY(offers.first().contains(" RTP/SAVP ") && !SipSender::cryptoOf(offers.first()).isEmpty());
    QVERIFY(offers.last().contains(" RTP/AVP ") && SipSender::cryptoOf(offers.last()).isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(dave.mediaPackets().size() > 10, Timeout);
    QVERIFY(!SrtpPackets::isSrtpUnder(dave.mediaPackets().last(), SipSender::cryptoOf(offers.first())));
    QVERIFY(m_Alice->ask(Request::EndCall, {{QStringLiteral("session"), session}}, nullptr, &error));
    QCOMPARE(error, 0);
}

QTEST_GUILESS_MAIN(TestSipMedia)
#include "tst_sip_media.moc"
