#pragma once
// Chooses the active input source from the platform's desktop answer.

#include "engine/core/Engine.h"

namespace Rustwind {

class InputDetect : public Engine::Component {
  RW_COMPONENT(InputDetect)
 public:
  Engine::Ref<Engine::GameObject> MobileInput;   ///< the touch source's object
  Engine::Ref<Engine::GameObject> DesktopInput;  ///< the desktop source's object
  Engine::Ref<Engine::GameObject> MobileUI;      ///< the on-screen controls

  static void Reflect(Engine::FieldList<InputDetect>& f) {
    f.Add("MobileInput", &InputDetect::MobileInput);
    f.Add("DesktopInput", &InputDetect::DesktopInput);
    f.Add("MobileUI", &InputDetect::MobileUI);
  }

  void UpdateState();

 protected:
  void Awake() override;
  void Start() override { UpdateState(); }
  void OnDestroy() override;

 private:
  Engine::EventToken _initToken = 0, _firstToken = 0, _loadToken = 0;
};

}  // namespace Rustwind
