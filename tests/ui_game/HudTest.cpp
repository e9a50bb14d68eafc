// The head-up display: number texts, the odometer's strips, and the real game
// scene's bars, trip and car panel as the player walks and drives.

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/items/Item.h"
#include "game/items/Weapon.h"
#include "game/ui/CarStatUI.h"
#include "game/ui/CharacterStateUI.h"
#include "game/ui/DistanceCounter.h"
#include "game/ui/UICounter.h"
#include "game/ui/UIStatePanelsDisplay.h"
#include "game/ui/UiFormat.h"
#include "game/vehicle/CarConditionsV2.h"
#include "game/vehicle/CarInteractable.h"
#include "tests/ui_game/UiGameRun.h"

namespace UiGame {
namespace {

TEST(UiNumbers, FormatsAsTheScreensShowThem) {
  struct Case {
    double value;
    int decimals;
    const char* n;
    const char* f;
  } cases[] = {
      {1, 1, "1.0", "1.0"},
      {0.1, 1, "0.1", "0.1"},
      {1234.56, 1, "1,234.6", "1234.6"},
      {-1234567.0, 1, "-1,234,567.0", "-1234567.0"},
      {999.96, 1, "1,000.0", "1000.0"},
      {-0.01, 1, "0.0", "0.0"},
      {42.346, 2, "42.35", "42.35"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UiFormat::N(c.value, c.decimals), c.n) << c.value;
    EXPECT_EQ(UiFormat::F(c.value, c.decimals), c.f) << c.value;
  }
  EXPECT_EQ(UiFormat::General(12.5f), "12.5");
  EXPECT_EQ(UiFormat::General(100.0f), "100");
  EXPECT_EQ(UiFormat::General(0.1f), "0.1");
}

// Each strip's digit as its position on the strip (y = 750 - 75 x position):
// the ones roll with the fraction, a higher strip only while the one below
// passes 9 to 0.
TEST(UICounter, HigherDigitsTurnOnlyAsTheDigitBelowPassesNine) {
  struct Case {
    float input;
    float digits[4];  // ones, tens, hundreds, thousands
  } cases[] = {
      {0, {0, 0, 0, 0}},
      {12.5f, {2.5f, 1, 0, 0}},
      {181, {1, 8, 1, 0}},  // not 0281
      {189.5f, {9.5f, 8.5f, 1, 0}},
      {999, {9, 9, 9, 0}},
      {999.5f, {9.5f, 9.5f, 9.5f, 0.5f}},
      {1009, {9, 0, 0, 1}},  // not 1019
      {1099.75f, {9.75f, 9.75f, 0.75f, 1}},
      {9999, {9, 9, 9, 9}},
      {10000, {0, 0, 0, 0}},  // the thousands wrap
      {12345, {5, 4, 3, 2}},
  };
  for (const Case& c : cases)
    for (int k = 0; k < 4; ++k)
      EXPECT_NEAR(UICounter::StripY(c.input, k), UICounter::kTop - UICounter::kStep * c.digits[k], 0.05f)
          << c.input << " k=" << k;
}

TEST(HudInGame, BarsTripAndCarPanelFollowThePlayer) {
  UiGameRun game;
  ASSERT_TRUE(game.started);
  game.Load(1);
  game.Frames(30);
  FPSController* player = UiGameRun::Player();
  ASSERT_NE(player, nullptr);

  // Bars: the vitals controller marks them each frame.
  auto* food = At<UI::Slider>("HUD", "Vitals/Food/Bar");
  auto* health = At<UI::Slider>("HUD", "Vitals/Health/Bar");
  ASSERT_TRUE(food && health);
  player->SetFood(40);
  player->SetHealth(65);
  game.Frames(1);
  EXPECT_NEAR(food->Value(), 0.40f, 0.001f);
  EXPECT_NEAR(health->Value(), 0.65f, 0.001f);

  // Trip: 12.5 m from the start shows 12 in the text, 12.5 on the game-over screen's counter.
  Transform* start = ObjectAt("TripStart")->GetTransform();
  player->Body()->SetIsKinematic(true);
  player->GetTransform()->SetPosition(start->Position() + Vec3(0, 0, 12.5f));
  game.Frames(1);
  EXPECT_NEAR(DistanceCounter::Instance()->Distance(), 12.5f, 0.01f);
  EXPECT_EQ(At<UI::Text>("HUD", "Trip/Text")->text, "Trip: 12m");
  EXPECT_NEAR(At<UI::RectTransform>("HUD", "Trip/Odometer/Ones/Strip")->anchoredPosition.y, 562.5f, 0.5f);
  EXPECT_NEAR(At<UI::RectTransform>("HUD", "Trip/Odometer/Tens/Strip")->anchoredPosition.y, 675.0f, 0.1f);
  player->GetTransform()->SetPosition(start->Position() + Vec3(0, 0, 99.9f));
  game.Frames(1);
  EXPECT_EQ(At<UI::Text>("HUD", "Trip/Text")->text, "Trip: 99m");
  player->Body()->SetIsKinematic(false);

  // The car panel: shown through the event on seating, its label from the next frame.
  GameObject* carPanel = ObjectAt("HUD", "Car Panel");
  auto* info = At<UI::Text>("HUD", "Car Panel/Info");
  ASSERT_TRUE(carPanel && info);
  EXPECT_FALSE(carPanel->ActiveSelf());
  CarControllerV2* car = E2E::GameRun::StarterCar();
  ASSERT_NE(car, nullptr);
  car->GetGameObject()->GetComponentInChildren<CarInteractable>()->OnClick();
  EXPECT_TRUE(carPanel->ActiveSelf());
  car->Conditions()->Fuel = 12.34f;
  game.Frames(1);
  EXPECT_TRUE(info->Enabled());
  EXPECT_EQ(info->text, CarStatUI::InfoText(car->GetSpeedKmH(), 12.34f));
  EXPECT_TRUE(info->text.starts_with("Speed ")) << info->text;
  EXPECT_NE(info->text.find("km/h<br>Fuel: 12.3 <br>"), std::string::npos) << info->text;

  game.Press(KeyCode::E);  // out of the car
  EXPECT_FALSE(carPanel->ActiveSelf());
  game.Frames(1);
  EXPECT_FALSE(info->Enabled());
  EXPECT_EQ(game.Errors(), 0) << game.Problems();
}

// Low food shows on the bar and in a line before it costs health; the first
// hunger damage is announced once; eating clears both.
TEST(HudInGame, HungerWarnsBeforeItHurtsAndStarvingIsAnnounced) {
  UiGameRun game;
  ASSERT_TRUE(game.started);
  game.Load(1);
  game.Frames(30);
  FPSController* player = UiGameRun::Player();
  GameObject* notice = ObjectAt("HUD", "Hunger Notice");
  auto* text = At<UI::Text>("HUD", "Hunger Notice/Text");
  auto* fill = At<UI::Image>("HUD", "Vitals/Food/Bar/Fill");
  ASSERT_TRUE(player && notice && text && fill);
  const Color fed = fill->color;
  EXPECT_FALSE(notice->ActiveSelf());

  player->SetFood(20);
  bool pulsed = false;
  for (int i = 0; i < 60; ++i) {
    game.Frames(1);
    pulsed = pulsed || glm::distance(fill->color, fed) > 0.2f;
  }
  EXPECT_TRUE(notice->ActiveSelf());
  EXPECT_EQ(text->text, "Hungry: find food and eat it (E)");
  EXPECT_TRUE(pulsed) << "the food bar warns";
  EXPECT_FLOAT_EQ(player->Health(), 100) << "no damage yet";

  player->SetFood(0);
  game.Frames(30);
  EXPECT_LT(player->Health(), 100);
  EXPECT_EQ(text->text, "Starving! Eat something now (E)");
  EXPECT_EQ(game.log.Count(LogLevel::Warning, "[PlayerStateController] Starving: health falls until the player eats"), 1) << "announced once";

  player->SetFood(100);
  game.Frames(2);
  EXPECT_FALSE(notice->ActiveSelf());
  EXPECT_EQ(fill->color, fed);
  EXPECT_EQ(game.Errors(), 0) << game.Problems();
}

// An item floating in front of the player's eyes, taken with F and dropped with F.
TEST(HudInGame, WeaponPanelShowsOnlyForAHeldWeapon) {
  struct Case {
    const char* id;
    ItemType type;
    bool shown;
    const char* label;
  } cases[] = {{"cannedFood", ItemType::Food, false, ""}, {"pistol", ItemType::Weapon, true, "Pistol  7 / 21"}};
  UIStatePanelsDisplay::WeaponPanelText = [](Weapon&) { return std::string("7 / 21"); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    UiGameRun game;
    ASSERT_TRUE(game.started);
    game.Load(1);
    game.Frames(30);
    FPSController* player = UiGameRun::Player();
    ASSERT_TRUE(player && player->Camera());
    Transform* eye = player->Camera()->GetTransform();

    GameObject* go = GameObject::Create(std::string(c.id) + "(Clone)");
    go->SetActive(false);
    go->SetTag("Interactable");
    go->GetTransform()->SetPosition(eye->Position() + eye->Forward() * 1.2f);
    go->AddComponent<Rigidbody>()->SetUseGravity(false);
    go->AddComponent<BoxCollider>()->SetSize(Vec3(0.3f));
    if (c.type == ItemType::Weapon) go->AddComponent<Weapon>();
    Item* item = go->AddComponent<Item>();
    item->ID = c.id;
    item->Type = c.type;
    go->SetActive(true);
    game.Frames(2);

    GameObject* panel = ObjectAt("HUD", "Weapon Panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->ActiveSelf());
    game.Press(KeyCode::F);
    ASSERT_TRUE(item->IsEquipped());
    EXPECT_EQ(panel->ActiveSelf(), c.shown);
    if (c.shown) {
      EXPECT_EQ(At<UI::Text>("HUD", "Weapon Panel/Text")->text, c.label);
    }
    game.Press(KeyCode::F);
    game.Frames(2);
    EXPECT_FALSE(item->IsEquipped());
    EXPECT_FALSE(panel->ActiveSelf());
    EXPECT_EQ(game.Errors(), 0) << game.Problems();
  }
  UIStatePanelsDisplay::WeaponPanelText = {};
}

}  // namespace
}  // namespace UiGame
