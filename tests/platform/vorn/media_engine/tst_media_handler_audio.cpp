// The media engine's audio devices: the lists the engine reads, the capture device in use and the
// meter of its input level, played through the test audio back end.
#include "support/recording_media_backend.h"
#include "support/sim_session.h"
#include "support/vorn_test_tuning.h"
#include "vorn/media_engine/call_controller_base.h"
#include "vorn/media_engine/media_handler_audio.h"
#include "vorn/sim/calls_domain.h"

#include <QtTest>

#include <memory>

using Vorn::Media::Device;
using Vorn::MediaEngine::CallControllerBase;
using Vorn::MediaEngine::IMediaHandlerAudio;

namespace {

// The account each test signs in with, and the key under which the service keeps the media
// settings read in the last test.
const QString User = QStringLiteral("x@example.net");

QList<QByteArray> ids(const QList<Device>& devices)
{
    QList<QByteArray> result;
    for (const Device& device : devices)
        result.append(device.id);
    return result;
}

} // namespace

// Qt Test runs init() and cleanup() around each test function and around each data row, so a
// device chosen or a meter started in one case does not carry over to the next.
class TestMediaHandlerAudio : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void devicesComeWithTheEngineReading();
    void unpluggedDevicesAreReported();
    void inputLevel_data();
    void inputLevel();
    void measurementMovesWithTheInputDevice();
    void withoutBackEndNothingIsMeasured();
    void inputDeviceReachesTheService();

private:
    // Asked of the session at each call rather than stored, because m_Sim is reset after each test
    // and a kept pointer would outlive its session.
    CallControllerBase* engine() const { return m_Sim.session->getCallController(); }
    IMediaHandlerAudio* audio() const { return engine()->GetMediaHandlerAudio(); }

    SimSession m_Sim;
    std::unique_ptr<RecordingMediaBackend> m_Backend;
};

void TestMediaHandlerAudio::init()
{
    // The machine's devices are filled in before the session is loaded and signed in, so they are
    // in place whenever the engine comes to read them.
    m_Backend = std::make_unique<RecordingMediaBackend>();
    m_Backend->machine.audioInputs = {{"mic", QStringLiteral("Microphone")}, {"usb", QStringLiteral("USB Headset")}};
    m_Backend->machine.audioOutputs = {{"spk", QStringLiteral("Speakers")}};
    m_Backend->machine.defaultAudioInput = "mic";
    m_Sim.load(SimFixtures::oneAccount("\"contacts\": []"));
    m_Sim.signIn(User, QStringLiteral("p"));
    // A failure in init() makes Qt Test skip the test function, which is why the tests use
    // engine() without checking it.
    QVERIFY(engine());
}

void TestMediaHandlerAudio::cleanup()
{
    // The session goes first, while the back end still exists. Left to the destructor the order
    // would be the opposite, since m_Backend is declared last.
    m_Sim.reset();
    m_Backend.reset();
}

void TestMediaHandlerAudio::devicesComeWithTheEngineReading()
{
    // Signing in alone leaves both lists empty; they are filled by loadDevices(), so the spy has
    // to be in place before that call.
    QSignalSpy changed(audio(), &IMediaHandlerAudio::audioDeviceAvailabilityChanged);
    QVERIFY(audio()->inputDevices().isEmpty());
    QVERIFY(audio()->outputDevices().isEmpty());

    engine()->loadDevices();
    QCOMPARE(ids(audio()->inputDevices()), (QList<QByteArray> {"mic", "usb"}));
    QCOMPARE(audio()->inputDevices().at(1).name, QStringLiteral("USB Headset"));
    QCOMPARE(ids(audio()->outputDevices()), QList<QByteArray> {"spk"});
    // Inputs and outputs arrive together in one signal, not one for each list.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toBool(), true);

    // Reading the same devices again changes nothing.
    audio()->refresh();
    QCOMPARE(changed.count(), 1);
}

void TestMediaHandlerAudio::unpluggedDevicesAreReported()
{
    engine()->loadDevices();
    QSignalSpy changed(audio(), &IMediaHandlerAudio::audioDeviceAvailabilityChanged);

    // This takes "mic" away. "usb" and "spk" are still there, so the change is reported with true:
    // the argument tells whether devices are available, not whether some were added.
    m_Backend->machine.audioInputs.removeFirst();
    audio()->refresh();
    QCOMPARE(ids(audio()->inputDevices()), QList<QByteArray> {"usb"});
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toBool(), true);

    // Now neither inputs nor outputs are left, and the report carries false.
    m_Backend->machine = Vorn::Media::Devices();
    audio()->refresh();
    QVERIFY(audio()->inputDevices().isEmpty());
    QVERIFY(audio()->outputDevices().isEmpty());
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.at(1).at(0).toBool(), false);
}

