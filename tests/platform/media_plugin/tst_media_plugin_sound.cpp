#include "support/media_files.h"
#include "vorn/media/media_backend.h"

#include <QAudioDeviceInfo>
#include <QDataStream>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>

using Vorn::Media::SoundKind;

// Which Qt Multimedia path a sound of the media plugin takes: the streaming player maps GStreamer's
// player and its plugins, which a WAV tone does not need.
class tst_MediaPluginSound : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Runs first: once any sound has mapped the streaming player, it stays mapped.
    void waveRingSignalLoopsFromMemory();
    void otherRingSignalsStream();
    void unreadableWaveFallsBackToStreaming();
    void soundServerIsAskedOnce();
    void waveGoesToTheChosenDevice();

private:
    QString writeWave(const QString& name);
    QString writeFile(const QString& name, const QByteArray& content);
    static bool playerMapped() { return MediaFiles::libraryMapped("libgstmediaplayer"); }
    static bool streams(Vorn::Media::Sound* sound);

    QTemporaryDir m_Dir;
    Vorn::Media::Backend* m_Backend = nullptr;
};

void tst_MediaPluginSound::initTestCase()
{
    MediaFiles::usePlugin();
    m_Backend = Vorn::Media::backend();
    QVERIFY(m_Backend);
    QVERIFY(!playerMapped());
}

QString tst_MediaPluginSound::writeFile(const QString& name, const QByteArray& content)
{
    QFile file(m_Dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return QString();
    return file.fileName();
}

// Half a second of 16-bit mono silence at 8 kHz.
QString tst_MediaPluginSound::writeWave(const QString& name)
{
    const quint32 samples = 4000;
    QByteArray wave;
    QDataStream out(&wave, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + samples * 2);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(8000) << quint32(16000) << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(samples * 2);
    wave.append(QByteArray(samples * 2, '\0'));
    return writeFile(name, wave);
}

bool tst_MediaPluginSound::streams(Vorn::Media::Sound* sound)
{
    auto* object = dynamic_cast<QObject*>(sound);
    const QList<QObject*> children = object ? object->findChildren<QObject*>() : QList<QObject*>();
    return std::any_of(children.begin(), children.end(),
        [](QObject* child) { return qstrcmp(child->metaObject()->className(), "QMediaPlayer") == 0; });
}

void tst_MediaPluginSound::waveRingSignalLoopsFromMemory()
{
    const QString path = writeWave(QStringLiteral("ring.WAV"));
    QVERIFY(!path.isEmpty());
    std::unique_ptr<Vorn::Media::Sound> ring = m_Backend->createSound(path, SoundKind::RingSignal);
    QVERIFY(ring);
    QVERIFY(ring->play(true));
    QVERIFY(ring->isPlaying());
    QTest::qWait(300);
    QVERIFY(!streams(ring.get()));
    QVERIFY(!playerMapped());
    ring->stop();
    QVERIFY(!ring->isPlaying());
}

void tst_MediaPluginSound::otherRingSignalsStream()
{
    const QString path = writeFile(QStringLiteral("ring.ogg"), QByteArray("OggS"));
    std::unique_ptr<Vorn::Media::Sound> ring = m_Backend->createSound(path, SoundKind::RingSignal);
    QVERIFY(ring);
    QVERIFY(streams(ring.get()));
    QVERIFY(playerMapped());
}

void tst_MediaPluginSound::unreadableWaveFallsBackToStreaming()
{
    // Not a RIFF file at all: the effect reports an error, the streaming player gets its chance and,
    // failing too, ends the sound.
    const QString path = writeFile(QStringLiteral("broken.wav"), QByteArray(64, 'x'));
    std::unique_ptr<Vorn::Media::Sound> ring = m_Backend->createSound(path, SoundKind::RingSignal);
    QVERIFY(ring);
    bool ended = false;
    ring->setEndedCallback([&ended] { ended = true; });
    ring->play(true);
    QTRY_VERIFY(streams(ring.get()));
    QTRY_VERIFY(ended);
    QVERIFY(!ring->isPlaying());
}

namespace {

QStringList* qtMessages = nullptr;

void collectMessage(QtMsgType, const QMessageLogContext&, const QString& text)
{
    if (qtMessages)
        qtMessages->append(text);
}

} // namespace

void tst_MediaPluginSound::soundServerIsAskedOnce()
{
    // Where no server answers (as on a build machine), each new sound effect used to try to reach it
    // again and log the failure: one alert after another, a record each time.
    const QString path = writeWave(QStringLiteral("alert.wav"));
    QStringList messages;
    qtMessages = &messages;
    const QtMessageHandler previous = qInstallMessageHandler(collectMessage);
    for (int i = 0; i < 3; ++i) {
        std::unique_ptr<Vorn::Media::Sound> alert = m_Backend->createSound(path, SoundKind::Effect);
        QVERIFY(alert);
        bool ended = false;
        alert->setEndedCallback([&ended] { ended = true; });
        QVERIFY(alert->play(false));
        QTRY_VERIFY(ended);
    }
    qInstallMessageHandler(previous);
    qtMessages = nullptr;
    QCOMPARE(messages.filter(QStringLiteral("pa_context_connect")), QStringList());
}

// Qt's sound effect plays only on the default output: a WAV sound asked onto another device plays
// there through the plugin's own device player, and the default way when the machine lacks it.
void tst_MediaPluginSound::waveGoesToTheChosenDevice()
{
    const auto onDevice = [](Vorn::Media::Sound* sound) {
        auto* object = dynamic_cast<QObject*>(sound);
        const QList<QObject*> children = object ? object->findChildren<QObject*>() : QList<QObject*>();
        return std::any_of(children.begin(), children.end(),
            [](QObject* child) { return qstrcmp(child->metaObject()->className(), "Media::DeviceSound") == 0; });
    };
    const QString path = writeWave(QStringLiteral("device.wav"));
    std::unique_ptr<Vorn::Media::Sound> ring = m_Backend->createSound(path, SoundKind::RingSignal);
    QVERIFY(ring);
    ring->setOutputDevice("no such device");
    QVERIFY(ring->play(false));
    QVERIFY(!onDevice(ring.get()));
    ring->stop();

    QByteArray device;
    for (const QAudioDeviceInfo& output : QAudioDeviceInfo::availableDevices(QAudio::AudioOutput)) {
        if (device.isEmpty() && !output.isNull())
            device = output.deviceName().toUtf8();
    }
    if (device.isEmpty())
        QSKIP("the machine has no audio output device to choose");
    ring->setOutputDevice(device);
    ring->play(false);
    QVERIFY(onDevice(ring.get()));
    ring->stop();
}

QTEST_MAIN(tst_MediaPluginSound)
#include "tst_media_plugin_sound.moc"
