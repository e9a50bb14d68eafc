// A dedicated writer and reader for the save document. The writer produces
// exactly the text of the ordered JSON tree (SaveJsonTree) dumped on one line;
// the reader walks the text once, straight into the records.
#include "game/persistence/SaveJson.h"

#include "engine/core/Utf8.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "game/persistence/SaveJsonTree.h"

namespace YG {

// ---------------------------------------------------------------- writer

namespace {

// Each record is written field by field in its declaration order; a key comes
// with the separator before it ("{" for the first, "," for the others).
class Writer {
 public:
  explicit Writer(std::string& out) : out_(out) {}

  void Put(const SavesYG& d) {
    Field("{\"Sensitivity\":", d.Sensitivity);
    Field(",\"Session\":", d.Session);
    Close();
  }

  void Put(const MSession& d) {
    Field("{\"HasSave\":", d.HasSave);
    Field(",\"CharacterObject\":", d.CharacterObject);
    Field(",\"Cars\":", d.Cars);
    Field(",\"Items\":", d.Items);
    Field(",\"CarParts\":", d.CarParts);
    Field(",\"RObjects\":", d.RObjects);
    Field(",\"Segments\":", d.Segments);
    Field(",\"TimeOfDay\":", d.TimeOfDay);
    Close();
  }

  void Put(const PlayerData& d) {
    Field("{\"ObjectData\":", d.ObjectData);
    Field(",\"Yaw\":", d.Yaw);
    Field(",\"Pitch\":", d.Pitch);
    Field(",\"Stamina\":", d.Stamina);
    Field(",\"Food\":", d.Food);
    Field(",\"Health\":", d.Health);
    Field(",\"VehicleId\":", d.VehicleId);
    Field(",\"IsInCar\":", d.IsInCar);
    Close();
  }

  void Put(const CarData& d) {
    Field("{\"ObjectData\":", d.ObjectData);
    Field(",\"Fuel\":", d.Fuel);
    Close();
  }

  void Put(const CarSaveData& d) {
    Field("{\"UniqueId\":", d.UniqueId);
    Field(",\"PrefabId\":", d.PrefabId);
    Field(",\"Data\":", d.Data);
    Close();
  }

  void Put(const ObjectData& d) {
    Field("{\"Position\":", d.Position);
    Field(",\"Rotation\":", d.Rotation);
    Close();
  }

  void Put(const ItemData& d) {
    Field("{\"ID\":", d.ID);
    Field(",\"ObjectData\":", d.ObjectData);
    Field(",\"SaveOnlyPos\":", d.SaveOnlyPos);
    Field(",\"UniqueID\":", d.UniqueID);
    Close();
  }

  void Put(const RObjectData& d) {
    Field("{\"ObjectData\":", d.ObjectData);
    Field(",\"UniqueID\":", d.UniqueID);
    Field(",\"SaveOnlyPos\":", d.SaveOnlyPos);
    Close();
  }

  void Put(const CarPartData& d) {
    Field("{\"ID\":", d.ID);
    Field(",\"AttachedID\":", d.AttachedID);
    Field(",\"Placed\":", d.Placed);
    Field(",\"ObjectData\":", d.ObjectData);
    Close();
  }

  void Put(const SegmentData& d) {
    Field("{\"ID\":", d.ID);
    Field(",\"Position\":", d.Position);
    Close();
  }

  void Put(const Engine::Vec3& v) {
    Field("{\"x\":", v.x);
    Field(",\"y\":", v.y);
    Field(",\"z\":", v.z);
    Close();
  }

  void Put(const Engine::Quat& q) {
    Field("{\"x\":", q.x);
    Field(",\"y\":", q.y);
    Field(",\"z\":", q.z);
    Field(",\"w\":", q.w);
    Close();
  }

  // Grid cells are integers.
  void Put(const Engine::IVec2& g) {
    Field("{\"x\":", g.x);
    Field(",\"y\":", g.y);
    Close();
  }

  template <class T>
  void Put(const std::vector<T>& list) {
    out_.push_back('[');
    for (size_t i = 0; i < list.size(); ++i) {
      if (i) out_.push_back(',');
      Put(list[i]);
    }
    out_.push_back(']');
  }

  void Put(float v) {
    if (!std::isfinite(v)) {
      out_.append("null");  // JSON has no text for NaN or infinity
      return;
    }
    char buf[64];
    char* end = nlohmann::detail::to_chars(buf, buf + sizeof buf, v);
    out_.append(buf, static_cast<size_t>(end - buf));
  }