void TestMediaHandlerAudio::inputLevel_data()
{
    QTest::addColumn<QByteArray>("device");
    // "heard" is the raw level the back end gives. "absolute" and "percent" are what inputLevel()
    // yields for it with true and with false as second argument.
    QTest::addColumn<int>("heard");
    QTest::addColumn<bool>("measured");
    QTest::addColumn<long>("absolute");
    QTest::addColumn<long>("percent");

    // The empty id means the system's default device. Full scale is 32768, so 16384 gives 16384 *
    // 100 / 32768 = 50 percent.
    QTest::newRow("default device, half scale") << QByteArray() << 16384 << true << 16384L << 50L;
    QTest::newRow("chosen device, full scale") << QByteArray("usb") << 32768 << true << 32768L << 100L;
    QTest::newRow("chosen device, silence") << QByteArray("usb") << 0 << true << 0L << 0L;
    // The level of 20000 must not come through: no meter starts for an id that is not among the
    // devices, so the reading is 0.
    QTest::newRow("device gone") << QByteArray("gone") << 20000 << false << 0L << 0L;
}

void TestMediaHandlerAudio::inputLevel()
{
    QFETCH(QByteArray, device);
    QFETCH(int, heard);
    QFETCH(bool, measured);
    QFETCH(long, absolute);
    QFETCH(long, percent);

    engine()->loadDevices();
    audio()->setInputDevice(device);
    m_Backend->inputLevel = heard;
    audio()->startInputLevel(true);
    // The back end notes the id as it was passed. For the default device the list therefore holds
    // one empty id, not "mic", which differs from an empty list, where no meter runs.
    QCOMPARE(m_Backend->metering, measured ? QList<QByteArray> {device} : QList<QByteArray> {});

    // Starting from -1 shows that inputLevel() writes 0 even when it returns false.
    long level = -1;
    QCOMPARE(audio()->inputLevel(level, true), measured);
    QCOMPARE(level, absolute);
    level = -1;
    QCOMPARE(audio()->inputLevel(level, false), measured);
    QCOMPARE(level, percent);

    audio()->stopInputLevel();
    QVERIFY(m_Backend->metering.isEmpty());
    level = -1;
    QVERIFY(!audio()->inputLevel(level, true));
    QCOMPARE(level, 0L);
}

void TestMediaHandlerAudio::measurementMovesWithTheInputDevice()
{
    engine()->loadDevices();
    m_Backend->inputLevel = 1000;
    audio()->startInputLevel(true);
    QCOMPARE(m_Backend->metering, QList<QByteArray> {QByteArray()});
    // A second start without restart keeps the meter that runs.
    audio()->startInputLevel(false);
    QCOMPARE(m_Backend->metering.size(), 1);

    audio()->setInputDevice("usb");
    QCOMPARE(audio()->inputDevice(), QByteArray("usb"));
    // The list holds "usb" alone, so the meter of the default device was stopped and not merely
    // joined by a second one.
    QCOMPARE(m_Backend->metering, QList<QByteArray> {"usb"});
    long level = 0;
    QVERIFY(audio()->inputLevel(level, true));
    QCOMPARE(level, 1000L);

    // After stopInputLevel() a change of device must not start a meter again.
    audio()->stopInputLevel();
    audio()->setInputDevice(QByteArray());
    QVERIFY(m_Backend->metering.isEmpty());
}

void TestMediaHandlerAudio::withoutBackEndNothingIsMeasured()
{
    engine()->loadDevices();
    // The back end is taken away after the devices were read, so they are known but cannot be
    // measured. The object in m_Backend lives on, and its empty list shows that no meter was
    // started on it.
    Vorn::Media::TestTuning::setBackend(nullptr);
    audio()->startInputLevel(true);
    long level = -1;
    QVERIFY(!audio()->inputLevel(level, true));
    QCOMPARE(level, 0L);
    QVERIFY(m_Backend->metering.isEmpty());
}

void TestMediaHandlerAudio::inputDeviceReachesTheService()
{
    engine()->loadDevices();
    QSignalSpy configured(engine(), &CallControllerBase::mediaConfigured);
    // wait() only sees signals that arrive while it runs the event loop. The test thus relies on
    // the settings being announced later, not from within loadDevices() or setInputDevice().
    QVERIFY(configured.wait());
    // No device was chosen, yet the service is told "mic", the id of the machine's default, rather
    // than an empty one.
    QCOMPARE(m_Sim.service->calls().mediaSettings(User).value(QStringLiteral("audioInput")).toString(),
        QStringLiteral("mic"));

    audio()->setInputDevice("usb");
    QVERIFY(configured.wait());
    QCOMPARE(m_Sim.service->calls().mediaSettings(User).value(QStringLiteral("audioInput")).toString(),
        QStringLiteral("usb"));

    // Back to the system's default.
    audio()->setInputDevice(QByteArray());
    QVERIFY(configured.wait());
    QCOMPARE(m_Sim.service->calls().mediaSettings(User).value(QStringLiteral("audioInput")).toString(),
        QStringLiteral("mic"));
}

QTEST_MAIN(TestMediaHandlerAudio)
#include "tst_media_handler_audio.moc"
