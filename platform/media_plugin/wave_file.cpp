/*
 * Reads a WAV file held in memory by walking its chunks: "fmt " fills the format, and the first
 * "data" chunk after it supplies the samples and ends the walk. The early returns leave the result
 * empty, which isValid() reports as false.
 */
#include "wave_file.h"

#include <QtEndian>

namespace Media {

namespace {

constexpr quint16 PcmFormat = 1;

quint16 word(const QByteArray& data, int at)
{
    return qFromLittleEndian<quint16>(data.constData() + at);
}

quint32 dword(const QByteArray& data, int at)
{
    return qFromLittleEndian<quint32>(data.constData() + at);
}

} // namespace

WaveFile WaveFile::parse(const QByteArray& file)
{
    WaveFile wave;
    if (file.size() < 12 || !file.startsWith("RIFF") || file.mid(8, 4) != "WAVE")
        return wave;
    QAudioFormat format;
    bool haveFormat = false;
    int at = 12;
    while (at + 8 <= file.size()) {
        const QByteArray id = file.mid(at, 4);
        const quint32 size = dword(file, at + 4);
        const int body = at + 8;
        // A chunk that claims more than the file holds is cut at the file's end.
        const int length = int(qMin<qint64>(size, file.size() - body));
        if (id == "fmt ") {
            // The length is tested first, so the fields up to offset 15 are known to be in the
            // file. Any format tag but plain PCM is refused.
            if (length < 16 || word(file, body) != PcmFormat)
                return wave;
            const int bits = word(file, body + 14);
            format.setCodec(QStringLiteral("audio/pcm"));
            format.setChannelCount(word(file, body + 2));
            format.setSampleRate(int(dword(file, body + 4)));
            format.setSampleSize(bits);
            format.setByteOrder(QAudioFormat::LittleEndian);
            // WAV stores 8-bit samples unsigned and wider ones signed.
            format.setSampleType(bits == 8 ? QAudioFormat::UnSignedInt : QAudioFormat::SignedInt);
            haveFormat = true;
        } else if (id == "data" && haveFormat) {
            wave.format = format;
            wave.samples = file.mid(body, length);
            // Other chunks are skipped below: with a body at 20 and a length of 5, the next chunk
            // starts at 20 + 5 + 1 = 26.
            return wave;
        }
        // Chunks are padded to an even length.
        at = body + length + (length & 1);
    }
    return wave;
}

} // namespace Media