  void Put(int v) {
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out_.append(buf, static_cast<size_t>(r.ptr - buf));
  }

  void Put(bool v) { out_.append(v ? "true" : "false"); }

  void Put(const std::string& s) {
    bool plain = true;
    for (unsigned char c : s) {
      if (c < 0x20 || c == '"' || c == '\\' || c >= 0x80) {
        plain = false;
        break;
      }
    }
    if (plain) {
      out_.push_back('"');
      out_.append(s);
      out_.push_back('"');
      return;
    }
    // Escapes and UTF-8 checks are rare in saves: let the tree serializer do
    // them so both forms agree byte for byte. Invalid UTF-8 becomes U+FFFD
    // rather than failing the whole save.
    out_.append(SaveJsonTree(s).dump(-1, ' ', false, SaveJsonTree::error_handler_t::replace));
  }

 private:
  template <class T>
  void Field(std::string_view keyWithSeparator, const T& value) {
    out_.append(keyWithSeparator);
    Put(value);
  }
  void Close() { out_.push_back('}'); }

  std::string& out_;
};

size_t EstimatedSize(const SavesYG& save) {
  const MSession& s = save.Session;
  return 512 + 200 * s.Cars.size() + 190 * s.Items.size() + 200 * s.CarParts.size() + 180 * s.RObjects.size() +
         50 * s.Segments.size();
}

}  // namespace

std::string ToJson(const SavesYG& save) {
  std::string out;
  out.reserve(EstimatedSize(save));
  Writer(out).Put(save);
  return out;
}

std::string ToPrettyJson(const SavesYG& save, int indent) {
  return ToJsonTree(save).dump(indent, ' ', false, SaveJsonTree::error_handler_t::replace);
}

// ---------------------------------------------------------------- reader

namespace {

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
    if (!Save(out)) return false;
    Ws();
    if (p_ != end_) return Fail("unexpected text after the document");
    return true;
  }

