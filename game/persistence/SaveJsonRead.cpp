// The save document's reader: one pass over the text, straight into the
// records, tolerant of what a damaged or foreign file may hold (see SaveJson.h).
// Kept apart from the writer so that neither changes how the other compiles.
#include "game/persistence/SaveJson.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/ParseNumber.h"
#include "engine/core/Utf8.h"

namespace YG {

// ---------------------------------------------------------------- reader

namespace {

// A fresh-save record: the value a missing, null or ill-typed field takes.
template <class T>
const T kFresh{};

// Recursive descent over the known shape of the save. Unknown members are
// skipped (checked for syntax, iteratively, so deep nesting cannot exhaust the
// stack). Every reader returns false after recording the first error; the
// path to the failing member is assembled while unwinding.
class Reader {
 public:
  explicit Reader(std::string_view text) : begin_(text.data()), p_(text.data()), end_(text.data() + text.size()) {}

  bool Document(SavesYG& out) {
    if (end_ - p_ >= 3 && std::memcmp(p_, "\xEF\xBB\xBF", 3) == 0) p_ += 3;  // byte order mark
    Ws();
    if (p_ == end_) return Fail("the document is empty");
    if (*p_ != '{') return Fail("expected an object");
    if (!Save(out)) return false;
    Ws();
    if (p_ != end_) return Fail("unexpected text after the document");
    return true;
  }

  std::string Error() const {
    std::string where = path_.empty() ? std::string() : " at " + path_;
    return message_ + where + " (" + Where(errorAt_) + ")";
  }

 private:
  // ---- records

  // Nested records are read through Record(), which starts the field afresh
  // (a repeated key replaces the earlier record, as it does a list) and takes
  // null or a value of another type as the fresh record. List elements are
  // fresh already and read their members directly.

  bool Save(SavesYG& d) {
    return Object([&](std::string_view k) {
      if (k == "Sensitivity") return Float(d.Sensitivity, kFresh<SavesYG>.Sensitivity);
      if (k == "Session") return Record<&Reader::Session>(d.Session, kFresh<SavesYG>.Session);
      return Skip();
    });
  }

  bool Session(MSession& d) {
    return Object([&](std::string_view k) {
      if (k == "HasSave") return Bool(d.HasSave);
      if (k == "CharacterObject") return Record<&Reader::Player>(d.CharacterObject, kFresh<MSession>.CharacterObject);
      if (k == "Cars") return List(d.Cars, &Reader::Car);
      if (k == "Items") return List(d.Items, &Reader::Item);
      if (k == "CarParts") return List(d.CarParts, &Reader::Part);
      if (k == "RObjects") return List(d.RObjects, &Reader::RObject);
      if (k == "Segments") return List(d.Segments, &Reader::Segment);
      if (k == "TimeOfDay") return Float(d.TimeOfDay);
      return Skip();
    });
  }

  bool Player(PlayerData& d) {
    return Object([&](std::string_view k) {
      if (k == "ObjectData") return Record<&Reader::Obj>(d.ObjectData, kFresh<ObjectData>);
      if (k == "Yaw") return Float(d.Yaw);
      if (k == "Pitch") return Float(d.Pitch);
      if (k == "Stamina") return Float(d.Stamina);
      if (k == "Food") return Float(d.Food);
      if (k == "Health") return Float(d.Health);
      if (k == "VehicleId") return String(d.VehicleId);
      if (k == "IsInCar") return Bool(d.IsInCar);
      return Skip();
    });
  }

  bool CarState(CarData& d) {
    return Object([&](std::string_view k) {
      if (k == "ObjectData") return Record<&Reader::Obj>(d.ObjectData, kFresh<ObjectData>);
      if (k == "Fuel") return Float(d.Fuel);
      return Skip();
    });
  }

  bool Car(CarSaveData& d) {
    return Object([&](std::string_view k) {
      if (k == "UniqueId") return String(d.UniqueId);
      if (k == "PrefabId") return String(d.PrefabId);
      if (k == "Data") return Record<&Reader::CarState>(d.Data, kFresh<CarSaveData>.Data);
      return Skip();
    });
  }

  bool Item(ItemData& d) {
    return Object([&](std::string_view k) {
      if (k == "ID") return String(d.ID);
      if (k == "ObjectData") return Record<&Reader::Obj>(d.ObjectData, kFresh<ObjectData>);
      if (k == "SaveOnlyPos") return Bool(d.SaveOnlyPos);
      if (k == "UniqueID") return String(d.UniqueID);
      return Skip();
    });
  }

