#pragma once
// Owns the one platform layer of the scene: makes and initialises it on first
// need, post-initialises it on its first frame, then passes it the unscaled
// frame time every frame, and finalises it when destroyed.
//
// Which layer it makes: on a phone build the phone layer (DunePluginAndroid);
// on a desktop build the desktop layer (same save file and data folder,
// keyboard and mouse input, English). SetPlatformOverride("android") makes a
// desktop build start the phone layer (touch controls), "desktop" the reverse,
// "" restores the build's choice. It applies to layers made after the call.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "game/core/SceneSingleton.h"
#include "game/platform/IPlatformLayer.h"

namespace Rustwind {

enum class PlatformKind { Android, Desktop };

class PlatformIntegration : public SceneSingleton<PlatformIntegration> {
  RW_COMPONENT(PlatformIntegration)
 public:
  // The current layer, made first when the scene's PlatformIntegration has none.
  // Null when the loaded scenes hold no PlatformIntegration.
  static IPlatformLayer* Current();

  // "android", "desktop" or "" (the build's default); false for any other name.
  static bool SetPlatformOverride(std::string_view name);
  // The kind of layer the next PlatformIntegration makes.
  static PlatformKind ChosenPlatform();

  // Makes the layers instead of the built-in choice (another target, tests);
  // an empty factory restores the built-in choice.
  using LayerFactory = std::function<std::unique_ptr<IPlatformLayer>()>;
  static void SetLayerFactory(LayerFactory factory);

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void Initialize();

  std::unique_ptr<IPlatformLayer> _current;
  bool _initialized = false;
};

}  // namespace Rustwind
