// The head-up display's own work in one frame of the game scene while the
// player drives: the vitals bars, the speed and fuel label, the trip with its
// odometer and the panel switching, and then the whole screen UI laid out into
// the frame's draw list. On the phone's platform the same frame with the touch
// controls: the look area, the touch source's record and the touch canvas.

#include <benchmark/benchmark.h>

#include "engine/content/AssetDatabase.h"
#include "engine/core/Engine.h"
#include "engine/devtools/DevConsole.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/UiSystem.h"
#include "game/boot/GameBoot.h"
#include "game/input/MobileInput.h"
#include "game/platform/PlatformIntegration.h"
#include "game/input/PlayerInput.h"
#include "game/player/FPSController.h"
#include "game/ui/CarStatUI.h"
#include "game/ui/CharacterStateUI.h"
#include "game/ui/DistanceCounter.h"
#include "game/ui/UIStatePanelsDisplay.h"
#include "game/vehicle/CarConditionsV2.h"
#include "game/vehicle/CarControllerV2.h"

namespace {

using namespace Engine;
using namespace Rustwind;

constexpr float kDt = 1.0f / 60.0f;

// Calls a component's per-frame update as the runtime does.
struct FrameCall : Component {
  static constexpr auto kUpdate = &FrameCall::Update;
};

struct DrivingSession {
  Runtime runtime;
  std::vector<Component*> hud;
  MobileInput* mobile = nullptr;
  FPSController* player = nullptr;
  CarControllerV2* car = nullptr;

  // On the phone's platform the touch controls drive: the gas button is held down.
  explicit DrivingSession(bool touch = false) {
    PlatformIntegration::SetPlatformOverride(touch ? "android" : "");
    AssetDatabase::Get().SetRoot(RW_BENCH_ASSETS);
    Random::InitState(99);
    Time::SetFixedDeltaTime(kDt);
    GameBoot::Start(runtime);
    runtime.Scenes().LoadScene(1);
    for (int i = 0; i < 60; ++i) runtime.Tick(kDt);
    auto& console = runtime.Service<DevConsole>();
    console.Execute("seat");
    console.Execute("ignition");
    if (touch) {
      mobile = FindObjectOfType<MobileInput>();
      if (mobile && mobile->_gasButton) {
        auto* rect = mobile->_gasButton->GetComponent<UI::RectTransform>();
        runtime.Service<InputSystem>().InjectTouch(1, rect->ScreenRect().Center(), TouchPhase::Began);
        // A finger resting on the look area as well.
        runtime.Service<InputSystem>().InjectTouch(2, Vec2(850, 400), TouchPhase::Began);
      }
    } else {
      runtime.Service<InputSystem>().InjectKey(KeyCode::W, true);
    }
    for (int i = 0; i < 240; ++i) runtime.Tick(kDt);
    player = PlayerInput::Instance() ? PlayerInput::Instance()->Player() : nullptr;
    car = player ? player->Car() : nullptr;
    hud = {CharacterStateUI::Instance(), FindObjectOfType<CarStatUI>(), DistanceCounter::Instance(),
           FindObjectOfType<UIStatePanelsDisplay>()};
  }
  bool Ready() const {
    for (Component* c : hud)
      if (!c) return false;
    return player && car;
  }

  // The HUD's share of a frame, with new values every frame so every label is
  // formatted again as it is while driving.
  void HudFrame() {
    food -= 0.001f;
    player->SetFood(food);
    if (CarConditionsV2* conditions = car->Conditions()) conditions->Fuel = food * 0.5f;
    CharacterStateUI::Instance()->UpdateUI();
    for (Component* c : hud) (c->*FrameCall::kUpdate)();
  }
  // The touch controls' share: the look area's update and the touch source's record.
  void TouchFrame() {
    (mobile->_lookZone.Get()->*FrameCall::kUpdate)();
    benchmark::DoNotOptimize(mobile->GetInput());
  }

 private:
  float food = 80;
};

void BM_HudFrameDriving(benchmark::State& state) {
  DrivingSession s;
  if (!s.Ready()) return state.SkipWithError("the game scene has no HUD, player or seated car");
  for (auto _ : state) s.HudFrame();
  state.counters["speed_kmh"] = s.car->GetSpeedKmH();
}
BENCHMARK(BM_HudFrameDriving)->Unit(benchmark::kMicrosecond);

// The same frame's values laid out: every canvas of the game scene (the HUD
// showing, the hidden screens skipped) into the draw list at 1280x720.
void BM_HudDrawList(benchmark::State& state) {
  DrivingSession s;
  if (!s.Ready()) return state.SkipWithError("the game scene has no HUD, player or seated car");
  auto& ui = s.runtime.Service<UI::UiSystem>();
  for (auto _ : state) {
    s.HudFrame();
    benchmark::DoNotOptimize(ui.BuildDrawList(1280, 720).vertices.size());
  }
}
BENCHMARK(BM_HudDrawList)->Unit(benchmark::kMicrosecond);

// The HUD's frame and the touch controls' frame together, driving on the
// phone's platform with the gas held: the look area's update, the touch
// source's record (smoothed throttle, pointer bookkeeping), and the HUD.
void BM_HudAndTouchFrameDriving(benchmark::State& state) {
  DrivingSession s(true);
  PlatformIntegration::SetPlatformOverride("");
  if (!s.Ready() || !s.mobile || !s.mobile->_lookZone)
    return state.SkipWithError("the game scene has no touch controls, HUD or seated car");
  for (auto _ : state) {
    s.TouchFrame();
    s.HudFrame();
  }
  state.counters["gas_held"] = s.mobile->_carGas ? 1 : 0;
  state.counters["look_held"] = s.mobile->_lookZone->IsTouch() ? 1 : 0;
}
BENCHMARK(BM_HudAndTouchFrameDriving)->Unit(benchmark::kMicrosecond);

// The same with every canvas laid out into the draw list at 1280x720, the touch controls' canvas included.
void BM_HudAndTouchDrawList(benchmark::State& state) {
  DrivingSession s(true);
  PlatformIntegration::SetPlatformOverride("");
  if (!s.Ready() || !s.mobile || !s.mobile->_lookZone)
    return state.SkipWithError("the game scene has no touch controls, HUD or seated car");
  auto& ui = s.runtime.Service<UI::UiSystem>();
  for (auto _ : state) {
    s.TouchFrame();
    s.HudFrame();
    benchmark::DoNotOptimize(ui.BuildDrawList(1280, 720).vertices.size());
  }
}
BENCHMARK(BM_HudAndTouchDrawList)->Unit(benchmark::kMicrosecond);

}  // namespace