  bool Part(CarPartData& d) {
    return Object([&](std::string_view k) {
      if (k == "ID") return String(d.ID);
      if (k == "AttachedID") return String(d.AttachedID);
      if (k == "Placed") return Bool(d.Placed);
      if (k == "ObjectData") return Record<&Reader::Obj>(d.ObjectData, kFresh<ObjectData>);
      return Skip();
    });
  }

  bool RObject(RObjectData& d) {
    return Object([&](std::string_view k) {
      if (k == "ObjectData") return Record<&Reader::Obj>(d.ObjectData, kFresh<ObjectData>);
      if (k == "UniqueID") return String(d.UniqueID);
      if (k == "SaveOnlyPos") return Bool(d.SaveOnlyPos);
      return Skip();
    });
  }

  bool Segment(SegmentData& d) {
    return Object([&](std::string_view k) {
      if (k == "ID") return String(d.ID);
      if (k == "Position") return Record<&Reader::Grid>(d.Position, kFresh<SegmentData>.Position);
      return Skip();
    });
  }

  bool Obj(ObjectData& d) {
    return Object([&](std::string_view k) {
      if (k == "Position") return Record<&Reader::Vec>(d.Position, kFresh<ObjectData>.Position);
      if (k == "Rotation") return Record<&Reader::Rot>(d.Rotation, kFresh<ObjectData>.Rotation);
      return Skip();
    });
  }

  bool Vec(Engine::Vec3& v) {
    return Object([&](std::string_view k) {
      if (k == "x") return Float(v.x);
      if (k == "y") return Float(v.y);
      if (k == "z") return Float(v.z);
      return Skip();
    });
  }

  bool Rot(Engine::Quat& q) {
    return Object([&](std::string_view k) {
      if (k == "x") return Float(q.x);
      if (k == "y") return Float(q.y);
      if (k == "z") return Float(q.z);
      if (k == "w") return Float(q.w);
      return Skip();
    });
  }

  bool Grid(Engine::IVec2& g) {
    return Object([&](std::string_view k) {
      if (k == "x") return Int(g.x);
      if (k == "y") return Int(g.y);
      return Skip();
    });
  }

  // ---- structure

  // A nested record field: starts from its fresh value, so a repeated key
  // replaces the earlier record instead of merging into it.
  template <auto Read, class T>
  bool Record(T& field, const T& fresh) {
    field = fresh;
    Ws();
    if (p_ < end_ && *p_ == '{') [[likely]]
      return (this->*Read)(field);
    return Mismatch(field, fresh, "an object");
  }

  // A list read again (a repeated key) replaces the earlier one, as for any member.
  template <class T>
  bool List(std::vector<T>& list, bool (Reader::*each)(T&)) {
    list.clear();
    Ws();
    if (p_ == end_ || *p_ != '[') return Mismatch(list, {}, "an array");
    ++p_;
    Ws();
    if (p_ != end_ && *p_ == ']') {
      ++p_;
      return true;
    }
    for (size_t index = 0;; ++index) {
      // Every element costs memory however little text it takes ("{}"), so
      // the records as a whole have a budget.
      recordBytes_ += sizeof(T);
      if (recordBytes_ > kMaxRecordBytes) return Fail("more records than a save may hold");
      list.emplace_back();
      const size_t warned = warnCount_;
      Ws();
      const bool ok = p_ < end_ && *p_ == '{' ? (this->*each)(list.back()) : Mismatch(list.back(), T{}, "an object");
      if (!ok || warnCount_ != warned) [[unlikely]] {
        NameElement(index, warned, ok);
        if (!ok) return false;
      }
      Ws();
      if (p_ == end_) return Fail("unterminated array");
      if (*p_ == ',') {
        ++p_;
        continue;
      }
      if (*p_ == ']') {
        ++p_;
        return true;
      }
      return Fail("expected ',' or ']' in an array");
    }
  }

  // Puts a list index in front of the failure's path (!ok) or of the warnings raised since warned.
  [[gnu::noinline, gnu::cold]] void NameElement(size_t index, size_t warned, bool ok) {
    const std::string part = "[" + std::to_string(index) + "]";
    if (!ok) Prefix(part);
    else PrefixWarnings(warned, part);
  }

