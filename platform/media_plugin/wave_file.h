#pragma once

#include <QAudioFormat>
#include <QByteArray>

namespace Media {

// The samples of a PCM WAV file and their format, for an audio output that plays raw samples.
struct WaveFile
{
    QAudioFormat format;
    QByteArray samples;

    bool isValid() const { return format.isValid() && !samples.isEmpty(); }

    // An invalid result for anything but uncompressed PCM in a RIFF/WAVE container.
    static WaveFile parse(const QByteArray& file);
};

} // namespace Media
