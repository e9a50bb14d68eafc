// Getting into a car seat and out again through the input router.
#include <gtest/gtest.h>

#include <deque>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "game/input/InputManager.h"
#include "game/input/PlayerInput.h"
#include "game/player/FPSController.h"
#include "game/vehicle/CarControllerV2.h"
#include "game/vehicle/CarInteractable.h"
#include "tests/support/Recorder.h"

using namespace Engine;
using namespace Rustwind;

namespace {

// Plays back queued records, one per frame.
class ScriptedSource : public Component, public IInputHandler {
  RW_COMPONENT(ScriptedSource)
 public:
  std::deque<InputState> queue;
  InputState GetInput() override {
    // A dry queue yields a default record, so a test has to queue one record for each frame in
    // which it wants input; any later frame reads as hands off.
    if (queue.empty()) return {};
    InputState s = queue.front();
    queue.pop_front();
    return s;
  }
};

struct SeatRig : TestSupport::World {
  FPSController* player;
  CarControllerV2* car;
  CarInteractable* seat;
  Transform* quit;
  PlayerInput* router;
  ScriptedSource* source;
  // Counts OnChangedState broadcasts, so a test can tell a real seat change from a call that was
  // ignored or refused.
  int changes = 0;

  SeatRig() {
    auto* ground = Make("Ground");
    ground->AddComponent<BoxCollider>()->SetSize({200, 1, 200});
    // The box is 1 unit high and centred at y = -0.5, which puts the walking surface at y = 0.
    ground->GetTransform()->SetPosition({0, -0.5f, 0});

    auto* p = Make("Player");
    p->GetTransform()->SetPosition({-5, 1, 0});
    p->AddComponent<Rigidbody>()->SetFreezeRotation(true);
    p->AddComponent<CapsuleCollider>();
    player = p->AddComponent<FPSController>();

    auto* c = Make("Car");
    // The car is assembled while inactive and switched on only once the seat has both placements,
    // so nothing becomes active on a half-built car.
    c->SetActive(false);
    c->GetTransform()->SetPosition({0, 1, 0});
    c->AddComponent<Rigidbody>()->SetMass(1200);
    c->AddComponent<BoxCollider>()->SetSize({2, 1, 4});
    car = c->AddComponent<CarControllerV2>();
    auto* seatObject = Make("DriverSeat", c);
    seatObject->GetTransform()->SetLocalPosition({-0.4f, 0.2f, 0});
    auto* quitObject = Make("Quit", c);
    // The body is 2 units wide, so its left side is at x = -1 and the quit point at x = -2.5 lies
    // 1.5 units clear of it. A player put there does not overlap the car's collider.
    quitObject->GetTransform()->SetLocalPosition({-2.5f, 0, 0});
    quit = quitObject->GetTransform();
    seat = seatObject->AddComponent<CarInteractable>();
    seat->MutableInfo().SeatPlacement = seatObject->GetTransform();
    seat->MutableInfo().QuitPlacement = quit;
    c->SetActive(true);

    auto* input = Make("Input");
    auto* manager = input->AddComponent<InputManager>();
    source = input->AddComponent<ScriptedSource>();
    // Unlike the desktop source, the scripted one does not register itself and has to be handed to
    // the manager.
    manager->SetInputHandler(source);
    router = input->AddComponent<PlayerInput>();
    router->OnChangedState.Add([this] { ++changes; });
    // Two frames run before the test body starts, and after them the router is expected to have
    // found the player.
    Frames(2);
  }
};

}  // namespace

