// The dedicated writer of the save document: exactly the text of the ordered
// JSON tree (SaveJsonTree) dumped on one line. The reader is SaveJsonRead.cpp.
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

}  // namespace YG
