#pragma once
// Everything that differs between the targets the game runs on: the save data
// and its file, the language, the input mode, pausing, gameplay start and stop
// notifications, and rewarded advertisements. Reached only through
// PlatformIntegration::Current(); nobody keeps the layer across frames.

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Event.h"
#include "game/platform/Language.h"

namespace YG {
struct SavesYG;
}

namespace Rustwind {

class IPlatformLayer {
 public:
  virtual ~IPlatformLayer() = default;

  // The layer became ready after an asynchronous start.
  Engine::Event<> OnInitializeEvent;
  virtual bool IsReady() const = 0;
  virtual bool IsPlaying() const = 0;

  // Once, right after the layer is made: loads the save file, starts the ad SDK.
  virtual void Initialize() = 0;
  // Once, on the first frame after the layer is made.
  virtual void PostInitialize() = 0;
  // When the owning PlatformIntegration is destroyed.
  virtual void Finalize() = 0;
  virtual void GameplayStart() = 0;
  virtual void GameplayStop() = 0;
  // True when keyboard and mouse are the input.
  virtual bool IsDesktop() const = 0;

  // The live save data, never missing; callers change it in place.
  virtual YG::SavesYG& GetSaveData() = 0;
  // Makes newData the live save data; does not write the file.
  virtual void SetSaveData(const YG::SavesYG& newData) = 0;
  // The save file's text as stored, or "" without a file.
  virtual std::string GetSaveRaw() = 0;
  // Writes the save file's text; the live data stays as it is until the next start.
  virtual void SetSaveRaw(const std::string& data) = 0;
  // Writes the live save data to the save file now.
  virtual void SaveProgress() = 0;
  // Marks the save file while a continue is restoring it (true), until the
  // continued session has played its first frame (false): a start that finds
  // the mark keeps the file aside as broken rather than crash on it again.
  virtual void MarkContinuing(bool continuing) { (void)continuing; }
  // True while the latest save could not be written.
  virtual bool SaveFailing() const { return false; }

  // true: game time stops (time scale 0); false: normal speed (time scale 1).
  virtual void Pause(bool pause) = 0;
  // Every frame after the first, with the unscaled frame time (s).
  virtual void Update(float dt) = 0;

  Engine::Event<Language> OnLanguageChange;
  virtual Language GetLanguage() const = 0;
  // Asks for another language; a layer that accepts it raises OnLanguageChange.
  virtual void SetLanguage(Language language) = 0;

  // A rewarded advertisement ended: the id given to RewardShow when the reward
  // was earned, or "ERROR" when it failed to show.
  Engine::Event<const std::string&> OnAdReward;
  virtual bool RewardedAvailable() const = 0;
  // The outcome arrives through OnAdReward; the callback is accepted and not used.
  virtual void RewardShow(const std::string& id, std::function<void()> callback = {}) = 0;

  // Save data arrived or was replaced from outside.
  Engine::Event<const YG::SavesYG&> OnLoadData;
  // Save data is available for the first time.
  Engine::Event<> OnFirstData;

  // Expires when the layer is destroyed (see PlatformLayerRef).
  std::weak_ptr<const void> Lifetime() const { return life_; }

 private:
  std::shared_ptr<const int> life_ = std::make_shared<const int>(0);
};

// The layer a component subscribed to, kept only to remove its handlers later:
// reads as null once that layer is gone, so a subscriber that outlives the
// layer never touches it.
class PlatformLayerRef {
 public:
  PlatformLayerRef() = default;
  explicit PlatformLayerRef(IPlatformLayer* layer)
      : layer_(layer), life_(layer ? layer->Lifetime() : std::weak_ptr<const void>()) {}
  IPlatformLayer* Get() const { return life_.expired() ? nullptr : layer_; }
  void Reset() { *this = PlatformLayerRef(); }

 private:
  IPlatformLayer* layer_ = nullptr;
  std::weak_ptr<const void> life_;
};

}  // namespace Rustwind
