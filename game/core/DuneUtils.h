#pragma once
// Small routines shared by the game's components: delayed calls on a host,
// real-time waits, hierarchy helpers, weighted random choice, image loading and
// short number formatting.

#include <functional>
#include <memory>
#include <span>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Texture.h"

namespace Rustwind {

class DuneUtils {
 public:
  using Action = std::function<void()>;

  // Calls f once after delay seconds of scaled time, unless the host is gone
  // or deactivated first. An absent host drops the call.
  static void Invoke(Engine::Component* mb, Action f, float delay);
  // The routine behind Invoke, unstarted.
  static Engine::Routine InvokeRoutine(Action f, float delay);
  // Real-time form: waits delay real seconds through WaitForRealTime on mb, then calls f.
  static Engine::Routine InvokeRoutine(Engine::Component* mb, Action f, float delay);
  // Calls f once after the next physics step has been processed.
  static void InvokeAfterFrame(Engine::Component* mb, Action f);
  static Engine::Routine InvokeAfterFrameRoutine(Action f);
  // Finishes once delay real seconds have passed, whatever the time scale.
  static Engine::Routine WaitForRealTime(float delay);

  // Destroys every direct child, last first (deferred while a frame runs).
  static void DestroyAllChildren(Engine::Transform* target);
  static void AddTagRecursively(Engine::GameObject* go, const std::string& tag);
  // Sets the local scale so that the world scale becomes globalScale.
  static void SetGlobalScale(Engine::Transform* transform, const Engine::Vec3& globalScale);

  // Weighted random index; -1 for no weights or no usable weight. An infinite
  // weight wins at once.
  static int GetRandomWeightedIndex(std::span<const float> weights);
  // Cumulative-probability pick with one draw of the engine random.
  static int PickOne(std::span<const float> prob);
  // The same pick for a given draw r in [0, 1]: subtracts entries from r until
  // it reaches 0; r = 0 gives 0, running out gives the last index, no entries -1.
  static int PickOne(std::span<const float> prob, float r);

  // Null when the file is missing or does not decode.
  static std::shared_ptr<Engine::Texture2D> LoadTexture(const std::string& filePath);
  static std::shared_ptr<Engine::Sprite> LoadNewSprite(
      const std::string& filePath, float pixelsPerUnit = 100.0f,
      Engine::SpriteMeshType spriteType = Engine::SpriteMeshType::Tight);
  static std::shared_ptr<Engine::Sprite> ConvertTextureToSprite(
      std::shared_ptr<Engine::Texture2D> texture, float pixelsPerUnit = 100.0f,
      Engine::SpriteMeshType spriteType = Engine::SpriteMeshType::Tight);

  // "1,234", "12.5K", "123K", "1.23M", "123M" (invariant separators).
  static std::string KiloFormat(int num);
};

}  // namespace Rustwind
