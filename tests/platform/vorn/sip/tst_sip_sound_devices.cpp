#include "kamailio_users.h"
#include "support/backend_signing.h"
#include "vorn/sip/service.h"
#include "vorn/sip/sound_devices.h"

#include <QtTest>

#include <memory>

using Transport = PrivateKamailio::Transport;
using Vorn::Backend::Connection;
using Vorn::Backend::Request;
using Vorn::Sip::SoundDevices;
using namespace kamailio_users;

Q_DECLARE_METATYPE(Vorn::Sip::SoundDevices::Device)
using BackendTest::Signing;

namespace {

// Vorn::MediaEngine::IMediaHandlerAudio::AvailableAudioDevices
constexpr int NoAudioDevices = 0;
constexpr int NoOutputDevice = 1;
constexpr int NoInputDevice = 2;
constexpr int AllAudioDevices = 3;

} // namespace

// Calls on a machine without sound devices: what counts as a device, and calls that still connect on
// the null device, told once.
class TestSipSoundDevices : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void devicesCountForWhatTheyCanDo_data();
    void devicesCountForWhatTheyCanDo();
    void callsConnectWithoutSoundDevices_data();
    void callsConnectWithoutSoundDevices();

private:
    PrivateKamailio m_Server;
};

void TestSipSoundDevices::initTestCase()
{
    QString error;
    QVERIFY2(startWithUsers(m_Server, &error), qPrintable(error));
}

void TestSipSoundDevices::cleanup()
{
    m_Server.printLogIfFailed();
}

void TestSipSoundDevices::devicesCountForWhatTheyCanDo_data()
{
    QTest::addColumn<QList<SoundDevices::Device>>("devices");
    QTest::addColumn<int>("available");
    const SoundDevices::Device alsaDefault {QStringLiteral("ALSA"), QStringLiteral("default"), false, false};
    const SoundDevices::Device speaker {QStringLiteral("ALSA"), QStringLiteral("HDMI"), false, true};
    const SoundDevices::Device microphone {QStringLiteral("ALSA"), QStringLiteral("USB Mic"), true, false};
    const SoundDevices::Device headset {QStringLiteral("PulseAudio"), QStringLiteral("headset"), true, true};
    QTest::newRow("none") << QList<SoundDevices::Device> {} << NoAudioDevices;
    QTest::newRow("ALSA's default without a card") << QList {alsaDefault} << NoAudioDevices;
    QTest::newRow("a speaker only") << QList {alsaDefault, speaker} << NoInputDevice;
    QTest::newRow("a microphone only") << QList {microphone} << NoOutputDevice;
    QTest::newRow("a speaker and a microphone") << QList {speaker, microphone} << AllAudioDevices;
    QTest::newRow("a headset") << QList {alsaDefault, headset} << AllAudioDevices;
}

void TestSipSoundDevices::devicesCountForWhatTheyCanDo()
{
    QFETCH(QList<SoundDevices::Device>, devices);
    QFETCH(int, available);
    QCOMPARE(SoundDevices(devices).available(), available);
}

void TestSipSoundDevices::callsConnectWithoutSoundDevices_data()
{
    QTest::addColumn<bool>("noSoundDevices");
    QTest::newRow("no sound devices") << true;
    QTest::newRow("files in place of the devices") << false;
}

void TestSipSoundDevices::callsConnectWithoutSoundDevices()
{
    QFETCH(bool, noSoundDevices);
    Vorn::Sip::Service service;
    Vorn::Sip::Service::Options options;
    options.core.bindAddress = QLatin1String(PrivateKamailio::Host);
    options.core.mediaFiles = !noSoundDevices;
    options.core.noSoundDevices = noSoundDevices;
    service.setOptions(options);
    Signing alice(
        service, QStringLiteral("sip://localhost:%1").arg(m_Server.port(Transport::Udp)), QStringLiteral("SIP"));
    QSignalSpy missing(alice.connection.get(), &Connection::audioDevicesMissing);
    QSignalSpy ended(alice.connection.get(), &Connection::callEnded);
    QVERIFY(alice.signIn(Alice, AlicePassword));
    QCOMPARE(alice.failure(), 0);
    const auto bob = registeredPeer(m_Server, Bob, BobPassword, Transport::Udp);
    QVERIFY(bob);

    // Two calls: each connects and carries Alice's media to Bob (silence on the null device).
    for (int call = 0; call < 2; ++call) {
        QVariant result;
        int error = -1;
        QVERIFY(alice.ask(Request::StartCall,
            {{QStringLiteral("addresses"), QStringList {Bob}}, {QStringLiteral("media"), QStringLiteral("audio")}},
            &result, &error));
        QCOMPARE(error, 0);
        QTRY_COMPARE_WITH_TIMEOUT(bob->callState(), SipPeer::CallState::IncomingReceived, Timeout);
        bob->answer();
        QTRY_COMPARE_WITH_TIMEOUT(bob->callState(), SipPeer::CallState::StreamsRunning, Timeout);
        QTRY_VERIFY_WITH_TIMEOUT(bob->audioPacketsReceived() > 10, Timeout);
        QVERIFY(bob->hangUp());
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), call + 1, Timeout);
        QTRY_COMPARE_WITH_TIMEOUT(bob->callState(), SipPeer::CallState::Released, Timeout);
    }
    // Told once, with the first call: the user hears that nothing is heard.
    QCOMPARE(missing.size(), noSoundDevices ? 1 : 0);
    if (noSoundDevices)
        QCOMPARE(missing.first().first().toInt(), NoAudioDevices);
}

QTEST_GUILESS_MAIN(TestSipSoundDevices)
#include "tst_sip_sound_devices.moc"
