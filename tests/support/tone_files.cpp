/*
 * Generates sine tones as WAV files and measures what recordings hold. For the share of a tone, a
 * file is parsed into a Wave, cut into blocks, and the power at one frequency is summed over the
 * blocks and divided by their whole energy. The length of a recording is worked out from the
 * file's size and header alone, so it can be asked for while the file still grows. Failures come
 * back as values (false, -1 or 0), not as messages.
 */
#include "support/tone_files.h"

#include <QDataStream>
#include <QFile>

#include <cmath>

namespace ToneFiles {

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr quint32 ToneRate = 8000;
constexpr qint16 ToneAmplitude = 16384;
// The RIFF head of 12 bytes, a "fmt " chunk of 24 and the 8 bytes that open the "data" chunk.
constexpr int HeaderSize = 44;

struct Wave
{
    int rate = 0;
    int channels = 0;
    QVector<double> samples; // the first channel's
};

// A RIFF file's "fmt " and "data" chunks; chunks in between are stepped over.
bool readWave(const QString& path, Wave* wave)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (bytes.size() < HeaderSize || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return false;
    QDataStream in(bytes);
    in.setByteOrder(QDataStream::LittleEndian);
    // Past "RIFF", the file's size and "WAVE", to the first chunk.
    in.skipRawData(12);
    int bits = 0;
    while (!in.atEnd()) {
        char id[4];
        quint32 size = 0;
        if (in.readRawData(id, 4) != 4)
            return false;
        in >> size;
        // Where the chunk's contents start, just after its name and size.
        const qint64 at = in.device()->pos();
        if (qstrncmp(id, "fmt ", 4) == 0) {
            quint16 format = 0;
            quint16 channels = 0;
            quint32 rate = 0;
            quint32 byteRate = 0;
            quint16 align = 0;
            quint16 sampleBits = 0;
            in >> format >> channels >> rate >> byteRate >> align >> sampleBits;
            // Format 1 is linear PCM. Zero channels would make a frame of no bytes, and the loop
            // over the samples below would never advance.
            if (format != 1 || channels == 0 || rate == 0)
                return false;
            wave->channels = channels;
            wave->rate = int(rate);
            bits = sampleBits;
            // The chunk may be longer than the 16 bytes read here.
            in.device()->seek(at + size);
        } else if (qstrncmp(id, "data", 4) == 0) {
            // Still 0 if no "fmt " chunk came before, so samples of unknown layout are refused as
            // well.
            if (bits != 16)
                return false;
            // A size larger than what the file holds is cut to the bytes present.
            const qint64 length = qMin(qint64(size), bytes.size() - at);
            const int frame = 2 * wave->channels;
            // Steps by whole frames and reads the first sample of each: in stereo a frame is 4
            // bytes, so offsets 0, 4, 8 and so on from the start.
            for (qint64 offset = at; offset + frame <= at + length; offset += frame) {
                const auto low = quint8(bytes.at(int(offset)));
                const auto high = quint8(bytes.at(int(offset + 1)));
                // Low byte first, then read as signed: 0x00 0xC0 makes 0xC000, which is -16384.
                wave->samples.append(double(qint16(quint16(low | (high << 8)))));
            }
            return true;
        } else {
            in.device()->seek(at + size);
        }
    }
    return false;
}

// The power at the frequency within the block (Goertzel), scaled so that a pure tone's equals the
// block's energy.
double powerAt(const double* samples, int count, double frequency, int rate)
{
    const double coefficient = 2 * std::cos(2 * Pi * frequency / rate);
    double previous = 0;
    double beforePrevious = 0;
    for (int i = 0; i < count; ++i) {
        const double current = samples[i] + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = current;
    }
    const double power
        = previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
    // A sine of amplitude 2 over 800 samples, on a bin, has a squared magnitude of (2 * 800 / 2)²,
    // or 640000; times 2 / 800 that is 1600, the same as its energy, 800 * 2² / 2.
    return 2 * power / count;
}

} // namespace

bool writeTone(const QString& path, int frequency, int seconds)
{
    const quint32 samples = ToneRate * quint32(seconds);
    QByteArray wave;
    QDataStream out(&wave, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    // Counts what follows this field: the remaining 36 header bytes and the samples, so 16036 for
    // one second.
    out << quint32(36 + samples * 2);
    out.writeRawData("WAVEfmt ", 8);
    // PCM, one channel, the rate, bytes a second, bytes a frame, bits a sample
    out << quint32(16) << quint16(1) << quint16(1) << ToneRate << quint32(ToneRate * 2) << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(samples * 2);
    for (quint32 i = 0; i < samples; ++i)
        out << qint16(std::lround(ToneAmplitude * std::sin(2 * Pi * frequency * i / ToneRate)));
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(wave) == wave.size();
}

double toneShare(const QString& path, int frequency, double fromSecond)
{
    Wave wave;
    if (!readWave(path, &wave))
        return -1;
    // Blocks of a tenth of a second: every whole ten hertz falls on a bin of its own.
    const int block = wave.rate / 10;
    const int start = int(std::lround(wave.rate * fromSecond));
    double energy = 0;
    double tone = 0;
    int blocks = 0;
    // At 8000 Hz a block is 800 samples, so one second of sound measured from 0.5 starts at sample
    // 4000 and gives five blocks. A tail shorter than a block is left out.
    for (int at = start; at + block <= wave.samples.size(); at += block, ++blocks) {
        const double* samples = wave.samples.constData() + at;
        for (int i = 0; i < block; ++i)
            energy += samples[i] * samples[i];
        tone += powerAt(samples, block, frequency, wave.rate);
    }
    if (blocks == 0)
        return -1;
    // Both sums grow with the square of the loudness, so the share does not depend on it. Silence
    // would divide zero by zero.
    return energy > 0 ? tone / energy : 0;
}

double recordedSeconds(const QString& path, RecordFormat whileOpen)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray header = file.read(HeaderSize);
    if (header.size() < HeaderSize)
        return 0;
    RecordFormat format = whileOpen;
    if (header.startsWith("RIFF")) {
        // In a 44-byte header the channel count is at byte 22 and the rate follows at 24.
        QDataStream in(header.mid(22));
        in.setByteOrder(QDataStream::LittleEndian);
        quint16 channels = 0;
        quint32 rate = 0;
        in >> channels >> rate;
        format = {int(rate), int(channels)};
    } else if (header.count('\0') != HeaderSize) {
        // Neither a RIFF header nor one still all zeros.
        return 0;
    }
    if (format.channels <= 0 || format.rate <= 0)
        return 0;
    // Two bytes a sample: 32044 bytes of mono at 8000 Hz are 32000 / 16000, or 2 seconds.
    return double(file.size() - HeaderSize) / (2.0 * format.channels * format.rate);
}

} // namespace ToneFiles
