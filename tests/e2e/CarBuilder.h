#pragma once
// The player's hands on the starting car, keys and mouse only: walking up to a
// loose part, reading its prompt and taking it with F, carrying it round the
// car to its slot (lowered outside, then stepped in) and installing it with F.

#include <cmath>
#include <functional>
#include <string>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "game/interaction/CarPartHandler.h"
#include "game/interaction/InteractionInfoManager.h"
#include "game/interaction/InteractionManager.h"
#include "game/vehicle/CarPartBase.h"
#include "game/vehicle/CarPartPlacement.h"
#include "game/vehicle/CarPartsState.h"
#include "tests/e2e/PlayerBot.h"

namespace E2E {

inline std::string Text(const Vec3& v) { return fmt::format("({:.2f}, {:.2f}, {:.2f})", v.x, v.y, v.z); }

// The centre of an object's box collider in the world (its position without one).
inline Vec3 BoxCentreOf(Component* on) {
  auto* box = on->GetGameObject()->GetComponent<BoxCollider>();
  return box ? on->GetTransform()->TransformPoint(box->Center()) : on->GetTransform()->Position();
}

// Where to stand so the eye is `hold` metres from a point, on the side the
// outward direction (in the car's space) points to.
inline Vec3 StandingPointBy(const CarControllerV2* car, const Transform* eye, const Vec3& point,
                            const Vec3& outwardLocal, float hold) {
  const float rise = eye->Position().y - point.y;
  const float reach = std::sqrt(std::max(hold * hold - rise * rise, 1.0f));
  Vec3 out = car->GetTransform()->TransformDirection(outwardLocal);
  out.y = 0;
  return point + glm::normalize(out) * reach;
}

// Round the car by the corners of a box around it (car space), to the goal's
// side, for any bot that walks with WalkTo(goal, pitch).
template <class Bot>
void WalkRoundCar(Bot& bot, const CarControllerV2* car, const FPSController* player, const Vec3& goalLocal,
                  float pitch) {
  const Transform* t = car->GetTransform();
  const Vec3 at = t->InverseTransformPoint(player->GetTransform()->Position());
  const float side = goalLocal.x < 0 ? -1.0f : 1.0f;
  if ((at.x < 0) == (side < 0)) return;  // already on that side
  const float end = goalLocal.z + at.z > 0 ? 5.5f : -5.5f;
  for (Vec3 corner : {Vec3(at.x > 0 ? 4.0f : -4.0f, 0, end), Vec3(side * 4.0f, 0, end)})
    ASSERT_TRUE(bot.WalkTo([t, corner] { return t->TransformPoint(corner); }, pitch)) << "corner " << corner.x;
}

// Carries what the bot holds to a point with its outward side (car space):
// lowers it a metre outside the point, then steps in, eyes on the point, so it
// never comes down on the bodywork. Each frame of the step-in, `push(remaining,
// speed)` moves him toward the spot (metres still to go, his speed in m/s) and
// `frame()` runs the frame; `stop()` lets go of the controls at the end.
template <class Bot, class Push, class Frame, class Stop>
void CarryTo(Bot& bot, const CarControllerV2* car, const FPSController* player, const std::function<Vec3()>& point,
             const Vec3& outwardLocal, float hold, float pitch, Push push, Frame frame, Stop stop) {
  auto outward = [car, outwardLocal] {
    Vec3 o = car->GetTransform()->TransformDirection(outwardLocal);
    o.y = 0;
    return glm::normalize(o);
  };
  auto outside = [point, outward] { return point() + outward() * 1.2f; };
  auto standOutside = [&bot, car, outside, outwardLocal, hold] {
    return StandingPointBy(car, bot.Eye(), outside(), outwardLocal, hold);
  };
  auto stand = [&bot, car, point, outwardLocal, hold] {
    return StandingPointBy(car, bot.Eye(), point(), outwardLocal, hold);
  };
  const Transform* t = car->GetTransform();
  WalkRoundCar(bot, car, player, t->InverseTransformPoint(standOutside()), pitch);
  ASSERT_TRUE(bot.WalkTo(standOutside, pitch));
  bot.TurnTo(outside, pitch);
  bot.AimAt(outside, 30);
  // Step in until the point is within the hold's reach.
  Vec3 last = player->GetTransform()->Position();
  for (int i = 0, settled = 0; i < 60 * 6 && settled < 10; ++i) {
    const Vec3 goal = stand(), p = point(), at = player->GetTransform()->Position();
    const float remaining = glm::length(Vec2(p.x - at.x, p.z - at.z)) - glm::length(Vec2(p.x - goal.x, p.z - goal.z));
    const float speed = glm::length(Vec2(at.x - last.x, at.z - last.z)) / kDt;
    last = at;
    push(remaining, speed);
    settled = std::fabs(remaining) < 0.15f && speed < 0.2f ? settled + 1 : 0;
    bot.Look(p);
    frame();
  }
  stop();
  bot.AimAt(point, 20);
}

struct CarBuilder {
  static constexpr float kHoldDistance = 3;  // the carry handlers hold 3 m ahead of the eye
  static constexpr float kCarryPitch = -15;  // looking up while carrying keeps the part above the car

