#pragma once
// A dump of the live game scene in the terms a player would check after
// Continue: every car with its pose and fuel, the player's pose, seat and
// vitals, every loose item, the active segments and the hour. Read from the
// scene itself, not from the save, so that a capture and a restore that both
// went wrong the same way still show.

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/Sky.h"
#include "game/input/PlayerInput.h"
#include "game/items/Item.h"
#include "game/player/FPSController.h"
#include "game/vehicle/CarConditionsV2.h"
#include "game/vehicle/CarControllerV2.h"
#include "game/vehicle/CarManager.h"
#include "game/world/RObject.h"
#include "game/world/Segment.h"
#include "game/world/SegmentSpawner.h"

namespace SessionTests {

struct SceneDump {
  struct Car {
    std::string templateId;
    Engine::Vec3 position{0};
    Engine::Quat rotation{1, 0, 0, 0};
    float fuel = 0;
    bool parked = false;  // a record of the registry, no objects
  };
  struct Loose {
    std::string id;        // template name
    std::string uniqueId;  // scene objects placed by content
    Engine::Vec3 position{0};
  };
  std::map<std::string, Car> cars;  // by unique id
  Engine::Vec3 playerPosition{0};
  float yaw = 0, pitch = 0, stamina = 0, food = 0, health = 0;
  std::string seatedIn;  // the car the input router drives, empty on foot
  std::vector<Loose> items;
  std::vector<std::pair<std::string, Engine::IVec2>> segments;  // sorted
  float hour = 0;
};

inline std::string StripMarks(std::string name) {
  for (const char* mark : {"(Clone)", "_saved"})
    for (size_t at; (at = name.find(mark)) != std::string::npos;) name.erase(at, std::string(mark).size());
  return name;
}

inline SceneDump DumpScene() {
  using namespace Rustwind;
  SceneDump d;
  if (CarManager* registry = CarManager::Instance()) {
    for (CarControllerV2* car : registry->Controllers()) {
      auto& c = d.cars[car->UniqueId()];
      c.templateId = car->TemplateId;
      c.position = car->GetTransform()->Position();
      c.rotation = car->GetTransform()->Rotation();
      c.fuel = car->Conditions() ? car->Conditions()->Fuel : -1;
    }
    for (const auto& [id, record] : registry->ParkedCars())
      d.cars[id] = {record.PrefabId, record.Data.ObjectData.Position, record.Data.ObjectData.Rotation,
                    record.Data.Fuel, true};
  }
  if (FPSController* player = FPSController::Instance()) {
    d.playerPosition = player->GetTransform()->Position();
    d.yaw = player->Yaw();
    d.pitch = player->Pitch();
    d.stamina = player->Stamina();
    d.food = player->Food();
    d.health = player->Health();
  }
  if (PlayerInput* input = PlayerInput::Instance())
    if (CarControllerV2* car = input->CurrentCar()) d.seatedIn = car->UniqueId();
  for (Item* item : Engine::FindObjectsOfType<Item>()) {
    const RObject* mark = item->GetGameObject()->GetComponent<RObject>();
    // Copies the loot marks as outside the save never come back, by design.
    if (mark && mark->IgnoreSaveSystem && !mark->SaveOnlyPosition()) continue;
    d.items.push_back({StripMarks(item->GetGameObject()->Name()), mark ? mark->UniqueID() : "",
                       item->GetTransform()->Position()});
  }
  std::sort(d.items.begin(), d.items.end(), [](const auto& a, const auto& b) {
    return std::tie(a.id, a.position.x, a.position.z) < std::tie(b.id, b.position.x, b.position.z);
  });
  if (SegmentSpawner* spawner = SegmentSpawner::Instance())
    for (const auto& ref : spawner->Segments())
      if (const Segment* s = ref.Get()) d.segments.emplace_back(s->ID, s->GridPos);
  std::sort(d.segments.begin(), d.segments.end(), [](const auto& a, const auto& b) {
    return std::tie(a.second.x, a.second.y, a.first) < std::tie(b.second.x, b.second.y, b.first);
  });
  d.hour = Engine::Runtime::Get().Service<Engine::Sky>().Hour();
  return d;
}

}  // namespace SessionTests
