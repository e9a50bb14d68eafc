/*
 * Joins the audio service's listener list on enable and leaves it on disable, if the service
 * exists.
 */
#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioSystem.h"

namespace Engine {

void AudioListener::OnEnable() { Runtime::Get().Service<AudioSystem>().AddListener(this); }

void AudioListener::OnDisable() {
  if (AudioSystem* s = Runtime::Get().FindService<AudioSystem>()) s->RemoveListener(this);
}

}  // namespace Engine
