#pragma once
// A headless game session on the real content: runtime, game start-up and a
// fixed frame time, with the log captured from the start.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/devtools/DevConsole.h"
#include "engine/input/InputSystem.h"
#include "game/boot/GameBoot.h"
#include "game/vehicle/CarConditionsV2.h"
#include "game/vehicle/CarControllerV2.h"
#include "game/vehicle/CarManager.h"

namespace E2E {

using namespace Engine;
using namespace Rustwind;

inline constexpr float kDt = 1.0f / 60.0f;

struct GameRun {
  LogCapture log;  // before the runtime, so start-up lines are kept too
  Runtime runtime;
  bool started = false;

  GameRun() {
    Random::InitState(1234);
    Time::SetFixedDeltaTime(kDt);  // one physics step per frame
    started = GameBoot::Start(runtime);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) runtime.Tick(kDt);
  }
  void Load(int buildIndex) {
    runtime.Scenes().LoadScene(buildIndex);
    Frames(1);
  }
  InputSystem& Input() { return runtime.Service<InputSystem>(); }
  DevConsole& Console() { return runtime.Service<DevConsole>(); }
  void Key(KeyCode key, bool down) { Input().InjectKey(key, down); }

  // Every error and warning line, for failure messages.
  std::string Problems() const {
    std::string out;
    for (auto& line : log.Lines())
      if (line.level != LogLevel::Info) out += line.text + "\n";
    return out;
  }
  // Errors, and the content loader's warnings.
  int ProblemCount() const {
    int n = log.CountLevel(LogLevel::Error);
    for (auto& line : log.Lines())
      if (line.level == LogLevel::Warning && line.text.starts_with("[Content]")) ++n;
    return n;
  }

  static CarControllerV2* StarterCar() {
    CarManager* registry = CarManager::Instance();
    if (!registry) return nullptr;
    for (CarControllerV2* car : registry->Controllers())
      if (car->UniqueId() == "starter_car") return car;
    return nullptr;
  }
  // The starting car stands stripped: its nine loose parts go on its slots
  // (the parts' own Place, as the player's F does), the tank gets the fuel
  // runs used to start with, and the car settles on its wheels.
  CarControllerV2* BuildStarterCar(float fuel = 30) {
    CarControllerV2* car = StarterCar();
    EXPECT_NE(car, nullptr);
    if (!car) return nullptr;
    EXPECT_EQ(GameBoot::AssembleCar(car), kStarterCarParts);
    if (CarConditionsV2* c = car->Conditions()) c->Fuel = fuel;
    Frames(60);
    return car;
  }
  static constexpr int kStarterCarParts = 11;  ///< four wheels, four doors, the engine, two headlights
};

// A float field of a component read through its declared field list (content values).
template <class C>
float FloatField(C* component, const char* name) {
  const FieldInfo* field = component->GetType().FindField(name);
  const float* value = field ? field->template As<float>(component->GetType().FieldOwner(component)) : nullptr;
  return value ? *value : -1.0f;
}

}  // namespace E2E
