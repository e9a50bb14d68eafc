/*
 * Chooses the platform layer, owns it and drives it through its life. Awake and Current both lead
 * to Initialize, which does nothing once a layer exists, so whichever comes first creates it.
 * Update then gives the first frame to PostInitialize and later ones to the layer's own Update,
 * and OnDestroy finalizes it.
 */
#include "game/platform/PlatformIntegration.h"

#include <optional>

#include "game/platform/DesktopPlatformLayer.h"
#include "game/platform/DunePluginAndroid.h"

namespace Rustwind {

namespace {
std::optional<PlatformKind> g_override;
PlatformIntegration::LayerFactory g_factory;

constexpr PlatformKind BuildPlatform() {
#if defined(__ANDROID__)
  return PlatformKind::Android;
#else
  return PlatformKind::Desktop;
#endif
}
}  // namespace

bool PlatformIntegration::SetPlatformOverride(std::string_view name) {
  // An empty name returns the choice to the build's platform; an unknown one leaves the earlier
  // override in place.
  if (name.empty()) g_override.reset();
  else if (name == "android") g_override = PlatformKind::Android;
  else if (name == "desktop") g_override = PlatformKind::Desktop;
  else {
    Engine::Log::Warning("[PlatformIntegration] unknown platform \"{}\"; expected android or desktop", name);
    return false;
  }
  return true;
}

void PlatformIntegration::SetLayerFactory(LayerFactory factory) { g_factory = std::move(factory); }

PlatformKind PlatformIntegration::ChosenPlatform() { return g_override.value_or(BuildPlatform()); }

IPlatformLayer* PlatformIntegration::Current() {
  PlatformIntegration* owner = Instance();
  if (!owner) return nullptr;
  // A dying owner keeps what it has rather than starting a layer during teardown.
  if (!owner->IsDestroyRequested()) owner->Initialize();
  return owner->_current.get();
}

void PlatformIntegration::Initialize() {
  if (_current) return;
  if (g_factory) _current = g_factory();
  // Also reached when the factory returns null, so the built-in choice is the fallback.
  if (!_current) {
    if (ChosenPlatform() == PlatformKind::Android) _current = std::make_unique<DunePluginAndroid>();
    else _current = std::make_unique<DesktopPlatformLayer>();
  }
  // Stored before it initialises, so calls from inside reach this same layer.
  _current->Initialize();
}

void PlatformIntegration::Awake() {
  if (PlatformIntegration* other = Instance(); other && other != this) {
    Engine::Destroy(GetGameObject());
    return;
  }
  Initialize();
}

void PlatformIntegration::Update() {
  // A duplicate that Awake turned away has made no layer, so there is nothing to drive.
  if (!_current) return;
  if (!_initialized) {
    _initialized = true;
    _current->PostInitialize();
    return;
  }
  _current->Update(Engine::Time::UnscaledDeltaTime());
}

void PlatformIntegration::OnDestroy() {
  if (_current) _current->Finalize();
}

}  // namespace Rustwind
