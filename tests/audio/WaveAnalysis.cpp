/*
 * Reads and writes wave files and computes the figures the audio tests compare. The functions
 * share no state: each takes a sample vector and returns a number, a new vector or a success flag.
 * LoudestRms slides Rms along the signal, while DominantFrequency and SpectralCentroid apply a
 * Hann window to a block and hand it to Fft. HighPassLoss filters sample by sample instead. The
 * spectral and filter measures treat neighbouring samples as consecutive in time, so interleaved
 * stereo has to go through MonoOf first.
 */
#include "tests/audio/WaveAnalysis.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace AudioTest {

namespace {
// The top byte is widened to unsigned before its shift, because a byte of 0x80 or more shifted by
// 24 as an int would run into the sign bit.
uint32_t U32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// In-place radix-2 transform; the size must be a power of two. The result is not scaled by n,
// which suits callers that only compare bins with each other.
void Fft(std::vector<std::complex<double>>& a) {
  const size_t n = a.size();
  // Puts the input in bit-reversed order, with j counting along as the mirror of i: for n = 8, i =
  // 1 gives j = 4 and i = 3 gives j = 6. Swapping only when i < j keeps a pair from being swapped
  // back.
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    const double ang = -2 * M_PI / static_cast<double>(len);
    const std::complex<double> wl(std::cos(ang), std::sin(ang));
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> w(1);
      for (size_t k = 0; k < len / 2; ++k) {
        // Both inputs are copied first, since the next line overwrites a[i + k] while the
        // difference still needs its old value.
        const auto u = a[i + k], v = a[i + k + len / 2] * w;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
        w *= wl;
      }
    }
  }
}
}  // namespace

bool WriteWave(const std::string& path, const std::vector<float>& interleaved, int channels, int sampleRate) {
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  const auto bytes = static_cast<uint32_t>(interleaved.size() * 2);
  out.write("RIFF", 4);
  // The RIFF size leaves out its own 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for the
  // data header make 36. One second of stereo at 44100 Hz holds 176400 data bytes, so 176436 is
  // written.
  u32(36 + bytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(static_cast<uint16_t>(channels));
  u32(static_cast<uint32_t>(sampleRate));
  u32(static_cast<uint32_t>(sampleRate * channels * 2));
  u16(static_cast<uint16_t>(channels * 2));
  u16(16);
  out.write("data", 4);
  u32(bytes);
  for (float v : interleaved) {
    // Clamping comes before the conversion because 1.2 would become 39320, which does not fit 16
    // bits. NaN and infinities are written as silence.
    const float c = std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
    u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(c * 32767.0f))));
  }
  return static_cast<bool>(out);
}

// Loads the whole file, then walks its chunks until the data chunk, which ends the read. The
// format chunk has to come first: without it format is still 0 and the data is refused as
// unsupported. A file that can't be opened reads as 0 bytes and fails the header check.
bool ReadWave(const std::string& path, Wave& out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
    error = "not a wave file (" + std::to_string(b.size()) + " bytes)";
    return false;
  }
  int format = 0, bits = 0;
  size_t pos = 12;
  while (pos + 8 <= b.size()) {
    const uint32_t size = U32(&b[pos + 4]);
    const uint8_t* body = &b[pos + 8];
    if (std::memcmp(&b[pos], "fmt ", 4) == 0 && pos + 24 <= b.size()) {
      format = U16(body);
      out.channels = U16(body + 2);
      out.sampleRate = static_cast<int>(U32(body + 4));
      bits = U16(body + 14);
      if (format == 0xFFFE && size >= 26) format = U16(body + 24);  // sub-format GUID starts with the tag
    } else if (std::memcmp(&b[pos], "data", 4) == 0) {
      size_t bytes = b.size() - (pos + 8);
      // A file cut short gives what is there: 1000 bytes declared with 600 left yields 150 frames
      // of 16-bit stereo.
      if (size != 0 && size != 0xFFFFFFFFu) bytes = std::min<size_t>(bytes, size);
      if (out.channels <= 0 || !((format == 1 && bits == 16) || (format == 3 && bits == 32))) {
        error = "unsupported format " + std::to_string(format) + "/" + std::to_string(bits);
        return false;
      }
      const size_t frameBytes = static_cast<size_t>(out.channels) * static_cast<size_t>(bits / 8);
      // Whole frames only; leftover bytes at the end are dropped.
      const size_t frames = bytes / frameBytes;
      out.mono.resize(frames);
      if (out.channels >= 2) {
        out.left.resize(frames);
        out.right.resize(frames);
      }
      for (size_t f = 0; f < frames; ++f) {
        float sum = 0;
        for (int c = 0; c < out.channels; ++c) {
          const uint8_t* p = body + f * frameBytes + static_cast<size_t>(c) * static_cast<size_t>(bits / 8);
          float v;
          if (format == 1) {
            // Dividing by 32768 maps the lowest value to exactly -1. WriteWave scales by 32767, so
            // a full-scale sample comes back as about 0.99997.
            v = static_cast<float>(static_cast<int16_t>(U16(p))) / 32768.0f;
          } else {
            std::memcpy(&v, p, 4);
          }
          sum += v;
          if (c == 0 && out.channels >= 2) out.left[f] = v;
          if (c == 1) out.right[f] = v;
        }
        out.mono[f] = sum / static_cast<float>(out.channels);
      }
      return true;
    }
    // Chunks are padded to an even length, so a 5-byte chunk moves pos on by 14.
    pos += 8 + size + (size & 1);
  }
  error = "no data chunk";
  return false;
}

