/*
 * Each guard samples its object's height on its own timer and keeps x and z when lifting it.
 */
#include "game/session/BodySaver.h"

namespace Rustwind {

using namespace Engine;

void BodySaver::Initialize(Rigidbody* body) {
  _body = body;
  GetGameObject()->SetName(GetGameObject()->Name() + kSavedSuffix);
  _timer = Random::Range(0.0f, 1.0f);
}

void BodySaver::Update() {
  _timer += Time::DeltaTime();
  if (_timer <= kCheckPeriod) return;
  _timer = 0;
  Transform* t = GetTransform();
  Vec3 p = t->Position();
  if (!(p.y < kFloor)) return;
  p.y = kLiftHeight;
  t->SetPosition(p);
  if (!_body) _body = GetGameObject()->GetComponent<Rigidbody>();
  if (Rigidbody* body = _body.Get()) {
    // Without this the object would carry its falling speed on from the lift height.
    body->SetVelocity(Vec3(0));
    body->SetAngularVelocity(Vec3(0));
  }
}

void SaveFallZone::Awake() {
  for (Rigidbody* body : FindObjectsOfType<Rigidbody>({.includeInactive = true})) {
    GameObject* go = body->GetGameObject();
    // Initialize adds this mark to the name, so a later zone does not put a second guard on the
    // same object.
    if (go->Name().find(BodySaver::kSavedSuffix) != std::string::npos) continue;
    go->AddComponent<BodySaver>()->Initialize(body);
  }
}

}  // namespace Rustwind