  // Calls member(key) for each member; member reads the value. The caller
  // has found the opening brace at p_.
  template <class F>
  bool Object(F&& member) {
    ++p_;
    Ws();
    if (p_ != end_ && *p_ == '}') {
      ++p_;
      return true;
    }
    for (;;) {
      Ws();
      std::string_view key;
      std::string escapedKey;  // owns the key when it had escapes
      if (!KeyText(key, escapedKey)) return false;
      Ws();
      if (p_ == end_ || *p_ != ':') return Fail("expected ':' after a key");
      ++p_;
      const size_t warned = warnCount_;
      if (!member(key)) {
        Prefix(std::string(key));
        return false;
      }
      if (warnCount_ != warned) [[unlikely]]
        PrefixWarnings(warned, std::string(key));
      Ws();
      if (p_ == end_) return Fail("unterminated object");
      if (*p_ == ',') {
        ++p_;
        continue;
      }
      if (*p_ == '}') {
        ++p_;
        return true;
      }
      return Fail("expected ',' or '}' in an object");
    }
  }

  // A value that is not of the field's type: null gives the fresh value
  // quietly; any other value is checked, skipped and gives the fresh value
  // with a warning. Text that is no JSON value still fails.
  template <class T>
  bool Mismatch(T& field, const T& fresh, const char* expected) {
    if (!SkipMismatch(expected)) return false;
    field = fresh;
    return true;
  }

  // Skips a null quietly, or any other value with a warning; false when the
  // text is no JSON value.
  [[gnu::noinline, gnu::cold]] bool SkipMismatch(const char* expected) {
    Ws();
    const char* at = p_;
    if (Literal("null")) return true;
    if (!Skip()) return false;
    Warn(at, std::string("expected ") + expected + ", got " + KindOf(*at));
    return true;
  }

  static const char* KindOf(char c) {
    switch (c) {
      case '{': return "an object";
      case '[': return "an array";
      case '"': return "a string";
      case 't':
      case 'f': return "true or false";
      default: return "a number";
    }
  }

  // ---- values

  bool Float(float& out, float fresh = 0.0f) {
    Ws();
    const char* start = p_;
    if (p_ < end_ && *p_ == '-') ++p_;
    if (!StartsDigit()) {
      if (p_ != start) return Fail("expected a number");  // a lone minus sign
      return Mismatch(out, fresh, "a number");
    }
    bool integer = true;
    if (!NumberRest(integer)) return false;
    auto r = Engine::ParseNumber(start, p_, out);
    if (r.ec == std::errc::result_out_of_range) {
      // Below the smallest subnormal the value is zero; above the largest float it does not fit.
      if (DecimalMagnitude(start, p_) < 0) {
        out = *start == '-' ? -0.0f : 0.0f;
        return true;
      }
      out = fresh;
      Warn(start, "number out of range for a 32-bit float");
      return true;
    }
    if (r.ec != std::errc() || r.ptr != p_) {
      p_ = start;
      return Fail("expected a number");
    }
    return true;
  }

  bool Int(int& out, int fresh = 0) {
    Ws();
    const char* start = p_;
    if (p_ < end_ && *p_ == '-') ++p_;
    if (!StartsDigit()) {
      if (p_ != start) return Fail("expected a number");  // a lone minus sign
      return Mismatch(out, fresh, "an integer");
    }
    bool integer = true;
    if (!NumberRest(integer)) return false;
    std::int32_t v = 0;
    auto r = std::from_chars(start, p_, v);
    if (!integer || r.ec != std::errc() || r.ptr != p_) {
      out = fresh;
      Warn(start, integer ? "integer out of range" : "expected an integer, got a fraction");
      return true;
    }
    out = v;
    return true;
  }

  bool Bool(bool& out, bool fresh = false) {
    Ws();
    if (Literal("true")) {
      out = true;
      return true;
    }
    if (Literal("false")) {
      out = false;
      return true;
    }
    return Mismatch(out, fresh, "true or false");
  }

  bool String(std::string& out) {
    Ws();
    if (p_ == end_ || *p_ != '"') return Mismatch(out, {}, "a string");
    return StringText(out);
  }

