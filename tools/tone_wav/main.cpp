// Writes a short tone as a WAV file (8 kHz, 16-bit, mono), the recordings of the demo's voice mails:
//   tone_wav <file> <seconds> <frequency in Hz>
#include <QDataStream>
#include <QFile>
#include <QtMath>

#include <cstdio>

namespace {

const int kRate = 8000;

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: tone_wav <file> <seconds> <frequency>\n");
        return 2;
    }
    const double seconds = QByteArray(argv[2]).toDouble();
    const double frequency = QByteArray(argv[3]).toDouble();
    const quint32 samples = quint32(seconds * kRate);
    if (samples == 0 || frequency <= 0) {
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
    out << quint32(36 + dataSize);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(kRate) << quint32(kRate * 2) << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << dataSize;
    // A short fade at both ends keeps the tone from clicking.
    const quint32 fade = kRate / 50;
    for (quint32 i = 0; i < samples; ++i) {
        const double edge = qMin(1.0, qMin(double(i), double(samples - 1 - i)) / fade);
        out << qint16(qRound(9000.0 * edge * qSin(2.0 * M_PI * frequency * i / kRate)));
    }
    return out.status() == QDataStream::Ok && file.flush() ? 0 : 1;
}
