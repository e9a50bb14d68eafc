/*
 * Gives the content tests a set of reflected types and the helpers to load them in isolation. Each
 * type lists its content keys in Reflect, which ties a key to a member. A test registers the
 * components, points the asset root at a folder for its own duration, loads something, and then
 * picks the errors out of the captured log.
 */
#pragma once
// Small components and plain assets the content tests load and write.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/content/AssetDatabase.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/core/Engine.h"

namespace ContentTest {

using namespace Engine;

enum class Gear { Park, Reverse, Drive };
// Content may give the name or the number: "Reverse" reads as Reverse and 2 as Drive. A new
// enumerator needs its name here too.
RW_ENUM_NAMES(Gear, Park, Reverse, Drive)

struct Curve {
  float extremum = 1.0f;
  float asymptote = 0.5f;
  static void Reflect(FieldList<Curve>& f) { f.Add("extremum", &Curve::extremum).Add("asymptote", &Curve::asymptote); }
};

// A plain struct rather than a component: it is loaded as an asset of its own and a Car points at
// it.
struct LootTable {
  float probability = 1.0f;
  int maxObjects = 3;
  std::vector<Ref<GameObject>> objects;
  static void Reflect(FieldList<LootTable>& f) {
    f.Add("probability", &LootTable::probability)
        .Add("maxObjects", &LootTable::maxObjects)
        .Add("objects", &LootTable::objects);
  }
};

class Wheel : public Component {
  RW_COMPONENT(Wheel)
 public:
  float radius = 0.3f;
  bool steer = false;
  Curve friction;
  static void Reflect(FieldList<Wheel>& f) {
    f.Add("radius", &Wheel::radius).Add("steer", &Wheel::steer).Add("friction", &Wheel::friction);
  }
};

class Tint : public Component {
  RW_COMPONENT(Tint)
 public:
  Color color{1, 1, 1, 1};
  Ref<Wheel> owner;
  static void Reflect(FieldList<Tint>& f) { f.Add("color", &Tint::color).Add("owner", &Tint::owner); }
};

// Holds one field of nearly every kind the reader handles. The defaults are part of the tests,
// which expect them back after a failed read, so changing seats or gear here breaks those checks.
class Car : public Component {
  RW_COMPONENT(Car)
 public:
  int seats = 2;
  double mass = 1200;
  std::string label;
  Gear gear = Gear::Park;
  Vec3 centerOfMass{0.0f};
  Quat tilt = Math::Identity();
  Color paint{1, 1, 1, 1};
  std::vector<bool> flags;
  std::vector<Curve> curves;
  std::vector<Ref<Wheel>> wheels;
  Ref<Transform> body;
  // Typed as Car, so a path that leads to a Wheel must be refused instead of stored.
  Ref<Car> self;
  Ref<GameObject> spare;
  // The car neither creates nor deletes the table, and the pointer stays null until one is
  // assigned.
  const LootTable* loot = nullptr;
  static void Reflect(FieldList<Car>& f) {
    f.Add("seats", &Car::seats).Add("mass", &Car::mass).Add("label", &Car::label).Add("gear", &Car::gear);
    f.Add("centerOfMass", &Car::centerOfMass).Add("tilt", &Car::tilt).Add("paint", &Car::paint);
    f.Add("flags", &Car::flags).Add("curves", &Car::curves).Add("wheels", &Car::wheels).Add("body", &Car::body);
    f.Add("self", &Car::self).Add("spare", &Car::spare).Add("loot", &Car::loot);
  }
};

// Records what it finds when it wakes up.
class AwakeProbe : public Component {
  RW_COMPONENT(AwakeProbe)
 public:
  int value = 0;
  Ref<GameObject> other;
  // Starts at -1 so that an Awake that never ran can be told from one that saw the default value
  // 0.
  int valueAtAwake = -1;
  bool otherAtAwake = false;
  int sceneObjectsAtAwake = 0;
  // Only the inputs are listed; the members recorded in Awake cannot be set from content.
  static void Reflect(FieldList<AwakeProbe>& f) { f.Add("value", &AwakeProbe::value).Add("other", &AwakeProbe::other); }

 protected:
  // Takes copies at this moment, so a test can later tell whether fields and references were
  // filled in before Awake or only afterwards.
  void Awake() override {
    valueAtAwake = value;
    otherAtAwake = static_cast<bool>(other);
    sceneObjectsAtAwake = static_cast<int>(GetGameObject()->GetScene()->AllObjects().size());
  }
};

inline void RegisterTestTypes() { RegisterComponentTypes<Wheel, Tint, Car, AwakeProbe>(); }

// Points the asset database at a folder for one test (the environment wins
// over any folder set by the app).
class ScopedAssetRoot {
 public:
  explicit ScopedAssetRoot(const std::string& folder) {
    // The old value is copied into a string because the setenv below may invalidate the pointer
    // getenv returned.
    if (const char* old = std::getenv("RW_ASSETS")) old_ = old;
    setenv("RW_ASSETS", folder.c_str(), 1);
  }
  ~ScopedAssetRoot() { setenv("RW_ASSETS", old_.c_str(), 1); }

 private:
  std::string old_;
};

// Keeps the order of logging, which tests rely on when they compare by index. Warnings and lower
// levels are left out.
inline std::vector<std::string> ErrorLines(const LogCapture& log) {
  std::vector<std::string> out;
  for (auto& l : log.Lines())
    if (l.level == LogLevel::Error) out.push_back(l.text);
  return out;
}

}  // namespace ContentTest
