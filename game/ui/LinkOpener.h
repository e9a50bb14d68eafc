#pragma once
// Opens a web address in the system's browser when its button is clicked.
// Only http and https addresses are opened (see Engine::SystemBrowser).

#include <string>

#include "engine/core/Engine.h"
#include "engine/ui/Selectable.h"

class LinkOpener : public Engine::Component {
  RW_COMPONENT(LinkOpener)
 public:
  std::string url = "https://example.com/";  ///< a placeholder the scene replaces
  Engine::Ref<Engine::UI::Button> openLinkButton;

  void OpenLink();

  static void Reflect(Engine::FieldList<LinkOpener>& f) {
    f.Add("url", &LinkOpener::url);
    f.Add("openLinkButton", &LinkOpener::openLinkButton);
  }

 protected:
  void Awake() override;
};
