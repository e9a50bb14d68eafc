#pragma once
// Reading wave files and measuring what they hold, for the audio tests.

#include <complex>
#include <cstdint>
#include <string>
#include <vector>

namespace AudioTest {

struct Wave {
  int sampleRate = 0;
  int channels = 0;
  std::vector<float> mono;         // channels averaged, -1..1
  std::vector<float> left, right;  // the first two channels, when there are two or more
};

// 16-bit PCM or 32-bit float files (plain or extensible format). A data chunk
// whose size was never filled in runs to the end of the file.
bool ReadWave(const std::string& path, Wave& out, std::string& error);

// Writes interleaved float samples (-1..1) as a 16-bit PCM file.
bool WriteWave(const std::string& path, const std::vector<float>& interleaved, int channels, int sampleRate);

float Rms(const std::vector<float>& s, size_t begin = 0, size_t end = SIZE_MAX);

// Strongest frequency (Hz) in a Hann-windowed power-of-two block starting at
// begin, refined between bins by a parabola through the peak.
double DominantFrequency(const std::vector<float>& s, int sampleRate, size_t begin, size_t blockSize);

// First sample whose magnitude exceeds the threshold (s.size() when none).
size_t FirstAbove(const std::vector<float>& s, float threshold);

float Peak(const std::vector<float>& s, size_t begin = 0, size_t end = SIZE_MAX);
// Level in dB relative to full scale (-200 for silence).
double Dbfs(double level);
// Samples at or beyond full scale.
size_t ClippedSamples(const std::vector<float>& s);
// Power-weighted mean frequency (Hz) over Hann-windowed blocks of 4096.
double SpectralCentroid(const std::vector<float>& s, int sampleRate);
// What a small speaker takes away: the drop in RMS (dB) through a second-order
// Butterworth high-pass at cutoffHz.
double HighPassLoss(const std::vector<float>& s, int sampleRate, double cutoffHz = 500);
// RMS of the loudest stretch of the given length (s), in steps of a tenth of it.
float LoudestRms(const std::vector<float>& s, int sampleRate, double seconds = 0.05);
// The mean of the two channels of interleaved stereo.
std::vector<float> MonoOf(const std::vector<float>& interleaved);

}  // namespace AudioTest
