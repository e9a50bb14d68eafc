#pragma once
// A small world for items: the English word table, analytics, a player the
// items act on (reached through PlayerInput, as in the game) and helpers to
// build items and canisters in code.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "game/input/PlayerInput.h"
#include "game/items/Item.h"
#include "game/items/Weapon.h"
#include "game/localization/LocalizationManager.h"
#include "game/platform/AnalyticsIntegration.h"
#include "game/player/FPSController.h"
#include "tests/support/AnalyticsLog.h"
#include "tests/support/Recorder.h"

namespace ItemTests {

using namespace Engine;
using namespace Rustwind;

inline constexpr float kDt = 0.02f;

// A weapon with a magazine; counts what the item asks of it.
class TestWeapon : public Weapon {
  RW_COMPONENT(TestWeapon)
 public:
  int rounds = 0;
  int shots = 0;
  int equips = 0;
  int dequips = 0;
  void OnEquip() override { ++equips; }
  void OnDequip() override { ++dequips; }
  bool CanFire() const override { return rounds > 0; }
  void Fire() override {
    --rounds;
    ++shots;
  }
  static void Reflect(FieldList<TestWeapon>&) {}
};

using TestSupport::AnalyticsLog;

struct ItemWorld {
  TestSupport::World w;
  FPSController* player = nullptr;
  AnalyticsLog analytics;
  LogCapture log;

  ItemWorld() {
    Time::SetFixedDeltaTime(kDt);
    w.Make("Localization")->AddComponent<LocalizationManager>()->UpdateLanguage(Language::English);
    w.Make("Analytics")->AddComponent<AnalyticsIntegration>();
    // Far from everything the tests build, standing on its own ground.
    GameObject* ground = w.Make("Ground");
    ground->GetTransform()->SetPosition(Vec3(100, -0.5f, 0));
    ground->AddComponent<BoxCollider>()->SetSize(Vec3(10, 1, 10));
    GameObject* p = w.Make("Player");
    p->GetTransform()->SetPosition(Vec3(100, 1, 0));
    p->AddComponent<Rigidbody>()->SetFreezeRotation(true);
    player = p->AddComponent<FPSController>();
    w.Make("PlayerInput")->AddComponent<PlayerInput>();
  }

  // An item on a body with one solid box, built inactive and activated as content would be.
  Item* MakeItem(const std::string& name, ItemType type, int value = 0, Vec3 at = Vec3(0, 5, 0)) {
    GameObject* go = w.Make(name);
    go->SetActive(false);
    go->GetTransform()->SetPosition(at);
    go->AddComponent<Rigidbody>()->SetMass(1);
    go->AddComponent<BoxCollider>()->SetSize(Vec3(0.3f));
    Item* item = go->AddComponent<Item>();
    item->ID = name;
    item->Type = type;
    item->IntValue = value;
    go->SetActive(true);
    return item;
  }
  Item* MakeWeapon(const std::string& name, int rounds, TestWeapon** weapon, Vec3 at = Vec3(0, 5, 0)) {
    GameObject* go = w.Make(name);
    go->SetActive(false);
    go->GetTransform()->SetPosition(at);
    go->AddComponent<Rigidbody>()->SetMass(1);
    go->AddComponent<BoxCollider>()->SetSize(Vec3(0.3f));
    *weapon = go->AddComponent<TestWeapon>();
    (*weapon)->rounds = rounds;
    Item* item = go->AddComponent<Item>();
    item->ID = name;
    item->Type = ItemType::Weapon;
    go->SetActive(true);
    return item;
  }
};

}  // namespace ItemTests