// Clamping end lets callers pass a range that runs past the signal; an empty range gives 0.
float Rms(const std::vector<float>& s, size_t begin, size_t end) {
  end = std::min(end, s.size());
  if (begin >= end) return 0;
  double sum = 0;
  for (size_t i = begin; i < end; ++i) sum += static_cast<double>(s[i]) * s[i];
  return static_cast<float>(std::sqrt(sum / static_cast<double>(end - begin)));
}

// Samples past the end of the signal count as zero. Silence returns the frequency of bin 1, not 0,
// because no bin beats the starting peak.
double DominantFrequency(const std::vector<float>& s, int sampleRate, size_t begin, size_t blockSize) {
  std::vector<std::complex<double>> a(blockSize);
  for (size_t i = 0; i < blockSize; ++i) {
    const double w = 0.5 - 0.5 * std::cos(2 * M_PI * static_cast<double>(i) / static_cast<double>(blockSize - 1));
    a[i] = begin + i < s.size() ? s[begin + i] * w : 0.0;
  }
  Fft(a);
  // Bin 0 is skipped so that a constant offset in the signal can't win.
  size_t peak = 1;
  for (size_t k = 1; k < blockSize / 2; ++k)
    if (std::abs(a[k]) > std::abs(a[peak])) peak = k;
  double offset = 0;
  if (peak > 1 && peak + 1 < blockSize / 2) {
    const double l = std::log(std::abs(a[peak - 1]) + 1e-12), c = std::log(std::abs(a[peak]) + 1e-12),
                 r = std::log(std::abs(a[peak + 1]) + 1e-12);
    const double d = l - 2 * c + r;
    // Log levels 1, 3, 2 give d = -3 and an offset of 0.17 bins, towards the stronger neighbour.
    if (d != 0) offset = 0.5 * (l - r) / d;
  }
  return (static_cast<double>(peak) + offset) * sampleRate / static_cast<double>(blockSize);
}

size_t FirstAbove(const std::vector<float>& s, float threshold) {
  for (size_t i = 0; i < s.size(); ++i)
    if (std::fabs(s[i]) > threshold) return i;
  return s.size();
}

float Peak(const std::vector<float>& s, size_t begin, size_t end) {
  float m = 0;
  for (size_t i = begin; i < std::min(end, s.size()); ++i) m = std::max(m, std::fabs(s[i]));
  return m;
}

// The floor joins the curve without a jump, as 1e-10 is itself -200 dB. A level of 0.5 gives about
// -6.
double Dbfs(double level) { return level > 1e-10 ? 20 * std::log10(level) : -200; }

size_t ClippedSamples(const std::vector<float>& s) {
  return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](float v) { return std::fabs(v) >= 1.0f; }));
}

// Power is summed over half-overlapping blocks before the division, so loud passages weigh more
// than quiet ones. A tail that fills no block is ignored, and a signal under 4096 samples gives 0.
double SpectralCentroid(const std::vector<float>& s, int sampleRate) {
  constexpr size_t kBlock = 4096;
  double weighted = 0, total = 0;
  std::vector<std::complex<double>> a(kBlock);
  for (size_t begin = 0; begin + kBlock <= s.size(); begin += kBlock / 2) {
    for (size_t i = 0; i < kBlock; ++i)
      a[i] = s[begin + i] * (0.5 - 0.5 * std::cos(2 * M_PI * static_cast<double>(i) / static_cast<double>(kBlock - 1)));
    Fft(a);
    for (size_t k = 1; k < kBlock / 2; ++k) {
      const double power = std::norm(a[k]);
      weighted += power * static_cast<double>(k) * sampleRate / static_cast<double>(kBlock);
      total += power;
    }
  }
  return total > 0 ? weighted / total : 0;
}

// Both energies cover the same samples, so their ratio is the squared RMS ratio, hence 10 and not
// 20 before the logarithm. Half the energy lost gives about 3 dB; silence gives 0.
double HighPassLoss(const std::vector<float>& s, int sampleRate, double cutoffHz) {
  // Bilinear-transform biquad, Q = 1/sqrt(2).
  const double w = 2 * M_PI * cutoffHz / sampleRate, alpha = std::sin(w) / std::sqrt(2.0), c = std::cos(w);
  const double a0 = 1 + alpha, b0 = (1 + c) / 2 / a0, b1 = -(1 + c) / a0, b2 = b0, a1 = -2 * c / a0,
               a2 = (1 - alpha) / a0;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0, in = 0, out = 0;
  for (float v : s) {
    const double x = v, y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    // The older value moves first, or x1 would be lost before x2 takes it.
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    in += x * x;
    out += y * y;
  }
  if (in <= 0) return 0;
  return out > 0 ? 10 * std::log10(in / out) : 200;
}

float LoudestRms(const std::vector<float>& s, int sampleRate, double seconds) {
  // At 48000 Hz, 0.05 s is 2400 samples, moved on by 240 at a time. The minimum of 1 here and in
  // the step keeps the loop advancing for very short windows.
  const auto window = std::max<size_t>(1, static_cast<size_t>(seconds * sampleRate));
  float best = 0;
  for (size_t at = 0; at < s.size(); at += std::max<size_t>(1, window / 10))
    best = std::max(best, Rms(s, at, at + window));
  return best;
}

std::vector<float> MonoOf(const std::vector<float>& interleaved) {
  std::vector<float> mono(interleaved.size() / 2);
  for (size_t i = 0; i < mono.size(); ++i) mono[i] = 0.5f * (interleaved[2 * i] + interleaved[2 * i + 1]);
  return mono;
}

}  // namespace AudioTest