  std::string Error() const {
    std::string where = path_.empty() ? std::string() : " at " + path_;
    size_t line = 1, column = 1;
    for (const char* c = begin_; c < errorAt_; ++c) {
      if (*c == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    return message_ + where + " (line " + std::to_string(line) + ", column " + std::to_string(column) + ")";
  }

 private:
  // ---- records

  bool Save(SavesYG& d) {
    return Object([&](std::string_view k) {
      if (k == "Sensitivity") return Float(d.Sensitivity);
      if (k == "Session") return Session(d.Session);
      return Skip();
    });
  }

  bool Session(MSession& d) {
    return Object([&](std::string_view k) {
      if (k == "HasSave") return Bool(d.HasSave);
      if (k == "CharacterObject") return Player(d.CharacterObject);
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
      if (k == "ObjectData") return Obj(d.ObjectData);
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
      if (k == "ObjectData") return Obj(d.ObjectData);
      if (k == "Fuel") return Float(d.Fuel);
      return Skip();
    });
  }

  bool Car(CarSaveData& d) {
    return Object([&](std::string_view k) {
      if (k == "UniqueId") return String(d.UniqueId);
      if (k == "PrefabId") return String(d.PrefabId);
      if (k == "Data") return CarState(d.Data);
      return Skip();
    });
  }

  bool Item(ItemData& d) {
    return Object([&](std::string_view k) {
      if (k == "ID") return String(d.ID);
      if (k == "ObjectData") return Obj(d.ObjectData);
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
      if (k == "ObjectData") return Obj(d.ObjectData);
      return Skip();
    });
  }

  bool RObject(RObjectData& d) {
    return Object([&](std::string_view k) {
      if (k == "ObjectData") return Obj(d.ObjectData);
      if (k == "UniqueID") return String(d.UniqueID);
      if (k == "SaveOnlyPos") return Bool(d.SaveOnlyPos);
      return Skip();
    });
  }

  bool Segment(SegmentData& d) {
    return Object([&](std::string_view k) {
      if (k == "ID") return String(d.ID);
      if (k == "Position") return Grid(d.Position);
      return Skip();
    });
  }

  bool Obj(ObjectData& d) {
    return Object([&](std::string_view k) {
      if (k == "Position") return Vec(d.Position);
      if (k == "Rotation") return Rot(d.Rotation);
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

  // A list read again (a repeated key) replaces the earlier one, as for any member.
  template <class T>
  bool List(std::vector<T>& list, bool (Reader::*each)(T&)) {
    list.clear();
    Ws();
    if (p_ == end_ || *p_ != '[') return Fail("expected an array");
    ++p_;
    Ws();
    if (p_ != end_ && *p_ == ']') {
      ++p_;
      return true;
    }
    for (size_t index = 0;; ++index) {
      list.emplace_back();
      if (!(this->*each)(list.back())) {
        Prefix("[" + std::to_string(index) + "]");
        return false;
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

  // Calls member(key) for each member; member reads the value.
  template <class F>
  bool Object(F&& member) {
    Ws();
    if (p_ == end_ || *p_ != '{') return Fail("expected an object");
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
      if (!member(key)) {
        Prefix(std::string(key));
        return false;
      }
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

  // ---- values

  bool Float(float& out) {
    Ws();
    if (Literal("null")) return true;  // a non-finite float was written: keep the fresh value
    const char* start = p_;
    bool integer = true;
    if (!NumberText(integer)) return false;
    auto r = std::from_chars(start, p_, out);
    if (r.ec == std::errc::result_out_of_range) {
      // Below the smallest subnormal the value is zero; above the largest float it is an error.
      if (DecimalMagnitude(start, p_) < 0) {
        out = *start == '-' ? -0.0f : 0.0f;
        return true;
      }
      p_ = start;
      return Fail("number out of range for a 32-bit float");
    }
    if (r.ec != std::errc() || r.ptr != p_) {
      p_ = start;
      return Fail("expected a number");
    }
    return true;
  }

  bool Int(int& out) {
    Ws();
    const char* start = p_;
    bool integer = true;
    if (!NumberText(integer)) return false;
    if (!integer) {
      p_ = start;
      return Fail("expected an integer");
    }
    std::int32_t v = 0;
    auto r = std::from_chars(start, p_, v);
    if (r.ec != std::errc() || r.ptr != p_) {
      p_ = start;
      return Fail("integer out of range");
    }
    out = v;
    return true;
  }

  bool Bool(bool& out) {
    Ws();
    if (Literal("true")) {
      out = true;
      return true;
    }
    if (Literal("false")) {
      out = false;
      return true;
    }
    return Fail("expected true or false");
  }

  bool String(std::string& out) {
    Ws();
    if (p_ == end_ || *p_ != '"') return Fail("expected a string");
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
      if (h >= '0' && h <= '9')
        cp |= static_cast<std::uint32_t>(h - '0');
      else if (h >= 'a' && h <= 'f')
        cp |= static_cast<std::uint32_t>(h - 'a' + 10);
      else if (h >= 'A' && h <= 'F')
        cp |= static_cast<std::uint32_t>(h - 'A' + 10);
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
    auto digit = [&] { return p_ < end_ && *p_ >= '0' && *p_ <= '9'; };
    if (p_ < end_ && *p_ == '-') ++p_;
    if (!digit()) {
      p_ = start;
      return Fail("expected a number");
    }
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
        ++p_;
        Ws();
        if (p_ < end_ && *p_ == (c == '{' ? '}' : ']')) {
          ++p_;
        } else {
          open.push_back(c);
          opened = true;
        }
      } else if (c == '"') {
        if (!String(scratch)) return false;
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
        if (*p_ != ',') return Fail(open.back() == '{' ? "expected ',' or '}' in an object" : "expected ',' or ']' in an array");
        ++p_;
        if (open.back() == '{' && !SkipKey(scratch)) return false;
        break;
      }
    }
  }

  bool SkipKey(std::string& scratch) {
    Ws();
    if (p_ == end_ || *p_ != '"') return Fail("expected a key string");
    if (!String(scratch)) return false;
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

  void Prefix(const std::string& part) {
    if (path_.empty())
      path_ = part;
    else if (path_[0] == '[')
      path_ = part + path_;
    else
      path_ = part + "." + path_;
  }

  const char* begin_;
  const char* p_;
  const char* end_;
  const char* errorAt_ = nullptr;
  std::string message_;
  std::string path_;
};

}  // namespace

bool FromJson(std::string_view text, SavesYG& out, std::string* error) {
  SavesYG read;
  Reader reader(text);
  if (!reader.Document(read)) {
    if (error) *error = reader.Error();
    out = SavesYG{};
    return false;
  }
  out = std::move(read);
  return true;
}

}  // namespace YG
