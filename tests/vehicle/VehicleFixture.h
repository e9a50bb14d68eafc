/*
 * Builds a complete car from components and hands back pointers to the parts a test wants to read
 * or change. Call MakeRegistry before MakeCar if the car should be listed, and MakeGround if it
 * has to stand on something. MakeCar keeps the root inactive until wheels, models, steering wheel
 * and seat are linked, then activates it, so the components start with complete references. The
 * returned Car owns nothing; its objects live in the scene.
 */
#pragma once
// Cars built in code: a box body on four wheel colliders, a registry, and a
// seat, on flat static ground when physics is wanted.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "game/platform/AnalyticsIntegration.h"
#include "game/vehicle/CarConditionsV2.h"
#include "game/vehicle/CarControllerV2.h"
#include "game/vehicle/CarInteractable.h"
#include "game/vehicle/CarManager.h"
#include "tests/support/AnalyticsLog.h"
#include "tests/support/Recorder.h"

namespace VehicleTests {

using namespace Engine;
using namespace Rustwind;

inline const std::vector<CarCondition> kAllWheels = {CarCondition::WheelFrontLeft, CarCondition::WheelFrontRight,
                                                     CarCondition::WheelBackLeft, CarCondition::WheelBackRight};

// The body stays null unless physics was asked for. The pointers must not be used once root is
// destroyed.
struct Car {
  GameObject* root = nullptr;
  CarControllerV2* controller = nullptr;
  CarConditionsV2* conditions = nullptr;
  Rigidbody* body = nullptr;
  WheelCollider* fl = nullptr;
  WheelCollider* fr = nullptr;
  WheelCollider* rl = nullptr;
  WheelCollider* rr = nullptr;
  Transform* steeringWheel = nullptr;
  CarInteractable* seat = nullptr;

  // The order matches AllWheels when all four wheels take part.
  std::vector<WheelCollider*> Wheels() const { return {fl, fr, rl, rr}; }
  float Z() const { return root->GetTransform()->Position().z; }
};

struct CarOptions {
  std::string id;                        ///< empty: the generated default
  std::vector<CarCondition> conditions;  ///< installed before the car is created
  bool physics = false;                  ///< body, box collider and wheels simulated
  Vec3 position{0, 0.95f, 0};
  float fuel = 60;
  Transform* parent = nullptr;
};

// Built inactive, then activated, as content would be.
inline Car MakeCar(const CarOptions& o = {}) {
  Car c;
  c.root = GameObject::Create("Car");
  c.root->SetActive(false);
  if (o.parent) c.root->GetTransform()->SetParent(o.parent, false);
  // Set after the parent, so the option is a world position even for a car inside a segment.
  c.root->GetTransform()->SetPosition(o.position);
  if (o.physics) {
    c.body = c.root->AddComponent<Rigidbody>();
    c.body->SetMass(1000);
    auto* box = c.root->AddComponent<BoxCollider>();
    box->SetSize(Vec3(1.8f, 0.5f, 4.0f));
  }
  c.conditions = c.root->AddComponent<CarConditionsV2>();
  c.conditions->Fuel = o.fuel;
  // Installed before the controller is added, so its first validation already finds the wheels.
  for (CarCondition k : o.conditions) c.conditions->SetCondition(k);
  c.controller = c.root->AddComponent<CarControllerV2>();
  if (!o.id.empty()) c.controller->OverwriteUniqueId(o.id);

  auto wheel = [&](const char* name, float x, float z) {
    GameObject* go = GameObject::Create(name);
    go->GetTransform()->SetParent(c.root->GetTransform(), false);
    // Left is -x and front is +z. From the default height of 0.95 the wheel's centre starts at
    // 0.75; with a radius of 0.4 its lowest point is 0.35 above ground at 0, a gap the suspension
    // or a short drop closes.
    go->GetTransform()->SetLocalPosition(Vec3(x, -0.2f, z));
    auto* w = go->AddComponent<WheelCollider>();
    w->SetRadius(0.4f);
    return w;
  };
  c.fl = wheel("FL", -0.9f, 1.4f);
  c.fr = wheel("FR", 0.9f, 1.4f);
  c.rl = wheel("RL", -0.9f, -1.4f);
  c.rr = wheel("RR", 0.9f, -1.4f);
  WheelReferences& refs = c.controller->Wheels();
  refs.FrontWheels = {c.fl, c.fr};
  refs.RearWheels = {c.rl, c.rr};
  // Models are added in the order of the colliders, because the two lists are paired by index.
  for (WheelCollider* w : {c.fl, c.fr}) {
    GameObject* model = GameObject::Create(w->GetGameObject()->Name() + " model");
    model->GetTransform()->SetParent(c.root->GetTransform(), false);
    refs.FrontWheelsVisual.emplace_back(model->GetTransform());
  }
  for (WheelCollider* w : {c.rl, c.rr}) {
    GameObject* model = GameObject::Create(w->GetGameObject()->Name() + " model");
    model->GetTransform()->SetParent(c.root->GetTransform(), false);
    refs.RearWheelsVisual.emplace_back(model->GetTransform());
  }
  // Two different values, so a test can tell which brake wrote a wheel's torque.
  c.controller->MainSettings().BrakeTorque = 1500;
  c.controller->MainSettings().HandBrakeTorque = 3000;

  GameObject* sw = GameObject::Create("SteeringWheel");
  sw->GetTransform()->SetParent(c.root->GetTransform(), false);
  c.steeringWheel = sw->GetTransform();
  c.controller->VisualSteering().SteeringWheel = c.steeringWheel;

  GameObject* seatGo = GameObject::Create("Seat");
  seatGo->GetTransform()->SetParent(c.root->GetTransform(), false);
  seatGo->GetTransform()->SetLocalPosition(Vec3(-0.4f, 0.5f, 0));
  GameObject* quit = GameObject::Create("Quit");
  quit->GetTransform()->SetParent(c.root->GetTransform(), false);
  quit->GetTransform()->SetLocalPosition(Vec3(-2.5f, 0.5f, 0));
  c.seat = seatGo->AddComponent<CarInteractable>();
  c.seat->MutableInfo().SeatPlacement = seatGo->GetTransform();
  c.seat->MutableInfo().QuitPlacement = quit->GetTransform();

  c.root->SetActive(true);
  return c;
}

inline CarManager* MakeRegistry() {
  GameObject* go = GameObject::Create("CarManager");
  return go->AddComponent<CarManager>();
}

inline GameObject* MakeGround() {
  GameObject* g = GameObject::Create("Ground");
  // The box is 1 high and centred at -0.5, which puts its top at y = 0. It reaches 200 from the
  // origin along x and z, so a car placed further out has no ground.
  g->GetTransform()->SetPosition(Vec3(0, -0.5f, 0));
  g->AddComponent<BoxCollider>()->SetSize(Vec3(400, 1, 400));
  return g;
}

using TestSupport::AnalyticsLog;

}  // namespace VehicleTests