  GameRun& game;
  PlayerBot& bot;
  FPSController* player = nullptr;
  CarControllerV2* car = nullptr;
  InteractionManager* manager = nullptr;
  InteractionInfoManager* prompt = nullptr;
  CarPartHandler* handler = nullptr;
  std::function<void(const std::string& slotId)> beforeInstall;  ///< called with the part in its slot, before F

  CarBuilder(GameRun& g, PlayerBot& b, CarControllerV2* c)
      : game(g),
        bot(b),
        player(b.player),
        car(c),
        manager(InteractionManager::Instance()),
        prompt(InteractionInfoManager::Instance()),
        handler(CarPartHandler::Instance()) {}

  Vec3 CarPoint(const Vec3& local) const { return car->GetTransform()->TransformPoint(local); }
  Vec3 CarLocal(const Vec3& world) const { return car->GetTransform()->InverseTransformPoint(world); }
  CarPlacementV2* Slot(const std::string& id) const {
    for (CarPlacementV2* s : car->GetGameObject()->GetComponentsInChildren<CarPlacementV2>(true))
      if (s->ID == id) return s;
    ADD_FAILURE() << "no slot " << id;
    return nullptr;
  }
  static Vec3 BoxCentre(Component* on) { return BoxCentreOf(on); }
  // The loose part of this name lying nearest the car.
  CarPartBase* LoosePart(const std::string& name) const {
    CarPartBase* best = nullptr;
    for (CarPartBase* p : FindObjectsOfType<CarPartBase>())
      if (!p->IsPlaced() && p->GetGameObject()->Name() == name &&
          (!best || glm::distance(p->GetTransform()->Position(), car->GetTransform()->Position()) <
                        glm::distance(best->GetTransform()->Position(), car->GetTransform()->Position())))
        best = p;
    return best;
  }
  std::string Prompt() const { return prompt->Widget()->Label()->GetText(); }
  Color FirstColour(CarPartBase* part) const {
    auto* r = part->GetGameObject()->GetComponentInChildren<MeshRenderer>(true);
    return r && !r->Materials().empty() ? r->Materials()[0].color : Color{};
  }

  // Where the eye is 3 m from the point, on the outward side (car space).
  Vec3 StandingPoint(const Vec3& point, const Vec3& outwardLocal) const {
    return StandingPointBy(car, bot.Eye(), point, outwardLocal, kHoldDistance);
  }
  void WalkRound(const Vec3& goalLocal, float pitch) { WalkRoundCar(bot, car, player, goalLocal, pitch); }

