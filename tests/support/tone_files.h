#pragma once

#include <QString>

// Sine tones as 16-bit linear WAV files, and how much of a recording is one tone: what the SIP tests
// play into a call on one side and look for in what the other side recorded.
namespace ToneFiles {

// Seconds of a sine at the frequency (Hz), mono at 8 kHz, at half the full scale.
bool writeTone(const QString& path, int frequency, int seconds);

// The share (0 to 1) of a 16-bit linear WAV file's sound that is the frequency, past its first half
// second (a codec's start) or from the given second on; 0 for silence, -1 for a file that is no such
// WAV (a recording is one only once closed) or holds no sound from there.
double toneShare(const QString& path, int frequency, double fromSecond = 0.5);

// What a recorder writes its 16-bit linear samples at.
struct RecordFormat
{
    int rate = 0;
    int channels = 0;
};

// How many seconds a recording under way holds so far: a 44-byte header, then its samples. The
// recorder fills the header in only when it closes the file (zeros till then), so a file whose header
// is still zeros is counted in the format given; 0 for one that has not started or is no such file.
double recordedSeconds(const QString& path, RecordFormat whileOpen);

} // namespace ToneFiles
