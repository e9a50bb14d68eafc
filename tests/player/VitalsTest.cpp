// Vitals over time and damage zones.

#include "engine/content/AssetDatabase.h"
#include "game/boot/GameBoot.h"
#include "game/player/DamageZone.h"
#include "game/player/DisableDeath.h"
#include "game/player/PlayerStateController.h"
#include "tests/player/PlayerFixture.h"

namespace PlayerTests {
namespace {

// Runs hunger, stamina, damage zones and the death switch over fixed frame steps and checks the
// values left on the player. SetUp puts the vitals controller on an object of its own, and no test
// hands it the player. A test writes starting values on the player, advances time with
// w.Frames(count, seconds) and reads the same player back. The zone tests switch the controller
// off, so that health changes come from the zone alone.
class VitalsTest : public PlayerFixture {
 protected:
  void SetUp() override {
    PlayerFixture::SetUp();
    player = MakePlayer(false);
    vitals = GameObject::Create("Vitals")->AddComponent<PlayerStateController>();
  }
  FPSController* player = nullptr;
  PlayerStateController* vitals = nullptr;
};

TEST_F(VitalsTest, HungerCostsHealthFromTheFloorAndAFullStomachHealsPastTheCap) {
  // With the drain off, food stays at exactly 0.01, which already counts as starving: 5 health per
  // second over 0.1 s takes 50 to 49.5.
  vitals->FoodReduce = 0;
  player->SetFood(0.01f);
  player->SetHealth(50);
  w.Frames(1, 0.1f);
  EXPECT_NEAR(player->Health(), 49.5f, 1e-4);

  player->SetFood(70);
  player->SetHealth(99.99f);
  float healed = 0;
  // Added after the hunger step, so it hears just the healing: 10 per second over 0.1 s asks for
  // 1.0, while health stops at 100.
  player->OnHeal.Add([&](float, float v) { healed = v; });
  w.Frames(1, 0.1f);
  EXPECT_EQ(player->Health(), 100);
  EXPECT_NEAR(healed, 1.0f, 1e-3);  // the requested change, above the real 0.01
}

TEST_F(VitalsTest, FoodDrainsWithoutALowerBound) {
  player->SetFood(0.02f);
  w.Frames(10, 0.1f);
  EXPECT_NEAR(player->Food(), 0.02f - 0.5f, 1e-4);
}

TEST_F(VitalsTest, SprintDrainsStaminaAndRecoveryWaitsOneFrameAfterRelease) {
  player->SetStamina(50);
  // Sprint alone drains, with no Move given: 20 per second over 0.1 s takes 50 to 48. The input
  // holds until the next HandleInput, so the frame after SetStamina(0) still sprints.
  player->HandleInput(InputState{.Sprint = true});
  w.Frames(1, 0.1f);
  EXPECT_NEAR(player->Stamina(), 48, 1e-4);
  player->SetStamina(0);
  w.Frames(1, 0.1f);
  EXPECT_EQ(player->Stamina(), 0);  // clamped at the floor

  player->HandleInput(InputState{});
  w.Frames(1, 0.1f);
  EXPECT_EQ(player->Stamina(), 0);  // the frame of release rests without recovering
  w.Frames(1, 0.1f);
  EXPECT_NEAR(player->Stamina(), 1, 1e-4);
}

TEST_F(VitalsTest, ADamageZoneHitsWhenThePeriodIsExceededAndKeepsItsTimerAcrossVisits) {
  vitals->SetEnabled(false);  // no healing in between
  GameObject* zoneGo = GameObject::Create("Zone");
  auto* zone = zoneGo->AddComponent<DamageZone>();
  zone->SetPeriod(0.6f, 10);
  auto* capsule = player->GetGameObject()->AddComponent<CapsuleCollider>();
  // Called by hand, so the timer is tested without physics contacts.
  zone->OnTriggerEnter(capsule);
  w.Frames(2, 0.25f);
  EXPECT_EQ(player->Health(), 100);  // 0.5 s
  w.Frames(1, 0.25f);
  EXPECT_EQ(player->Health(), 90);  // 0.75 s > 0.6
  // The hit set the timer back to zero rather than subtracting the period. This frame brings it to
  // 0.25, and the five frames outside add nothing. Had the 0.15 left over been kept, the first
  // frame after re-entry would reach 0.65 and hit too early.
  w.Frames(1, 0.25f);
  zone->OnTriggerExit(capsule);
  w.Frames(5, 0.25f);
  EXPECT_EQ(player->Health(), 90);
  zone->OnTriggerEnter(capsule);
  w.Frames(1, 0.25f);
  EXPECT_EQ(player->Health(), 90);
  w.Frames(1, 0.25f);  // 0.25 carried over + 0.5
  EXPECT_EQ(player->Health(), 80);

  // The player is destroyed while still inside, with no exit call; 1.25 s is long enough for the
  // zone to come due again and must pass without touching the dead object.
  DestroyImmediate(player->GetGameObject());
  w.Frames(5, 0.25f);  // a destroyed player is no longer hurt
}

TEST_F(VitalsTest, ADamageZoneNoticesThePlayerThroughItsTrigger) {
  vitals->SetEnabled(false);
  MakeFloor();
  FPSController* body = MakePlayer(true, Vec3(0, 1, 0));
  GameObject* zoneGo = GameObject::Create("Zone");
  zoneGo->GetTransform()->SetPosition(Vec3(0, 1, 0));
  zoneGo->AddComponent<BoxCollider>()->SetIsTrigger(true);
  zoneGo->GetComponent<BoxCollider>()->SetSize(Vec3(4, 2, 4));
  zoneGo->AddComponent<DamageZone>()->SetPeriod(0.5f, 25);
  // One hit fits: the timer passes 0.5 once, and a second hit would need more than 1 s.
  w.Frames(30, 0.02f);  // 0.6 s inside
  EXPECT_EQ(body->Health(), 75);
}

TEST_F(VitalsTest, StandingAgainstTheVillageFireBarrelBurns) {
  vitals->SetEnabled(false);
  GameBoot::RegisterComponents();
  GameObject* barrelTemplate = AssetDatabase::Get().LoadTemplate("templates/props/fire_barrel.json");
  ASSERT_NE(barrelTemplate, nullptr);
  MakeFloor();
  Instantiate(barrelTemplate)->GetTransform()->SetPosition(Vec3(0, 0, 0));
  FPSController* body = MakePlayer(true, Vec3(0.75f, 1.0f, 0));  // leaning on the barrel's side
  w.Frames(55, 0.02f);  // 1.1 s: hits after 0.52 s and 1.04 s
  EXPECT_EQ(body->Health(), 92);

  // The 1.2 s that follow would cost two more hits of 4 if the barrel still counted the player as
  // inside.
  body->GetTransform()->SetPosition(Vec3(4, 1.0f, 0));  // stepped away from the heat
  w.Frames(60, 0.02f);
  EXPECT_EQ(body->Health(), 92);
}

TEST_F(VitalsTest, TheDeathSwitchTogglesItsFlagAndShowsTheOtherButton) {
  // The flag is static and outlives a test, so it is set to a known value first.
  DisableDeath::DisableDeathValue = false;
  GameObject* disable = GameObject::Create("Disable");
  GameObject* enable = GameObject::Create("Enable");
  auto* disableButton = disable->AddComponent<UI::Button>();
  auto* enableButton = enable->AddComponent<UI::Button>();
  GameObject* panel = GameObject::Create("Panel");
  panel->SetActive(false);
  // The button fields are reached by name through reflection. Address gives an untyped pointer, so
  // the cast must match the field's declared type. The panel stays inactive until both are filled
  // in.
  auto* field = DisableDeath::StaticType().FindField("_disableDeathButton");
  auto* d = panel->AddComponent<DisableDeath>();
  *static_cast<Ref<UI::Button>*>(field->Address(d)) = disableButton;
  *static_cast<Ref<UI::Button>*>(DisableDeath::StaticType().FindField("_enableDeathButton")->Address(d)) = enableButton;
  panel->SetActive(true);

  disableButton->onClick.Invoke();
  EXPECT_TRUE(DisableDeath::DisableDeathValue);
  EXPECT_FALSE(disable->ActiveSelf());
  EXPECT_TRUE(enable->ActiveSelf());
  enableButton->onClick.Invoke();
  EXPECT_FALSE(DisableDeath::DisableDeathValue);
  EXPECT_TRUE(disable->ActiveSelf());
  EXPECT_FALSE(enable->ActiveSelf());
}

}  // namespace
}  // namespace PlayerTests
