#pragma once
// The trip: the straight-line distance between two transforms (the start of
// the road and the player), as a text and on the rolling odometer. The
// game-over screen reads it.

#include "engine/core/Engine.h"
#include "engine/ui/Text.h"
#include "game/core/SceneSingleton.h"
#include "game/ui/UICounter.h"

namespace Rustwind {

class DistanceCounter : public SceneSingleton<DistanceCounter> {
  RW_COMPONENT(DistanceCounter)
 public:
  float Distance() const { return _distance; }  ///< metres
  void SetDistance(float value) { _distance = value; }

  // "Trip: 12m" for a distance, in the current language (whole metres, towards zero).
  static std::string TripText(float distance);

  static void Reflect(Engine::FieldList<DistanceCounter>& f) {
    f.Add("_t1", &DistanceCounter::_t1);
    f.Add("_t2", &DistanceCounter::_t2);
    f.Add("_text", &DistanceCounter::_text);
    f.Add("_counter", &DistanceCounter::_counter);
  }

 protected:
  void Update() override;

 private:
  float _distance = 0;
  Engine::Ref<Engine::Transform> _t1, _t2;
  Engine::Ref<Engine::UI::Text> _text;
  Engine::Ref<UICounter> _counter;
};

}  // namespace Rustwind