  // Walks up to a loose part, aims at it and reads its prompt, takes it with F.
  void TakeUp(CarPartBase* part, const std::string& label) {
    ASSERT_NE(part, nullptr);
    const Vec3 lying = BoxCentre(part);
    // Between the part and the car, a couple of metres off.
    Vec3 towardCar = car->GetTransform()->Position() - lying;
    towardCar.y = 0;
    const Vec3 stand = lying + glm::normalize(towardCar) * 2.3f;
    WalkRound(CarLocal(stand), 0);
    ASSERT_TRUE(bot.WalkTo(stand));
    bot.AimAt([this, part] { return BoxCentre(part); });
    ASSERT_TRUE(manager->IsFoundAny()) << label;
    EXPECT_EQ(Prompt(), "<br>" + label + "<br> Pick up: F");  // joined onto the empty prompt
    EXPECT_TRUE(prompt->ProcessedActiveState());
    bot.PressF();
    ASSERT_EQ(handler->Current(), part) << label << " is carried";
    Lift();
  }

  // Looks up where he faces, so the carried thing rises clear of what is around.
  void Lift() {
    bot.TurnTo([this] { return bot.Eye()->Position() + bot.Eye()->Forward() * 10.0f; }, kCarryPitch);
  }
  // Carries what he holds to a point, walking in with W (and S when the step
  // carried him past it).
  void Bring(const std::function<Vec3()>& point, const Vec3& outwardLocal) {
    CarryTo(
        bot, car, player, point, outwardLocal, kHoldDistance, kCarryPitch,
        [this](float remaining, float speed) {
          game.Key(KeyCode::W, remaining > 0.15f + 0.25f * speed);
          game.Key(KeyCode::S, remaining < -0.15f);
        },
        [this] { game.Frames(1); },
        [this] {
          game.Key(KeyCode::S, false);
          game.Key(KeyCode::W, false);
        });
  }
  void Bring(CarPartBase* part, CarPlacementV2* slot, const Vec3& outwardLocal) {
    Bring([slot] { return BoxCentre(slot); }, outwardLocal);
    for (int i = 0; i < 120 && part->Target() != slot; ++i) game.Frames(1);
    game.Frames(10);
  }

  // The whole hand work for one part: take it, bring it, see it tinted and offered, install it.
  void Install(const std::string& name, const std::string& label, const std::string& slotId, const Vec3& outwardLocal) {
    CarPartBase* part = LoosePart(name);
    ASSERT_NE(part, nullptr) << name;
    CarPlacementV2* slot = Slot(slotId);
    ASSERT_NE(slot, nullptr);
    const Color authored = FirstColour(part);
    const size_t before = car->Parts()->Parts().size();
    ASSERT_NO_FATAL_FAILURE(TakeUp(part, label));
    ASSERT_NO_FATAL_FAILURE(Bring(part, slot, outwardLocal));
    ASSERT_EQ(part->Target(), slot) << label << " did not reach " << slotId << ": at "
                                    << Text(CarLocal(BoxCentre(part))) << ", its slot at "
                                    << Text(CarLocal(BoxCentre(slot)));
    EXPECT_EQ(FirstColour(part), handler->AcceptColor()) << label << " takes the accept colour";
    EXPECT_EQ(Prompt(), "<br>" + label + "<br> Install: F");
    if (beforeInstall) beforeInstall(slotId);
    bot.PressF();
    ASSERT_TRUE(part->IsPlaced()) << label;
    EXPECT_EQ(part->PlacedTo(), slot);
    EXPECT_EQ(part->AttachedID, slotId);
    EXPECT_EQ(handler->Current(), nullptr);
    EXPECT_EQ(FirstColour(part), authored) << label << " shows its own colours again";
    EXPECT_EQ(car->Parts()->Parts().size(), before + 1);
    if (slot->IsCondition) {
      EXPECT_TRUE(car->Conditions()->HasCondition(slot->Condition)) << slotId;
      EXPECT_EQ(car->Conditions()->TryGetPart(slot->Condition), part) << slotId;
    }
    game.Frames(30);
    Physics::SyncTransforms();
    EXPECT_EQ(part->GetComponent<Rigidbody>(), nullptr) << label << " rides in the car's body";
  }
};

}  // namespace E2E