  // A string at p_ (its opening quote).
  bool StringText(std::string& out) {
    ++p_;
    const char* start = p_;
    while (p_ < end_ && *p_ != '"' && *p_ != '\\' && static_cast<unsigned char>(*p_) >= 0x20 &&
           static_cast<unsigned char>(*p_) < 0x80)
      ++p_;
    if (p_ < end_ && *p_ == '"') {
      out.assign(start, p_);
      ++p_;
      return true;
    }
    out.assign(start, p_);
    return StringRest(out);
  }

  // A key: a view into the text when it has no escapes, else into owned.
  bool KeyText(std::string_view& key, std::string& owned) {
    if (p_ == end_ || *p_ != '"') return Fail("expected a key string");
    ++p_;
    const char* start = p_;
    while (p_ < end_ && *p_ != '"' && *p_ != '\\' && static_cast<unsigned char>(*p_) >= 0x20 &&
           static_cast<unsigned char>(*p_) < 0x80)
      ++p_;
    if (p_ < end_ && *p_ == '"') {
      key = std::string_view(start, static_cast<size_t>(p_ - start));
      ++p_;
      return true;
    }
    owned.assign(start, p_);
    if (!StringRest(owned)) return false;
    key = owned;
    return true;
  }

  // The rest of a string after its plain prefix: escapes, UTF-8, the closing quote.
  bool StringRest(std::string& out) {
    while (p_ < end_) {
      const unsigned char c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        ++p_;
        return true;
      }
      if (c < 0x20) return Fail("control character in a string");
      if (c == '\\') {
        if (!Escape(out)) return false;
        continue;
      }
      if (c < 0x80) {
        out.push_back(static_cast<char>(c));
        ++p_;
        continue;
      }
      const int n = Utf8Length();
      if (n == 0) return Fail("invalid UTF-8 in a string");
      out.append(p_, static_cast<size_t>(n));
      p_ += n;
    }
    return Fail("unterminated string");
  }

  // Length of the well-formed UTF-8 sequence at p_, or 0.
  int Utf8Length() const {
    const auto* s = reinterpret_cast<const unsigned char*>(p_);
    const size_t left = static_cast<size_t>(end_ - p_);
    auto cont = [&](size_t i, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
      return i < left && s[i] >= lo && s[i] <= hi;
    };
    const unsigned char c = s[0];
    if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
    if (c == 0xE0) return cont(1, 0xA0) && cont(2) ? 3 : 0;
    if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) return cont(1) && cont(2) ? 3 : 0;
    if (c == 0xED) return cont(1, 0x80, 0x9F) && cont(2) ? 3 : 0;
    if (c == 0xF0) return cont(1, 0x90) && cont(2) && cont(3) ? 4 : 0;
    if (c >= 0xF1 && c <= 0xF3) return cont(1) && cont(2) && cont(3) ? 4 : 0;
    if (c == 0xF4) return cont(1, 0x80, 0x8F) && cont(2) && cont(3) ? 4 : 0;
    return 0;
  }

