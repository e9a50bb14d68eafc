#pragma once
// A light source: the sun (directional, casts the shadows), point lamps and
// spot cones (headlights). Switch it by its object's active flag or its
// enabled flag. Points along its transform's forward axis.

#include "engine/core/Component.h"

namespace Engine {

enum class LightType { Directional = 0, Point = 1, Spot = 2 };

class Light : public Component {
  RW_COMPONENT(Light)
 public:
  static void Reflect(FieldList<Light>& f) {
    f.Add("_type", &Light::_type);
    f.Add("_color", &Light::_color);
    f.Add("_intensity", &Light::_intensity);
    f.Add("_range", &Light::_range);
    f.Add("_spotAngle", &Light::_spotAngle);
    f.Add("_shadows", &Light::_shadows);
  }
  ~Light() override;

  LightType Type() const { return _type; }
  void SetType(LightType t) { _type = t; }
  Color GetColor() const { return _color; }
  void SetColor(const Color& c) { _color = c; }
  float Intensity() const { return _intensity; }
  void SetIntensity(float v) { _intensity = v; }
  float Range() const { return _range; }  ///< metres
  void SetRange(float v) { _range = v; }
  float SpotAngle() const { return _spotAngle; }  ///< full cone angle (degrees)
  void SetSpotAngle(float v) { _spotAngle = v; }
  bool Shadows() const { return _shadows; }
  void SetShadows(bool v) { _shadows = v; }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  LightType _type = LightType::Point;
  Color _color{1.0f};
  float _intensity = 1.0f;
  float _range = 10.0f;
  float _spotAngle = 30.0f;
  bool _shadows = false;
};

}  // namespace Engine
