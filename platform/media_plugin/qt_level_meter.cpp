/*
 * Measures how loud an audio input is. start() opens the device in a format that meterFormat()
 * picks and connects its stream to onReadyRead(), which drains the stream and stores the peak() of
 * what it read as the level. peak() walks the raw samples and relies on magnitude() to bring
 * different sample types and widths to one scale. stop() undoes all of it and sets the level back
 * to 0.
 */
#include "qt_level_meter.h"

#include <QAudioInput>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Media {

namespace {

// The magnitude of the lowest 16-bit sample, -32768, and so the top of the level scale.
const int kFullScale = 32768;

QAudioDeviceInfo inputDevice(const QByteArray& device)
{
    if (device.isEmpty())
        return QAudioDeviceInfo::defaultInputDevice();
    const QString name = QString::fromUtf8(device);
    for (const QAudioDeviceInfo& info : QAudioDeviceInfo::availableDevices(QAudio::AudioInput)) {
        if (info.deviceName() == name)
            return info;
    }
    // A named device that is not found gives a null info, which start() refuses; there is no
    // fallback to the default input.
    return QAudioDeviceInfo();
}

// 16-bit mono is all a level needs; a device that cannot give it offers its nearest format.
QAudioFormat meterFormat(const QAudioDeviceInfo& device)
{
    QAudioFormat format;
    format.setSampleRate(8000);
    format.setChannelCount(1);
    format.setSampleSize(16);
    format.setSampleType(QAudioFormat::SignedInt);
    format.setByteOrder(QAudioFormat::LittleEndian);
    format.setCodec(QStringLiteral("audio/pcm"));
    return device.isFormatSupported(format) ? format : device.nearestFormat(format);
}

template <typename T> T sampleAt(const char* data, QAudioFormat::Endian order)
{
    T value;
    // Copied rather than cast, since data need not be aligned for T.
    std::memcpy(&value, data, sizeof(T));
    return order == QAudioFormat::LittleEndian ? qFromLittleEndian(value) : qFromBigEndian(value);
}

// One sample's magnitude on the 16-bit scale.
double magnitude(const QAudioFormat& format, const char* data)
{
    const QAudioFormat::Endian order = format.byteOrder();
    // Silence is 0 for signed samples and the middle of the range for unsigned ones. The widths
    // share one top: signed 8-bit -128 * 256 and 32-bit -2147483648 / 65536 both give 32768, as
    // does unsigned 8-bit 0 with |0 - 128| * 256. Samples become double before abs(), as the
    // lowest integer has no positive counterpart in its own type. Other widths, such as 24 bits,
    // give 0.
    switch (format.sampleType()) {
    case QAudioFormat::SignedInt:
        switch (format.sampleSize()) {
        case 8:
            return std::abs(double(qint8(*data))) * 256.0;
        case 16:
            return std::abs(double(sampleAt<qint16>(data, order)));
        case 32:
            return std::abs(double(sampleAt<qint32>(data, order))) / 65536.0;
        }
        break;
    case QAudioFormat::UnSignedInt:
        switch (format.sampleSize()) {
        case 8:
            return std::abs(double(quint8(*data)) - 128.0) * 256.0;
        case 16:
            return std::abs(double(sampleAt<quint16>(data, order)) - 32768.0);
        case 32:
            return std::abs(double(sampleAt<quint32>(data, order)) - 2147483648.0) / 65536.0;
        }
        break;
    case QAudioFormat::Float:
        if (format.sampleSize() == 32) {
            float value;
            std::memcpy(&value, data, sizeof(value));
            // The bytes are swapped as an integer, so that no half-converted float value is ever
            // handled.
            if (order != QAudioFormat::Endian(QSysInfo::ByteOrder)) {
                quint32 bits;
                std::memcpy(&bits, &value, sizeof(bits));
                bits = qbswap(bits);
                std::memcpy(&value, &bits, sizeof(bits));
            }
            // Full scale is 1.0, so 0.5 gives 16384; NaN and infinity count as silence.
            return std::isfinite(value) ? std::abs(double(value)) * kFullScale : 0.0;
        }
        break;
    case QAudioFormat::Unknown:
        break;
    }
    return 0.0;
}

} // namespace

QtLevelMeter::QtLevelMeter(const QByteArray& device)
    : m_Device(inputDevice(device))
{
}

QtLevelMeter::~QtLevelMeter()
{
    stop();
}

bool QtLevelMeter::start()
{
    stop();
    if (m_Device.isNull())
        return false;
    const QAudioFormat format = meterFormat(m_Device);
    if (!format.isValid())
        return false;
    m_Input = std::make_unique<QAudioInput>(m_Device, format);
    m_Samples = m_Input->start();
    if (!m_Samples || m_Input->error() != QAudio::NoError) {
        m_Input.reset();
        return false;
    }
    connect(m_Samples, &QIODevice::readyRead, this, &QtLevelMeter::onReadyRead);
    return true;
}

void QtLevelMeter::stop()
{
    if (m_Input) {
        // Disconnected first, so that nothing the input still delivers while stopping reaches
        // onReadyRead().
        if (m_Samples)
            m_Samples->disconnect(this);
        m_Input->stop();
        m_Input.reset();
    }
    m_Level = 0;
}

void QtLevelMeter::onReadyRead()
{
    if (!m_Input || !m_Samples)
        return;
    const QByteArray buffer = m_Samples->readAll();
    // The level is that of the latest read alone; an empty read keeps the previous one.
    if (!buffer.isEmpty())
        m_Level = peak(m_Input->format(), buffer.constData(), buffer.size());
}

int QtLevelMeter::peak(const QAudioFormat& format, const char* data, qint64 bytes)
{
    const int sampleBytes = format.sampleSize() / 8;
    if (sampleBytes <= 0 || format.sampleSize() % 8 != 0 || format.codec() != QLatin1String("audio/pcm"))
        return 0;
    double largest = 0.0;
    // Channels are not told apart: the loudest sample of any channel wins. A cut sample at the end
    // is ignored, so 5 bytes of 16-bit data count as two samples.
    for (qint64 at = 0; at + sampleBytes <= bytes; at += sampleBytes)
        largest = std::max(largest, magnitude(format, data + at));
    // Float samples can go beyond 1.0: 1.5 becomes 49152 and is cut to 32768.
    return int(std::min(largest, double(kFullScale)));
}

} // namespace Media
