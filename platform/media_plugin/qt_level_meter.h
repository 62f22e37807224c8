#pragma once

#include "vorn/media/media_backend.h"

#include <QAudioDeviceInfo>
#include <QAudioFormat>
#include <QObject>
#include <QPointer>

#include <memory>

class QAudioInput;
class QIODevice;

namespace Media {

// The input level of one audio input over QAudioInput: the peak of each buffer the device delivers.
class QtLevelMeter : public QObject, public Vorn::Media::LevelMeter
{
    Q_OBJECT
public:
    explicit QtLevelMeter(const QByteArray& device);
    ~QtLevelMeter() override;

    bool start() override;
    void stop() override;
    int level() const override { return m_Level; }

    // The largest magnitude among the whole samples of data, scaled to a 16-bit sample's (0 to
    // 32768); 0 for a format that is not linear PCM.
    static int peak(const QAudioFormat& format, const char* data, qint64 bytes);

private:
    void onReadyRead();

    QAudioDeviceInfo m_Device;
    std::unique_ptr<QAudioInput> m_Input;
    QPointer<QIODevice> m_Samples;
    int m_Level = 0;
};

} // namespace Media