  bool Escape(std::string& out) {
    ++p_;  // the backslash
    if (p_ == end_) return Fail("unterminated string");
    const char e = *p_++;
    switch (e) {
      case '"': out.push_back('"'); return true;
      case '\\': out.push_back('\\'); return true;
      case '/': out.push_back('/'); return true;
      case 'b': out.push_back('\b'); return true;
      case 'f': out.push_back('\f'); return true;
      case 'n': out.push_back('\n'); return true;
      case 'r': out.push_back('\r'); return true;
      case 't': out.push_back('\t'); return true;
      case 'u': break;
      default: --p_; return Fail("invalid escape in a string");
    }
    std::uint32_t cp = 0;
    if (!Hex4(cp)) return false;
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      std::uint32_t low = 0;
      if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return Fail("unpaired surrogate in a string");
      p_ += 2;
      if (!Hex4(low)) return false;
      if (low < 0xDC00 || low > 0xDFFF) return Fail("unpaired surrogate in a string");
      cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
      return Fail("unpaired surrogate in a string");
    }
    Engine::AppendUtf8(out, static_cast<char32_t>(cp));
    return true;
  }

  bool Hex4(std::uint32_t& cp) {
    if (end_ - p_ < 4) return Fail("short \\u escape");
    for (int i = 0; i < 4; ++i) {
      const char h = *p_++;
      cp <<= 4;
      if (h >= '0' && h <= '9') cp |= static_cast<std::uint32_t>(h - '0');
      else if (h >= 'a' && h <= 'f') cp |= static_cast<std::uint32_t>(h - 'a' + 10);
      else if (h >= 'A' && h <= 'F') cp |= static_cast<std::uint32_t>(h - 'A' + 10);
      else {
        --p_;
        return Fail("invalid \\u escape");
      }
    }
    return true;
  }

  // A JSON number's text; integer tells whether it had no fraction and no exponent.
  bool NumberText(bool& integer) {
    const char* start = p_;
    if (p_ < end_ && *p_ == '-') ++p_;
    if (!StartsDigit()) {
      p_ = start;
      return Fail("expected a number");
    }
    return NumberRest(integer);
  }

  bool StartsDigit() const { return p_ < end_ && static_cast<unsigned char>(*p_ - '0') <= 9; }

  // The rest of a number from its first digit at p_.
  bool NumberRest(bool& integer) {
    auto digit = [&] { return p_ < end_ && *p_ >= '0' && *p_ <= '9'; };
    if (*p_ == '0') {
      ++p_;
    } else {
      while (digit()) ++p_;
    }
    integer = true;
    if (p_ < end_ && *p_ == '.') {
      integer = false;
      ++p_;
      if (!digit()) return Fail("expected a digit after '.'");
      while (digit()) ++p_;
    }
    if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
      integer = false;
      ++p_;
      if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (!digit()) return Fail("expected a digit in an exponent");
      while (digit()) ++p_;
    }
    return true;
  }

  // The power of ten of a checked number's leading digit (1e5 -> 5, 0.03 -> -2);
  // enough to tell overflow from underflow. Zero counts as 0.
  static long long DecimalMagnitude(const char* s, const char* e) {
    if (*s == '-') ++s;
    long long intDigits = 0, leadingZeros = 0;
    bool nonzero = false;
    while (s < e && *s >= '0' && *s <= '9') {
      if (*s != '0' || nonzero) {
        nonzero = true;
        ++intDigits;
      }
      ++s;
    }
    if (s < e && *s == '.') {
      for (++s; s < e && *s >= '0' && *s <= '9'; ++s) {
        if (nonzero) continue;
        if (*s == '0') {
          ++leadingZeros;
        } else {
          nonzero = true;
        }
      }
    }
    if (!nonzero) return 0;
    long long exponent = 0;
    if (s < e && (*s == 'e' || *s == 'E')) {
      ++s;
      const bool negative = *s == '-';
      if (*s == '+' || *s == '-') ++s;
      for (; s < e; ++s) exponent = std::min(exponent * 10 + (*s - '0'), 1000000000LL);
      if (negative) exponent = -exponent;
    }
    return exponent + (intDigits > 0 ? intDigits - 1 : -(leadingZeros + 1));
  }

  bool Literal(std::string_view word) {
    if (static_cast<size_t>(end_ - p_) >= word.size() && std::memcmp(p_, word.data(), word.size()) == 0) {
      p_ += word.size();
      return true;
    }
    return false;
  }

  // Any JSON value, checked and thrown away. Containers are tracked on an
  // explicit stack rather than by recursion.
  bool Skip() {
    std::vector<char> open;  // '{' or '['
    std::string scratch;
    for (;;) {
      // A value.
      Ws();
      if (p_ == end_) return Fail("expected a value");
      const char c = *p_;
      bool opened = false;
      if (c == '{' || c == '[') {
        if (open.size() >= kMaxSkipDepth) return Fail("nested too deeply");
        ++p_;
        Ws();
        if (p_ < end_ && *p_ == (c == '{' ? '}' : ']')) {
          ++p_;
        } else {
          open.push_back(c);
          opened = true;
        }
      } else if (c == '"') {
        if (!StringText(scratch)) return false;
      } else if (c == '-' || (c >= '0' && c <= '9')) {
        bool integer = true;
        if (!NumberText(integer)) return false;
      } else if (!Literal("true") && !Literal("false") && !Literal("null")) {
        return Fail("expected a value");
      }
      if (opened && open.back() == '{') {
        if (!SkipKey(scratch)) return false;
        continue;
      }
      if (opened) continue;
      // After a value: close containers or go on to the next member.
      for (;;) {
        if (open.empty()) return true;
        Ws();
        if (p_ == end_) return Fail(open.back() == '{' ? "unterminated object" : "unterminated array");
        const char close = open.back() == '{' ? '}' : ']';
        if (*p_ == close) {
          ++p_;
          open.pop_back();
          continue;
        }
        if (*p_ != ',')
          return Fail(open.back() == '{' ? "expected ',' or '}' in an object" : "expected ',' or ']' in an array");
        ++p_;
        if (open.back() == '{' && !SkipKey(scratch)) return false;
        break;
      }
    }
  }

  bool SkipKey(std::string& scratch) {
    Ws();
    if (p_ == end_ || *p_ != '"') return Fail("expected a key string");
    if (!StringText(scratch)) return false;
    Ws();
    if (p_ == end_ || *p_ != ':') return Fail("expected ':' after a key");
    ++p_;
    return true;
  }

  void Ws() {
    while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }

  bool Fail(std::string message) {
    if (message_.empty()) {
      message_ = std::move(message);
      errorAt_ = p_;
    }
    return false;
  }

  void Prefix(const std::string& part) { Prefixed(path_, part); }

  static void Prefixed(std::string& path, const std::string& part) {
    if (path.empty()) path = part;
    else if (path[0] == '[') path = part + path;
    else path = part + "." + path;
  }

 public:
  struct Warning {
    std::string path;
    std::string message;
    const char* at;
  };
  // Only the first warnings are kept in full; the rest are counted.
  static constexpr size_t kMaxWarnings = 100;

  // The warnings as text, in document order, with their line and column
  // (found in one pass over the text).
  std::vector<std::string> WarningTexts() const {
    std::vector<std::string> out;
    const char* c = begin_;
    size_t line = 1, column = 1;
    for (const Warning& w : warnings_) {
      for (; c < w.at; ++c) {
        if (*c == '\n') {
          ++line;
          column = 1;
        } else {
          ++column;
        }
      }
      out.push_back(w.path + ": " + w.message + " (line " + std::to_string(line) + ", column " +
                    std::to_string(column) + "); the fresh value is used");
    }
    if (moreWarnings_) out.push_back("and " + std::to_string(moreWarnings_) + " more fields like these");
    return out;
  }

  std::string Where(const char* at) const {
    size_t line = 1, column = 1;
    for (const char* c = begin_; c < at; ++c) {
      if (*c == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
  }

 private:
  void Warn(const char* at, std::string message) {
    if (warnings_.size() >= kMaxWarnings) {
      ++moreWarnings_;
      return;
    }
    warnings_.push_back({{}, std::move(message), at});
    warnCount_ = warnings_.size();
  }

  // The warnings raised inside a member get its key (or index) in front of their paths.
  void PrefixWarnings(size_t from, const std::string& part) {
    for (size_t i = from; i < warnings_.size(); ++i) Prefixed(warnings_[i].path, part);
  }

  // Every list element's record counts against this budget: twice the
  // largest file is more than any real session needs (a written record takes
  // more text than memory), while a file of empty records stays bounded.
  static constexpr size_t kMaxRecordBytes = 2 * kMaxSaveBytes;
  // Objects and arrays inside each other in a value that is skipped (unknown,
  // or of the wrong type); the save's own records nest seven deep at most.
  static constexpr size_t kMaxSkipDepth = 64;

  const char* begin_;
  const char* p_;
  const char* end_;
  const char* errorAt_ = nullptr;
  std::string message_;
  std::string path_;
  std::vector<Warning> warnings_;
  size_t warnCount_ = 0;  // warnings_.size(), read once per member
  size_t moreWarnings_ = 0;
  size_t recordBytes_ = 0;
};

}  // namespace

bool FromJson(std::string_view text, SavesYG& out, std::string* error, std::vector<std::string>* warnings) {
  out = SavesYG{};
  if (warnings) warnings->clear();
  if (text.size() > kMaxSaveBytes) {
    if (error)
      *error = "the document has " + std::to_string(text.size()) + " bytes, more than the " +
               std::to_string(kMaxSaveBytes / (1024 * 1024)) + " MB a save may have";
    return false;
  }
  SavesYG read;
  Reader reader(text);
  if (!reader.Document(read)) {
    if (error) *error = reader.Error();
    return false;
  }
  out = std::move(read);
  if (warnings) *warnings = reader.WarningTexts();
  return true;
}

}  // namespace YG
