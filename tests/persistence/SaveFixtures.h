/*
 * Prepares inputs for the save tests: an emptied folder to write into, and two ready sessions
 * whose poses come from one helper. The large session starts from the small one and appends to its
 * lists, so it too has an entry in each list. Nothing here is random, so the same call gives equal
 * data each time.
 */
#pragma once
// Sessions shared by the save tests.

#include <filesystem>
#include <string>

#include "engine/core/Storage.h"
#include "game/persistence/ISaveObject.h"
#include "game/persistence/SavesYG.h"

namespace SaveFixtures {

// A fresh, empty folder of this name inside the test process's data folder.
inline std::string Folder(const std::string& name) {
  const std::filesystem::path dir = std::filesystem::path(Engine::Paths::DataFolder()) / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string();
}

// Left out, the rotation is the identity with w = 1, whereas a fresh ObjectData has w = 0, so a
// written pose differs from an unset one even at the origin.
inline YG::ObjectData Pose(float x, float y, float z, float qx = 0, float qy = 0, float qz = 0, float qw = 1) {
  YG::ObjectData d;
  d.Position = {x, y, z};
  d.Rotation.x = qx;
  d.Rotation.y = qy;
  d.Rotation.z = qz;
  d.Rotation.w = qw;
  return d;
}

// One entry in every list, every field set to something other than its fresh value.
inline YG::SavesYG OneOfEach() {
  YG::SavesYG s;
  // Fractions such as 0.75 and 12.5 are exact in binary, which keeps the expected texts short.
  s.Sensitivity = 0.75f;
  YG::MSession& m = s.Session;
  m.HasSave = true;
  m.CharacterObject.ObjectData = Pose(1.5f, 0.25f, -40.0f);
  m.CharacterObject.Yaw = 90.0f;
  m.CharacterObject.Pitch = -12.5f;
  m.CharacterObject.Stamina = 55.0f;
  m.CharacterObject.Food = 80.0f;
  m.CharacterObject.Health = 100.0f;
  m.CharacterObject.VehicleId = "car-1";
  m.CharacterObject.IsInCar = true;
  m.Cars.push_back({"car-1", "Pickup", {Pose(2, 0, 3), 12.5f}});
  m.Items.push_back({"Canister", Pose(4, 1, 5), true, "can-7"});
  m.CarParts.push_back({"WheelFL", "SlotFL", true, Pose(6, 0, 7, 0, 0.5f, 0, 0.5f)});
  m.RObjects.push_back({Pose(8, 0, 9), "crate-2", true});
  m.Segments.push_back({"Road", {0, -3}});
  m.TimeOfDay = 13.25f;
  return s;
}

// A large session like a long game: 2,000 items, 200 parts, 100 segments.
inline YG::SavesYG Large(int items = 2000, int parts = 200, int segments = 100) {
  YG::SavesYG s = OneOfEach();
  YG::MSession& m = s.Session;
  // For i = 0 the z value is 0 * -11.3f, which is -0.0, so the large session also carries a
  // negative zero.
  for (int i = 0; i < 8; ++i)
    m.Cars.push_back({"0f8fad5b-d9cb-469f-a165-70867728950" + std::to_string(i),
                      "Bike",
                      {Pose(i * 3.7f, 0.5f, i * -11.3f, 0, 0.0871557f, 0, 0.9961947f), 37.0f + i}});
  // Indexes divisible by 5 save only their position and carry an id: item 15 is Ammo_9mm with
  // loot-15, item 16 is Beans with an empty id.
  for (int i = 0; i < items; ++i)
    m.Items.push_back({i % 3 ? "Beans" : "Ammo_9mm", Pose(i * 0.37f, 1.02f + i % 7, -i * 2.13f, 0.1f, 0.7f, 0.1f, 0.7f),
                       i % 5 == 0, i % 5 == 0 ? "loot-" + std::to_string(i) : ""});
  for (int i = 0; i < parts; ++i)
    m.CarParts.push_back({"Part" + std::to_string(i), i % 2 ? "Slot" + std::to_string(i) : "", i % 2 == 1,
                          Pose(i * 1.1f, 0.3f, i * 0.9f, 0, 0.3826834f, 0, 0.9238795f)});
  for (int i = 0; i < segments; ++i) m.Segments.push_back({"Road" + std::to_string(i % 4), {i % 3 - 1, -i}});
  return s;
}

}  // namespace SaveFixtures
