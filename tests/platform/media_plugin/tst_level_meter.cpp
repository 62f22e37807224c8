/*
 * Feeds hand-built audio buffers to QtLevelMeter::peak and compares each result with a peak worked
 * out by hand. A data row pairs a format with raw bytes, and the two must agree in sample width
 * and byte order, since peak learns the layout from the format alone. A separate test takes a
 * meter object through start, level and stop with a device name that is expected to match nothing.
 */
#include "qt_level_meter.h"

#include <QtEndian>
#include <QtTest>

#include <cstring>

using Media::QtLevelMeter;

namespace {

QAudioFormat pcm(int bits, QAudioFormat::SampleType type, QAudioFormat::Endian order = QAudioFormat::LittleEndian)
{
    QAudioFormat format;
    format.setSampleRate(8000);
    format.setChannelCount(1);
    format.setSampleSize(bits);
    format.setSampleType(type);
    format.setByteOrder(order);
    format.setCodec(QStringLiteral("audio/pcm"));
    return format;
}

// Stores values in the requested byte order whatever the host's, so bigEndian must match the order
// given to pcm: -1234 is 0xFB2E and goes in as FB 2E.
template <typename T> QByteArray samples(std::initializer_list<T> values, bool bigEndian = false)
{
    QByteArray bytes;
    for (T value : values) {
        T stored = bigEndian ? qToBigEndian(value) : qToLittleEndian(value);
        bytes.append(reinterpret_cast<const char*>(&stored), sizeof(T));
    }
    return bytes;
}

QByteArray floats(std::initializer_list<float> values)
{
    QByteArray bytes;
    for (float value : values)
        bytes.append(reinterpret_cast<const char*>(&value), sizeof(value));
    return bytes;
}

} // namespace

// The plugin's input-level meter: the peak of a buffer on a 16-bit sample's scale, whatever the
// format the device gives, and a device that is not there.
class TestLevelMeter : public QObject
{
    Q_OBJECT

private slots:
    void peak_data();
    void peak();
    void missingDeviceDoesNotStart();
};

void TestLevelMeter::peak_data()
{
    QTest::addColumn<QAudioFormat>("format");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("expected");

    const QAudioFormat s16 = pcm(16, QAudioFormat::SignedInt);
    // The expected peak is one more than a qint16 can hold, so the magnitude of -32768 has to be
    // taken in a wider type.
    QTest::newRow("16-bit, largest negative") << s16 << samples<qint16>({100, -32768, 2000}) << 32768;
    QTest::newRow("16-bit, half") << s16 << samples<qint16>({-5, 16384, -16000}) << 16384;
    QTest::newRow("16-bit, silence") << s16 << samples<qint16>({0, 0}) << 0;
    // A byte left over from a sample is not a sample.
    QTest::newRow("16-bit, odd byte") << s16 << samples<qint16>({300}) + QByteArray(1, '\x7f') << 300;
    QTest::newRow("16-bit big-endian") << pcm(16, QAudioFormat::SignedInt, QAudioFormat::BigEndian)
                                       << samples<qint16>({-1234}, true) << 1234;
    // Unsigned silence is 0x80, so 0x00 lies 128 steps away and 128 * 256 gives 32768. The
    // explicit length keeps the zero byte from ending the array.
    QTest::newRow("8-bit unsigned") << pcm(8, QAudioFormat::UnSignedInt) << QByteArray("\x80\x00\xc0", 3) << 32768;
    QTest::newRow("8-bit unsigned, quiet") << pcm(8, QAudioFormat::UnSignedInt) << QByteArray("\x80\xa0", 2) << 8192;
    // -1073741824 is -2^30, and dividing its magnitude by 65536 gives 16384.
    QTest::newRow("32-bit signed") << pcm(32, QAudioFormat::SignedInt) << samples<qint32>({-1073741824}) << 16384;
    QTest::newRow("float") << pcm(32, QAudioFormat::Float) << floats({0.25f, -0.5f}) << 16384;
    // Full scale is 1.0, so 3.0 is held at 32768 instead of giving 98304.
    QTest::newRow("float beyond full scale") << pcm(32, QAudioFormat::Float) << floats({-3.0f}) << 32768;
    // Differs from s16 in the codec alone, so the 0 can come from nothing else: as PCM the sample
    // would give 20000.
    QAudioFormat compressed = s16;
    compressed.setCodec(QStringLiteral("audio/mpeg"));
    QTest::newRow("not PCM") << compressed << samples<qint16>({20000}) << 0;
}

void TestLevelMeter::peak()
{
    QFETCH(QAudioFormat, format);
    QFETCH(QByteArray, data);
    QFETCH(int, expected);
    QCOMPARE(QtLevelMeter::peak(format, data.constData(), data.size()), expected);
}

void TestLevelMeter::missingDeviceDoesNotStart()
{
    QtLevelMeter meter("no such microphone");
    QVERIFY(!meter.start());
    QCOMPARE(meter.level(), 0);
    // Stopping after a failed start must be harmless and leave the level at 0.
    meter.stop();
    QCOMPARE(meter.level(), 0);
}

QTEST_MAIN(TestLevelMeter)
#include "tst_level_meter.moc"
