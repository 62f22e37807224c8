#pragma once

#include <QString>

// Sine tones as 16-bit linear WAV files, and how much of a recording is one tone: what the SIP tests
// play into a call on one side and look for in what the other side recorded.
namespace ToneFiles {

// Seconds of a sine at the frequency (Hz), mono at 8 kHz, at half the full scale.
bool writeTone(const QString& path, int frequency, int seconds);

// The share (0 to 1) of a 16-bit linear WAV file's sound that is the frequency, past its first half
// second (a codec's start); 0 for silence, -1 for a file that is no such WAV (a recording is one only
// once closed) or holds no sound past the half second.
double toneShare(const QString& path, int frequency);

} // namespace ToneFiles
