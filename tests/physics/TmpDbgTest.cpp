/*
 * Prints how a four-wheeled car drops and settles during its first 40 steps, 0.8 s in all. It has
 * no expectations, so the outcome is read from the output: one line per step with the body's
 * height, vertical speed and tilt, then the ground flag, extension and force of each wheel.
 */
#include <gtest/gtest.h>
#include "PhysicsTestSupport.h"
using namespace Engine;
using namespace PhysicsTest;
TEST(TmpDbg, Car) {
  Runtime rt;
  Ground(4000);
  auto* o = GameObject::Create("Car");
  o->GetTransform()->SetPosition({0, 1.0f, 0});
  o->AddComponent<BoxCollider>()->SetSize({2, 1, 4});
  auto* body = o->AddComponent<Rigidbody>();
  body->SetMass(1200);
  std::vector<WheelCollider*> ws;
  for (Vec3 p : {Vec3(-0.9f, -0.2f, 1.4f), Vec3(0.9f, -0.2f, 1.4f), Vec3(-0.9f, -0.2f, -1.4f), Vec3(0.9f, -0.2f, -1.4f)}) {
    auto* w = GameObject::Create("W");
    w->GetTransform()->SetParent(o->GetTransform(), false);
    w->GetTransform()->SetLocalPosition(p);
    auto* wc = w->AddComponent<WheelCollider>();
    wc->SetRadius(0.35f); wc->SetSuspensionDistance(0.2f);
    ws.push_back(wc);
  }
  for (int i = 0; i < 40; ++i) {
    Steps(rt, 1);
    auto p = o->GetTransform()->Position();
    printf("%d y %.3f vy %.3f ang %.2f |", i, p.y, body->Velocity().y, Math::Angle(o->GetTransform()->Rotation(), Math::Identity()));
    for (auto* w : ws) { WheelHit h; bool g = w->GetGroundHit(h); printf(" %d ext %.3f f %.0f", g, w->Extension(), h.force); }
    printf("\n");
    // After 13 steps this lists what lies within 2 m below each mount. The mounts are inside the
    // car's own box, 0.3 m above its underside.
    if (i == 12) for (auto* w : ws) { auto hits = Physics::RaycastAll(w->GetTransform()->Position(), {0,-1,0}, 2.0f); printf("  from %.2f %.2f %.2f:", w->GetTransform()->Position().x, w->GetTransform()->Position().y, w->GetTransform()->Position().z); for (auto& h : hits) printf(" [%s %.3f]", h.collider->GetGameObject()->Name().c_str(), h.distance); printf("\n"); }
  }
}
