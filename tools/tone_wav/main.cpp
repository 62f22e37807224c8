// Writes tones as a WAV file (8 kHz, 16-bit, mono): the recordings of the demo's voice mails and
// the theme's sounds.
//   tone_wav <file> <seconds> <frequency in Hz>
//   tone_wav <file> <part>...    each part "<frequency>[+<frequency>]:<milliseconds>", 0 for silence
#include <QDataStream>
#include <QFile>
#include <QList>
#include <QStringList>
#include <QtMath>

#include <cstdio>

namespace {

// Turns the arguments into a list of parts, adds up their lengths and writes a 44-byte header
// followed by the samples, part after part. The header states the data size before the first
// sample goes out, so writePart must produce exactly part.samples values for each part. Bad
// arguments are found before the output file is opened, so they leave an existing file untouched.
const int kRate = 8000;

struct Part
{
    QList<double> frequencies; // empty: silence
    quint32 samples = 0;
};

// Fills part from one argument: "440+480:250" gives two frequencies and 250 * 8000 / 1000 = 2000
// samples, "0:500" gives 4000 samples of silence. On false, part may be half filled and must be
// dropped.
bool readPart(const QString& text, Part* part)
{
    const QStringList halves = text.split(QLatin1Char(':'));
    if (halves.size() != 2)
        return false;
    bool ok = false;
    const double milliseconds = halves.at(1).toDouble(&ok);
    if (!ok || milliseconds <= 0)
        return false;
    part->samples = quint32(milliseconds * kRate / 1000);
    for (const QString& frequency : halves.at(0).split(QLatin1Char('+'))) {
        const double value = frequency.toDouble(&ok);
        if (!ok || value < 0)
            return false;
        if (value > 0)
            part->frequencies.append(value);
    }
    return part->samples > 0;
}

// A short fade at both ends of each tone keeps it from clicking.
void writePart(QDataStream& out, const Part& part)
{
    // 160 samples, or 20 ms. The factor below rises from 0 at the first sample through 0.5 at
    // sample 80 to 1 at sample 160, and falls the same way to 0 at the last. A part of 160 samples
    // peaks at about half volume.
    const quint32 fade = kRate / 50;
    for (quint32 i = 0; i < part.samples; ++i) {
        const double edge = qMin(1.0, qMin(double(i), double(part.samples - 1 - i)) / fade);
        double value = 0;
        // Dividing by the number of frequencies keeps the sum within -1 to 1, so a chord peaks no
        // higher than a single tone. Silence skips the loop and leaves 0.
        for (double frequency : part.frequencies)
            value += qSin(2.0 * M_PI * frequency * i / kRate) / part.frequencies.size();
        out << qint16(qRound(9000.0 * edge * value));
    }
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: tone_wav <file> <seconds> <frequency> | tone_wav <file> <frequency:ms>...\n");
        return 2;
    }
    QList<Part> parts;
    if (argc == 4 && !QByteArray(argv[2]).contains(':')) {
        Part part;
        const double frequency = QByteArray(argv[3]).toDouble();
        part.samples = quint32(QByteArray(argv[2]).toDouble() * kRate);
        if (frequency > 0)
            part.frequencies.append(frequency);
        parts.append(part);
    } else {
        for (int i = 2; i < argc; ++i) {
            Part part;
            if (!readPart(QString::fromLocal8Bit(argv[i]), &part)) {
                std::fprintf(stderr, "tone_wav: cannot read %s\n", argv[i]);
                return 2;
            }
            parts.append(part);
        }
    }
    quint32 samples = 0;
    bool audible = false;
    for (const Part& part : qAsConst(parts)) {
        samples += part.samples;
        audible = audible || !part.frequencies.isEmpty();
    }
    if (samples == 0 || !audible) {
        std::fprintf(stderr, "tone_wav: no length or no frequency\n");
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "tone_wav: cannot write %s\n", argv[1]);
        return 1;
    }
    const quint32 dataSize = samples * 2;
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    // The size counts what follows this field: 4 bytes of "WAVE", 24 of the format chunk and 8 of
    // the data chunk's header, then the samples. One second gives 16000 + 36 = 16036.
    out << quint32(36 + dataSize);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(kRate) << quint32(kRate * 2) << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << dataSize;
    for (const Part& part : qAsConst(parts))
        writePart(out, part);
    // The file is buffered, so a full disk may show up only at the flush.
    return out.status() == QDataStream::Ok && file.flush() ? 0 : 1;
}
