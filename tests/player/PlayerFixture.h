/*
 * SetUp registers a factory that makes the in-memory layer, then creates the platform and car
 * manager objects; a test then adds the floor and the player it needs through MakeFloor and
 * MakePlayer. The factory keeps a raw pointer to the layer it hands out, so a test can read the
 * save data and the save count while the game code uses the same object. TearDown clears the
 * factory and the static FPSController hooks, which would otherwise carry over into the next test.
 */
#pragma once
// A scene with a player, the input router, the car registry and a platform
// layer that keeps its save data in memory.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "game/input/PlayerInput.h"
#include "game/persistence/SavesYG.h"
#include "game/platform/PlatformIntegration.h"
#include "game/player/FPSController.h"
#include "game/vehicle/CarManager.h"
#include "tests/support/Recorder.h"

namespace PlayerTests {

using namespace Engine;
using namespace Rustwind;

// SaveProgress only counts its calls and RewardShow drops its callback, so no reward is granted
// through this layer.
class MemoryLayer : public IPlatformLayer {
 public:
  YG::SavesYG saves;
  int saveProgressCalls = 0;

  bool IsReady() const override { return true; }
  bool IsPlaying() const override { return true; }
  void Initialize() override {}
  void PostInitialize() override {}
  void Finalize() override {}
  void GameplayStart() override {}
  void GameplayStop() override {}
  bool IsDesktop() const override { return true; }
  YG::SavesYG& GetSaveData() override { return saves; }
  void SetSaveData(const YG::SavesYG& d) override { saves = d; }
  std::string GetSaveRaw() override { return {}; }
  void SetSaveRaw(const std::string&) override {}
  void SaveProgress() override { ++saveProgressCalls; }
  void Pause(bool) override {}
  void Update(float) override {}
  Language GetLanguage() const override { return Language::English; }
  void SetLanguage(Language) override {}
  bool RewardedAvailable() const override { return false; }
  void RewardShow(const std::string&, std::function<void()>) override {}
};

class PlayerFixture : public ::testing::Test {
 protected:
  // The stored sensitivity the layer starts with.
  virtual float StoredSensitivity() const { return 1.0f; }

  void SetUp() override {
    const float stored = StoredSensitivity();
    // The factory is registered before the component is added, so it is in place whenever the
    // component asks for a layer. The sensitivity is captured by value because the local ends with
    // SetUp.
    PlatformIntegration::SetLayerFactory([this, stored] {
      auto l = std::make_unique<MemoryLayer>();
      l->saves.Sensitivity = stored;
      // Ownership leaves with the returned pointer; this one only observes and stays null until
      // the factory has run.
      layer = l.get();
      return l;
    });
    GameObject::Create("Platform")->AddComponent<PlatformIntegration>();
    GameObject::Create("CarManager")->AddComponent<CarManager>();
  }
  void TearDown() override {
    PlatformIntegration::SetLayerFactory({});
    FPSController::InvokeSaveHook = {};
    FPSController::ShowGameOverHook = {};
  }

  // The player body: origin at mid-height of a 2 m capsule, on its own layer.
  FPSController* MakePlayer(bool physics, Vec3 position = {0, 1.0f, 0}) {
    GameObject* go = GameObject::Create("Player");
    // Inactive while it is put together, so the controller starts with its body, camera, mask and
    // height in place.
    go->SetActive(false);
    go->SetLayer(kPlayerLayer);
    go->GetTransform()->SetPosition(position);
    if (physics) {
      auto* body = go->AddComponent<Rigidbody>();
      body->SetMass(70);
      body->SetFreezeRotation(true);
      auto* capsule = go->AddComponent<CapsuleCollider>();
      capsule->SetRadius(0.4f);
      capsule->SetHeight(2.0f);
    }
    GameObject* cam = GameObject::Create("Camera");
    cam->GetTransform()->SetParent(go->GetTransform(), false);
    cam->GetTransform()->SetLocalPosition(Vec3(0, 0.7f, 0));
    cam->AddComponent<Engine::Camera>();
    auto* p = go->AddComponent<FPSController>();
    // The player sits on layer 8, so this mask leaves its own capsule out of the ground check.
    p->SetGroundMask(1u << Layers::kDefault);
    p->SetEntityHeight(2.2f);  // a ray a little longer than half the capsule, so resting contact counts
    go->SetActive(true);
    // Each call makes another PlayerInput, and the field points to the latest one.
    input = GameObject::Create("PlayerInput")->AddComponent<PlayerInput>();
    return p;
  }

  GameObject* MakeFloor() {
    GameObject* g = GameObject::Create("Floor");
    // Centre at -0.5 with a thickness of 1 puts the top at y = 0, where the feet of a capsule
    // centred at 1 rest.
    g->GetTransform()->SetPosition(Vec3(0, -0.5f, 0));
    g->AddComponent<BoxCollider>()->SetSize(Vec3(200, 1, 200));
    return g;
  }

  static constexpr int kPlayerLayer = 8;
  TestSupport::World w;
  LogCapture log;
  MemoryLayer* layer = nullptr;
  PlayerInput* input = nullptr;
};

}  // namespace PlayerTests