TEST(PlayerInput, SeatingParentsThePlayerAndLeavingPutsHimAtTheQuitPlacement) {
  SeatRig rig;
  ASSERT_EQ(rig.router->Player(), rig.player);
  std::vector<bool> carStates;
  rig.player->OnCarStateChanged.Add([&](bool v) { carStates.push_back(v); });
  LogCapture log;
  rig.router->SetSeat(rig.seat);
  // Only the start of the message is matched, because the position printed after the bracket
  // depends on the simulation.
  EXPECT_TRUE(log.Contains("[PlayerInput] SetSeat called on DriverSeat at ("));
  EXPECT_EQ(rig.player->GetTransform()->Parent(), rig.seat->GetTransform());
  EXPECT_TRUE(rig.player->IsInCar);
  EXPECT_TRUE(rig.player->Body()->IsKinematic());
  EXPECT_EQ(rig.player->Car(), rig.car);
  EXPECT_EQ(rig.changes, 1);
  rig.router->SetSeat(rig.seat);  // the seat already taken: nothing changes
  EXPECT_EQ(rig.changes, 1);

  // Driving: the car gets the record, the walking player stays in his seat.
  InputState drive;
  // Both the stick and the jump flag are set, so the record would have something to act on if it
  // reached the walking player as well.
  drive.Move = {0, 1};
  drive.JumpInvoke = true;
  rig.source->queue.push_back(drive);
  rig.Frames(1);
  EXPECT_EQ(rig.car->MoveInput(), Vec2(0, 1));
  EXPECT_EQ(rig.player->GetTransform()->Parent(), rig.seat->GetTransform());

  // Quitting: the car never sees that record, only the empty one of the leave sequence.
  InputState leave;
  leave.Move = {0.5f, 1};
  // The record carries a nonzero Move next to QuitCar. Had it been passed on to the car, MoveInput
  // would read (0.5, 1) instead of (0, 0) below.
  leave.QuitCar = true;
  rig.source->queue.push_back(leave);
  rig.Frames(1);
  EXPECT_EQ(rig.car->MoveInput(), Vec2(0, 0));
  EXPECT_EQ(rig.player->GetTransform()->Parent(), nullptr);
  EXPECT_FALSE(rig.player->IsInCar);
  EXPECT_FALSE(rig.player->Body()->IsKinematic());
  EXPECT_EQ(rig.player->Car(), nullptr);
  EXPECT_EQ(rig.changes, 2);
  EXPECT_EQ(carStates, (std::vector<bool>{true, false}));
  // The quit point is a child of the car and moves with it, so its position is read after the
  // leave frame and not before the drive.
  const Vec3 quitAt = rig.quit->Position();
  EXPECT_NEAR(glm::distance(rig.player->GetTransform()->Position(), quitAt), 0, 0.05);

  // Nudged away, the follow-up 0.1 s later puts him there again.
  rig.player->GetTransform()->SetPosition(quitAt + Vec3(0, 0, 3));
  rig.Frames(6);
  // He was moved 3 units away, so a distance below 0.3 means he was put back. The quit position is
  // read again, since the car may have moved in the meantime.
  EXPECT_LT(glm::distance(rig.player->GetTransform()->Position(), rig.quit->Position()), 0.3);
}

// The seat changes faster than the leave's 0.1 s follow-up: back on the same
// seat at once, or straight into another car's seat.
TEST(PlayerInput, ReseatingWithinTheFollowUpKeepsHimSeatedAndTheCarHeLeftLetsGo) {
  SeatRig rig;
  rig.router->SetSeat(rig.seat);
  rig.Frames(10);
  // No frame runs between leaving and sitting down again, so the follow-up of the leave is still
  // pending when he is back in the seat. It must not throw him out to the quit point.
  rig.router->SetSeat(nullptr);
  rig.router->SetSeat(rig.seat);
  // Ten frames are more than the six in which the test above sees the follow-up happen, so a stale
  // one would have shown by now.
  rig.Frames(10);
  EXPECT_EQ(rig.player->GetTransform()->Parent(), rig.seat->GetTransform());
  EXPECT_NEAR(glm::distance(rig.player->GetTransform()->Position(), rig.seat->GetTransform()->Position()), 0, 0.01);

  auto* other = rig.Make("Other car");
  other->GetTransform()->SetPosition({10, 1, 0});
  other->AddComponent<Rigidbody>()->SetMass(1200);
  other->AddComponent<BoxCollider>()->SetSize({2, 1, 4});
  auto* otherCar = other->AddComponent<CarControllerV2>();
  auto* otherSeatObject = rig.Make("Other seat", other);
  auto* otherSeat = otherSeatObject->AddComponent<CarInteractable>();
  // No quit placement is set here, because this test never leaves the second car.
  otherSeat->MutableInfo().SeatPlacement = otherSeatObject->GetTransform();
  InputState drive;
  drive.Move = {0.3f, 1};
  rig.source->queue.push_back(drive);
  rig.Frames(1);
  // The old car must first hold a nonzero input; otherwise the zero expected after the change of
  // seat would prove nothing.
  ASSERT_EQ(rig.car->MoveInput(), Vec2(0.3f, 1));
  // This goes from seat to seat without SetSeat(nullptr) in between. The checks follow with no
  // frame run, so the old car has to be let go within the call itself.
  rig.router->SetSeat(otherSeat);
  EXPECT_EQ(rig.car->MoveInput(), Vec2(0, 0)) << "the car left behind drives on by itself";
  EXPECT_EQ(rig.router->CurrentCar(), otherCar);
  rig.Frames(10);
  EXPECT_EQ(rig.player->GetTransform()->Parent(), otherSeat->GetTransform());
}

