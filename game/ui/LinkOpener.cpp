/*
 * Connects a button's click to opening the configured address; a missing button or an empty
 * address logs a warning and does nothing more.
 */
#include "game/ui/LinkOpener.h"

#include "engine/platform/SystemBrowser.h"

void LinkOpener::Awake() {
  Engine::UI::Button* button = openLinkButton.Get();
  if (!button) {
    Engine::Log::Warning("[LinkOpener] Кнопка не назначена в инспекторе.");
    return;
  }
  button->onClick.Add(this, &LinkOpener::OpenLink);
}

void LinkOpener::OpenLink() {
  if (url.empty()) {
    Engine::Log::Warning("[LinkOpener] URL пуст. Укажите корректную ссылку в инспекторе.");
    return;
  }
  Engine::SystemBrowser::Open(url);
}
