/*
 * Builds small WAV files in memory, chunk by chunk, and checks what WaveFile::parse makes of them.
 * The helpers nest: format wraps its fields with chunk, and riff wraps the finished chunks once
 * more, so the sizes in the headers follow from the content. Rows for accepted files compare the
 * audio format and the sample bytes, while rows for refused files compare validity alone.
 */
#include "wave_file.h"

#include <QDataStream>
#include <QtTest>

using Media::WaveFile;

// What a sound played on a chosen device reads from a WAV file: the PCM format and the samples, past
// the chunks it does not need; anything else is refused and plays the default way.
class tst_WaveFile : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
};

namespace {

// Writes the id, the body's size as four little-endian bytes, then the body. An odd body gets a
// padding byte that the size does not count: "abc" is announced as 3 bytes but takes 12 with its
// header.
QByteArray chunk(const QByteArray& id, const QByteArray& body)
{
    QByteArray out = id;
    const quint32 size = quint32(body.size());
    out.append(char(size & 0xff)).append(char((size >> 8) & 0xff)).append(char((size >> 16) & 0xff));
    out.append(char(size >> 24)).append(body);
    if (body.size() % 2)
        out.append('\0');
    return out;
}

// The frame size and byte rate are derived from the other fields: two channels of 8 bits at 22050
// give 2 bytes a frame and 44100 a second. The stream must be little-endian because QDataStream
// writes big-endian by default.
QByteArray format(quint16 tag, quint16 channels, quint32 rate, quint16 bits)
{
    QByteArray body;
    QDataStream out(&body, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    const quint16 align = quint16(channels * bits / 8);
    out << tag << channels << rate << quint32(rate * align) << align << bits;
    return chunk("fmt ", body);
}

QByteArray riff(const QByteArray& chunks)
{
    return chunk("RIFF", "WAVE" + chunks);
}

} // namespace

void tst_WaveFile::parse_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("sampleType");
    QTest::addColumn<QByteArray>("samples");

    const QByteArray pcm("\x01\x02\x03\x04", 4);
    const int signedType = QAudioFormat::SignedInt;
    QTest::newRow("16-bit mono") << riff(format(1, 1, 8000, 16) + chunk("data", pcm)) << true << 1 << 8000 << 16
                                 << signedType << pcm;
    QTest::newRow("8-bit stereo is unsigned") << riff(format(1, 2, 22050, 8) + chunk("data", pcm)) << true << 2 << 22050
                                              << 8 << int(QAudioFormat::UnSignedInt) << pcm;
    // A reader that skipped just the 3 announced bytes would land on the padding and miss the data
    // chunk.
    QTest::newRow("an odd chunk before the samples")
        << riff(format(1, 1, 8000, 16) + chunk("LIST", "abc") + chunk("data", pcm)) << true << 1 << 8000 << 16
        << signedType << pcm;
    // The headers take 44 bytes: 12 for RIFF and WAVE, 24 for the format chunk, 8 for the data
    // header. Two sample bytes remain although the data chunk still announces 4, and the parser
    // must keep those two.
    QTest::newRow("samples cut short by the file's end")
        << riff(format(1, 1, 8000, 16) + chunk("data", pcm)).left(44 + 2) << true << 1 << 8000 << 16 << signedType
        << pcm.left(2);
    QTest::newRow("compressed") << riff(format(2, 1, 8000, 4) + chunk("data", pcm)) << false << 0 << 0 << 0 << 0
                                << QByteArray();
    // Both chunks are present and well formed here, so their order alone causes the refusal.
    QTest::newRow("samples before their format")
        << riff(chunk("data", pcm) + format(1, 1, 8000, 16)) << false << 0 << 0 << 0 << 0 << QByteArray();
    QTest::newRow("no samples") << riff(format(1, 1, 8000, 16)) << false << 0 << 0 << 0 << 0 << QByteArray();
    QTest::newRow("not a WAV file") << QByteArray("OggS and more bytes than a header") << false << 0 << 0 << 0 << 0
                                    << QByteArray();
}

void tst_WaveFile::parse()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, valid);
    QFETCH(QByteArray, samples);
    const WaveFile wave = WaveFile::parse(file);
    QCOMPARE(wave.isValid(), valid);
    // The zeros in the refused rows are placeholders and are never compared.
    if (!valid)
        return;
    QFETCH(int, channels);
    QFETCH(int, rate);
    QFETCH(int, bits);
    QFETCH(int, sampleType);
    QCOMPARE(wave.format.codec(), QStringLiteral("audio/pcm"));
    QCOMPARE(wave.format.channelCount(), channels);
    QCOMPARE(wave.format.sampleRate(), rate);
    QCOMPARE(wave.format.sampleSize(), bits);
    QCOMPARE(int(wave.format.sampleType()), sampleType);
    QCOMPARE(wave.format.byteOrder(), QAudioFormat::LittleEndian);
    QCOMPARE(wave.samples, samples);
}

QTEST_GUILESS_MAIN(tst_WaveFile)
#include "tst_wave_file.moc"