TEST(PlayerInput, LeavingOnFootOnlyReportsTheMissingSeat) {
  SeatRig rig;
  LogCapture log;
  rig.router->SetSeat(nullptr);
  EXPECT_EQ(log.Count(LogLevel::Error, "[PlayerInput] Error in SetSeat: no seat was given"), 1);
  EXPECT_EQ(rig.changes, 0);
}

// E eats and uses on foot too: pressed away from any car it is no attempt to leave a seat.
TEST(PlayerInput, TheLeaveKeyOnFootIsNoSeatChange) {
  SeatRig rig;
  LogCapture log;
  InputState eat;
  eat.Use = eat.QuitCar = true;
  // The request arrives as a record through the router and not as a direct SetSeat(nullptr), which
  // would log the error checked in the test above.
  rig.source->queue.push_back(eat);
  rig.Frames(1);
  EXPECT_EQ(log.Count(LogLevel::Error, "[PlayerInput] Error in SetSeat: no seat was given"), 0);
  EXPECT_EQ(rig.changes, 0);
}

TEST(PlayerInput, AReplacedPlayerGetsTheInputAndTheDestroyedOneIsNeverCalled) {
  SeatRig rig;
  Destroy(rig.player->GetGameObject());
  InputState walk;
  walk.Move = {0, 1};
  rig.source->queue.push_back(walk);
  rig.Frames(1);  // a record with no player to walk: nothing is called

  auto* p = rig.Make("Player 2");
  p->GetTransform()->SetPosition({-5, 1, 4});
  p->AddComponent<Rigidbody>()->SetFreezeRotation(true);
  p->AddComponent<CapsuleCollider>();
  auto* second = p->AddComponent<FPSController>();
  // The frames give the router time to find the new player, with no records queued that could
  // already move him.
  rig.Frames(10);
  ASSERT_EQ(rig.router->Player(), second);
  const Vec3 from = second->GetTransform()->Position();
  // One record is queued for each of the 30 frames, since he would get empty input as soon as the
  // queue ran dry. A forward Move of (0, 1) takes an unrotated player along +z, the axis measured
  // below.
  for (int i = 0; i < 30; ++i) rig.source->queue.push_back(walk);
  rig.Frames(30);
  EXPECT_GT(second->GetTransform()->Position().z - from.z, 1.0f);
}

TEST(PlayerInput, EnteringAndLeavingACarAreLoggedWithItsId) {
  SeatRig rig;
  // The id is set before he gets in, so the exact text of both messages is known.
  rig.car->OverwriteUniqueId("test_car");
  LogCapture log;
  rig.router->SetSeat(rig.seat);
  EXPECT_EQ(rig.router->CurrentCar(), rig.car);
  EXPECT_EQ(log.Count(LogLevel::Info, "[PlayerInput] Entered car test_car"), 1);
  rig.router->SetSeat(nullptr);
  EXPECT_EQ(rig.router->CurrentCar(), nullptr);
  EXPECT_EQ(log.Count(LogLevel::Info, "[PlayerInput] Left car test_car"), 1);
  // The count of entries is checked again, so leaving must not log a second entry.
  EXPECT_EQ(log.Count(LogLevel::Info, "[PlayerInput] Entered car test_car"), 1);
}

TEST(InputManager, ASourceIsACallableComponentOrNone) {
  SeatRig rig;
  InputManager* manager = InputManager::Instance();
  ASSERT_EQ(manager->InputHandler(), rig.source);
  // Destroyed: no longer asked.
  Destroy(rig.source);
  // A frame passes before the handler is queried. The rig's own source pointer must not be used
  // from here on.
  rig.Frames(1);
  EXPECT_EQ(manager->InputHandler(), nullptr);

  // A source whose lifetime cannot be followed is refused.
  struct Plain : IInputHandler {
    InputState GetInput() override { return {}; }
  } plain;
  LogCapture log;
  // Plain implements only IInputHandler and is no Component, and it lives on this function's
  // stack. A stored pointer to it would dangle once the test returns, so the manager has to log
  // one error and keep no handler.
  manager->SetInputHandler(&plain);
  EXPECT_EQ(manager->InputHandler(), nullptr);
  EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);
}
