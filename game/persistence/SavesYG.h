#pragma once
// The save records: the whole persistent session as one tree of plain records
// rooted in SavesYG. Field order here is the key order of the save file.

#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace YG {

// A world pose.
struct ObjectData {
  Engine::Vec3 Position{0.0f, 0.0f, 0.0f};        ///< World position (m).
  Engine::Quat Rotation{0.0f, 0.0f, 0.0f, 0.0f};  ///< World rotation; a fresh save has all four members 0.

  bool operator==(const ObjectData&) const = default;
};

// The player body, look angles and vitals.
struct PlayerData {
  YG::ObjectData ObjectData;
  float Yaw = 0.0f;    ///< Horizontal look angle (degrees).
  float Pitch = 0.0f;  ///< Vertical look angle (degrees).
  float Stamina = 0.0f;
  float Food = 0.0f;
  float Health = 0.0f;
  std::string VehicleId;  ///< UniqueId of the car the player refers to; empty when none.
  bool IsInCar = false;

  bool operator==(const PlayerData&) const = default;
};

// Pose and fuel of one car.
struct CarData {
  YG::ObjectData ObjectData;
  float Fuel = 0.0f;  ///< Fuel in the tank.

  bool operator==(const CarData&) const = default;
};

struct CarSaveData {
  std::string UniqueId;  ///< The car's identity across saves.
  std::string PrefabId;  ///< Name of the car template a copy is made from.
  CarData Data;

  bool operator==(const CarSaveData&) const = default;
};

// One loose item.
struct ItemData {
  std::string ID;  ///< Name of the item template (object name without "(Clone)" / "_saved").
  YG::ObjectData ObjectData;
  bool SaveOnlyPos = false;  ///< Only the pose of the scene object with UniqueID is restored.
  std::string UniqueID;      ///< Identity of an object placed in the scene.

  bool operator==(const ItemData&) const = default;
};

// A scene object whose pose alone is saved.
struct RObjectData {
  YG::ObjectData ObjectData;
  std::string UniqueID;
  bool SaveOnlyPos = false;

  bool operator==(const RObjectData&) const = default;
};

// One car part, loose or installed.
struct CarPartData {
  std::string ID;          ///< The part's identity in the scene.
  std::string AttachedID;  ///< ID of the slot it is attached to; empty when loose.
  bool Placed = false;     ///< Installed on a slot.
  YG::ObjectData ObjectData;

  bool operator==(const CarPartData&) const = default;
};

// One visited world segment.
struct SegmentData {
  std::string ID;                ///< ID of the segment template.
  Engine::IVec2 Position{0, 0};  ///< Cell on the segment grid (x along world x, y along world z).

  bool operator==(const SegmentData&) const = default;
};

// One game session.
struct MSession {
  bool HasSave = false;  ///< A session has been captured.
  PlayerData CharacterObject;
  std::vector<CarSaveData> Cars;
  std::vector<ItemData> Items;
  std::vector<CarPartData> CarParts;
  std::vector<RObjectData> RObjects;
  std::vector<SegmentData> Segments;
  float TimeOfDay = 0.0f;  ///< Time of day in the sky system's own unit.

  bool operator==(const MSession&) const = default;
};

// The root of the save file. One live instance is owned by the platform layer.
struct SavesYG {
  float Sensitivity = 1.0f;  ///< Look sensitivity.
  MSession Session;

  bool operator==(const SavesYG&) const = default;
};

}  // namespace YG
