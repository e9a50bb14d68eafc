#include "engine/core/ParseNumber.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace Engine {
namespace {

// Digits past this many only matter as "something non-zero follows": every
// halfway point between two doubles has fewer significant digits.
constexpr int kMaxDigits = 800;

template <class T>
struct Format;
template <>
struct Format<float> {
  using Bits = uint32_t;
  static constexpr int kPrecision = 24;  // mantissa bits, hidden one included
  static constexpr int kMinExp = -149;   // value = m * 2^e with integer m
  static constexpr int kMaxExp = 104;    // largest e for m < 2^24
  static constexpr int kMaxDec = 39;     // values >= 10^39 overflow
  static constexpr int kMinDec = -46;    // values < 10^-46 round to zero
};
template <>
struct Format<double> {
  using Bits = uint64_t;
  static constexpr int kPrecision = 53;
  static constexpr int kMinExp = -1074;
  static constexpr int kMaxExp = 971;
  static constexpr int kMaxDec = 309;
  static constexpr int kMinDec = -324;
};

// Little-endian unsigned big integer, just the operations the slow path needs.
class Big {
 public:
  void MulAdd(uint32_t mul, uint32_t add) {
    uint64_t carry = add;
    for (uint32_t& limb : limbs_) {
      const uint64_t v = static_cast<uint64_t>(limb) * mul + carry;
      limb = static_cast<uint32_t>(v);
      carry = v >> 32;
    }
    if (carry) limbs_.push_back(static_cast<uint32_t>(carry));
  }
  void MulPow10(int n) {
    for (; n >= 9; n -= 9) MulAdd(1000000000u, 0);
    static constexpr uint32_t kSmall[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
    if (n > 0) MulAdd(kSmall[n], 0);
  }
  void ShiftLeft(int bits) {
    if (limbs_.empty() || bits <= 0) return;
    const int words = bits / 32, rest = bits % 32;
    if (rest) {
      uint32_t carry = 0;
      for (uint32_t& limb : limbs_) {
        const uint32_t next = limb >> (32 - rest);
        limb = (limb << rest) | carry;
        carry = next;
      }
      if (carry) limbs_.push_back(carry);
    }
    limbs_.insert(limbs_.begin(), static_cast<size_t>(words), 0u);
  }
  void ShiftRight1() {
    for (size_t i = 0; i < limbs_.size(); ++i) {
      const uint32_t high = i + 1 < limbs_.size() ? limbs_[i + 1] << 31 : 0;
      limbs_[i] = (limbs_[i] >> 1) | high;
    }
    Trim();
  }
  int BitLength() const {
    if (limbs_.empty()) return 0;
    uint32_t top = limbs_.back();
    int bits = 0;
    while (top) {
      ++bits;
      top >>= 1;
    }
    return static_cast<int>(limbs_.size() - 1) * 32 + bits;
  }
  bool IsZero() const { return limbs_.empty(); }
  friend int Compare(const Big& a, const Big& b) {
    if (a.limbs_.size() != b.limbs_.size()) return a.limbs_.size() < b.limbs_.size() ? -1 : 1;
    for (size_t i = a.limbs_.size(); i-- > 0;)
      if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
    return 0;
  }
  // *this -= b, with *this >= b.
  void Subtract(const Big& b) {
    int64_t borrow = 0;
    for (size_t i = 0; i < limbs_.size(); ++i) {
      int64_t v = static_cast<int64_t>(limbs_[i]) - borrow - (i < b.limbs_.size() ? b.limbs_[i] : 0);
      borrow = v < 0;
      if (v < 0) v += int64_t{1} << 32;
      limbs_[i] = static_cast<uint32_t>(v);
    }
    Trim();
  }

 private:
  void Trim() {
    while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
  }
  std::vector<uint32_t> limbs_;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWithNoCase(const char* p, const char* last, const char* word) {
  const size_t n = std::strlen(word);
  if (static_cast<size_t>(last - p) < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (Lower(p[i]) != word[i]) return false;
  return true;
}

// The significant digits of a decimal number: value = 0.digits * 10^pointExp.
struct Decimal {
  char digits[kMaxDigits + 1];
  int count = 0;
  int64_t pointExp = 0;
  bool truncated = false;  // non-zero digits were dropped past kMaxDigits
};

// The nearest m * 2^e to digits * 10^exp10 (exact, big integers), for the
// inputs the fast path cannot take. Returns false when it rounds to zero.
template <class T>
bool Exact(const Decimal& d, int64_t exp10, T& out) {
  using F = Format<T>;
  Big num, den;
  den.MulAdd(0, 1);
  for (int i = 0; i < d.count; i += 9) {
    uint32_t chunk = 0, scale = 1;
    for (int j = i; j < d.count && j < i + 9; ++j) {
      chunk = chunk * 10 + static_cast<uint32_t>(d.digits[j] - '0');
      scale *= 10;
    }
    num.MulAdd(scale, chunk);
  }
  if (exp10 >= 0) num.MulPow10(static_cast<int>(exp10));
  else den.MulPow10(static_cast<int>(-exp10));

  // Scale so the quotient q = num * 2^s / den has P+1 or P+2 bits.
  const int p = F::kPrecision;
  const int s = p + 1 - (num.BitLength() - den.BitLength());
  if (s > 0) num.ShiftLeft(s);
  else den.ShiftLeft(-s);
  uint64_t q = 0;
  Big step = den;
  step.ShiftLeft(p + 1);
  for (int bit = p + 1; bit >= 0; --bit) {
    if (Compare(num, step) >= 0) {
      num.Subtract(step);
      q |= uint64_t{1} << bit;
    }
    step.ShiftRight1();
  }
  const bool remainder = !num.IsZero();

  // value = (q + remainder) * 2^-s; keep P bits (fewer below the normal range).
  int qBits = 0;
  for (uint64_t t = q; t; t >>= 1) ++qBits;
  int e = -s + (qBits - p);
  if (e < F::kMinExp) e = F::kMinExp;
  const int drop = e + s;  // at least 1: q has more than P bits
  uint64_t m = 0;
  bool half = false, sticky = remainder;
  if (drop < 64) {
    m = q >> drop;
    half = (q >> (drop - 1)) & 1;
    sticky = sticky || (q & ((uint64_t{1} << (drop - 1)) - 1)) != 0;
  } else {
    half = drop == 64 && (q >> 63) != 0;
    sticky = sticky || (drop == 64 ? (q & ~(uint64_t{1} << 63)) != 0 : q != 0);
  }
  if (half && (sticky || (m & 1))) ++m;
  if (m >> p) {
    m >>= 1;
    ++e;
  }
  if (m == 0) return false;
  if (e > F::kMaxExp) {
    out = std::numeric_limits<T>::infinity();
    return true;
  }
  out = std::ldexp(static_cast<T>(m), e);
  return true;
}

constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

template <class T>
ParseNumberResult Parse(const char* first, const char* last, T& out) {
  using F = Format<T>;
  const char* p = first;
  const bool negative = p < last && *p == '-';
  if (negative) ++p;

  if (StartsWithNoCase(p, last, "inf")) {
    p += 3;
    if (StartsWithNoCase(p, last, "inity")) p += 5;
    out = negative ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
    return {p, std::errc()};
  }
  if (StartsWithNoCase(p, last, "nan")) {
    p += 3;
    if (p < last && *p == '(') {
      const char* q = p + 1;
      while (q < last && (IsDigit(*q) || (Lower(*q) >= 'a' && Lower(*q) <= 'z') || *q == '_')) ++q;
      if (q < last && *q == ')') p = q + 1;
    }
    const T nan = std::numeric_limits<T>::quiet_NaN();
    out = negative ? -nan : nan;
    return {p, std::errc()};
  }

  Decimal d;
  bool anyDigit = false, sawPoint = false;
  for (; p < last; ++p) {
    const char c = *p;
    if (c == '.' && !sawPoint) {
      sawPoint = true;
      continue;
    }
    if (!IsDigit(c)) break;
    anyDigit = true;
    if (d.count == 0 && c == '0') {
      if (sawPoint) --d.pointExp;  // a leading zero after the point
      continue;
    }
    if (!sawPoint) ++d.pointExp;
    if (d.count < kMaxDigits) d.digits[d.count++] = c;
    else if (c != '0') d.truncated = true;
  }
  if (!anyDigit) return {first, std::errc::invalid_argument};

  if (p < last && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    const bool expNegative = q < last && *q == '-';
    if (q < last && (*q == '-' || *q == '+')) ++q;
    if (q < last && IsDigit(*q)) {
      int64_t exp = 0;
      for (; q < last && IsDigit(*q); ++q)
        if (exp < 1000000000) exp = exp * 10 + (*q - '0');
      d.pointExp += expNegative ? -exp : exp;
      p = q;
    }
  }

  if (d.count == 0) {
    out = negative ? -T(0) : T(0);
    return {p, std::errc()};
  }
  if (d.truncated) {
    d.digits[d.count++] = '1';  // stands for the dropped non-zero tail
  } else {
    while (d.count > 1 && d.digits[d.count - 1] == '0') --d.count;
  }
  if (d.pointExp > F::kMaxDec) return {p, std::errc::result_out_of_range};
  if (d.pointExp <= F::kMinDec) return {p, std::errc::result_out_of_range};
  const int64_t exp10 = d.pointExp - d.count;  // value = digits * 10^exp10

  T value{};
  bool fast = false;
  if (d.count <= 15 && exp10 >= -22 && exp10 <= 22) {
    // Both factors are exact doubles, so one multiply or divide rounds once.
    uint64_t w = 0;
    for (int i = 0; i < d.count; ++i) w = w * 10 + static_cast<uint64_t>(d.digits[i] - '0');
    const double x = static_cast<double>(w);
    const double r = exp10 >= 0 ? x * kPow10[exp10] : x / kPow10[-exp10];
    if constexpr (std::is_same_v<T, double>) {
      value = r;
      fast = true;
    } else {
      // Rounding the double to float again is exact unless it sits on a
      // float halfway point (r is always in the normal float range here).
      uint64_t bits;
      std::memcpy(&bits, &r, sizeof bits);
      if ((bits & 0x1FFFFFFFu) != 0x10000000u) {
        value = static_cast<float>(r);
        fast = true;
      }
    }
  }
  if (!fast && !Exact<T>(d, exp10, value)) return {p, std::errc::result_out_of_range};
  if (std::isinf(value)) return {p, std::errc::result_out_of_range};
  out = negative ? -value : value;
  return {p, std::errc()};
}

}  // namespace

ParseNumberResult ParseNumber(const char* first, const char* last, float& out) { return Parse(first, last, out); }
ParseNumberResult ParseNumber(const char* first, const char* last, double& out) { return Parse(first, last, out); }

bool ParseWholeFinite(std::string_view text, float& out) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  float v = 0;
  const auto r = ParseNumber(text.data(), text.data() + text.size(), v);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(v)) return false;
  out = v;
  return true;
}

}  // namespace Engine
