// The item handler through the interaction manager: the camera at the origin
// looks along +z at an item 2 m ahead; F takes it and drops it, E uses it,
// the fire input shoots a carried weapon.

#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/WorldLabel.h"
#include "game/interaction/HoldingInteraction.h"
#include "game/interaction/InteractionManager.h"
#include "game/interaction/ItemHandler.h"
#include "tests/items/ItemsFixture.h"

namespace ItemTests {
namespace {

// Drives the whole chain from key to carried item. Frame hands the stored input to the interaction
// manager and ticks the runtime; the item handler then takes, drops, uses or fires the item, the
// holding component carries its body, and the panel shows the matching text. Items must first lie
// in the camera's line of sight for a frame, after which Press sends a key lasting one frame. The
// screen size is global, so it is saved before the set-up changes it and put back at the end.
struct HandlerWorld : ItemWorld {
  Camera* camera = nullptr;
  InteractionManager* manager = nullptr;
  HoldingInteraction* holding = nullptr;
  ItemHandler* handler = nullptr;
  WorldLabel* panelText = nullptr;
  GameObject* panel = nullptr;
  InputState input;
  const IVec2 screenBefore = Camera::ScreenSize();

  HandlerWorld() {
    Camera::SetScreenSize(800, 600);
    // The middle of the 800 by 600 screen, so that the pointer's ray runs straight along the
    // camera's view.
    input.PrimaryPointer.ScreenPosition = Vec2(400, 300);
    GameObject* cam = w.Make("Camera");
    cam->SetTag("MainCamera");
    camera = cam->AddComponent<Camera>();

    panel = w.Make("ItemPanel");
    panelText = panel->AddComponent<WorldLabel>();
    panel->SetActive(false);

    GameObject* root = w.Make("Interaction");
    // Inactive until both components and the handler's panel references are in place, so nothing
    // here becomes active half wired.
    root->SetActive(false);
    holding = root->AddComponent<HoldingInteraction>();
    GameObject* handlers = w.Make("Handlers", root);
    handler = handlers->AddComponent<ItemHandler>();
    SetRef(handler, "_itemInfoText", static_cast<UI::ITextLabel*>(panelText));
    SetRef(handler, "_itemInfoPanel", panel);
    manager = root->AddComponent<InteractionManager>();
    root->SetActive(true);
    // The hold point follows this camera, not the player's.
    holding->SetController(nullptr);
  }
  ~HandlerWorld() { Camera::SetScreenSize(screenBefore.x, screenBefore.y); }

  template <class C, class T>
  static void SetRef(C* component, const char* field, T* target) {
    *component->GetType().FindField(field)->template As<Ref<T>>(component->GetType().FieldOwner(component)) = target;
  }

  Item* Ahead(Item* item) {
    item->GetTransform()->SetPosition(Vec3(0, 0, 2));
    item->GetGameObject()->GetComponent<Rigidbody>()->SetUseGravity(false);
    return item;
  }
  void Frame() {
    manager->SetCurrentInput(input);
    w.runtime.Tick(kDt);
    // Keeps the pointer where it is and clears all else. If a key stayed set, the F that took an
    // item would be seen again in the next frame.
    input = InputState{.PrimaryPointer = input.PrimaryPointer};
  }
  // Takes a pointer to one of the input's flags, so one helper serves every key.
  void Press(bool InputState::*flag) {
    input.*flag = true;
    Frame();
  }
  bool Carrying() const { return !manager->ActiveInteractables().empty(); }
};

TEST(ItemHandler, InteractionKeyTakesTheItemAndDropsItPhysicalAgain) {
  HandlerWorld t;
  Item* item = t.Ahead(t.MakeItem("cannedFood", ItemType::Food, 20));
  auto* body = item->GetGameObject()->GetComponent<Rigidbody>();
  auto* box = item->GetGameObject()->GetComponent<BoxCollider>();
  t.Frame();
  EXPECT_EQ(t.handler->GetInfo(item).TextInfo, "Canned food<br> Pick up: F");

  t.Press(&InputState::Interaction1);
  ASSERT_TRUE(t.Carrying());
  EXPECT_TRUE(item->IsEquipped());
  EXPECT_TRUE(body->IsKinematic());
  // As a trigger the carried box no longer blocks other bodies. Both flags must return on the
  // drop: still kinematic the item would hang in the air, still a trigger it would sink through
  // the ground.
  EXPECT_TRUE(box->IsTrigger());
  EXPECT_TRUE(t.panel->ActiveSelf());
  EXPECT_EQ(t.panelText->GetText(), "Canned food Use:E (Drop:F)");
  EXPECT_EQ(t.holding->HoldBody(), body);

  t.Press(&InputState::Interaction1);
  EXPECT_FALSE(t.Carrying());
  EXPECT_FALSE(item->IsEquipped());
  EXPECT_FALSE(body->IsKinematic());
  EXPECT_FALSE(box->IsTrigger());
  EXPECT_FALSE(t.panel->ActiveSelf());
  EXPECT_FALSE(t.holding->IsHolding());
  // Let go, it falls like any loose body.
  body->SetUseGravity(true);
  const float y = item->GetTransform()->Position().y;
  for (int i = 0; i < 10; ++i) t.Frame();
  // Ten frames are 0.2 s, in which a free fall covers about 0.2 m, well past the 5 cm asked for.
  EXPECT_LT(item->GetTransform()->Position().y, y - 0.05f);
}

TEST(ItemHandler, UseEatsCarriedFoodAndEndsTheCarry) {
  HandlerWorld t;
  t.player->SetFood(50);
  Item* item = t.Ahead(t.MakeItem("cannedFood", ItemType::Food, 20));
  // Taken before the meal: eating destroys the object, and the Ref then tells so without touching
  // the item.
  Ref<GameObject> object = item->GetGameObject();
  t.Frame();
  t.Press(&InputState::Interaction1);
  t.Press(&InputState::Fire);  // fire does nothing with food
  EXPECT_TRUE(t.Carrying());
  EXPECT_FLOAT_EQ(t.player->Food(), 50);

  t.Press(&InputState::Use);
  EXPECT_FALSE(t.Carrying());
  EXPECT_FALSE(object);
  // 50 at the start plus the tin's value of 20.
  EXPECT_FLOAT_EQ(t.player->Food(), 70);
  EXPECT_FALSE(t.panel->ActiveSelf());
  t.Frame();  // nothing left to act on
  EXPECT_FALSE(t.Carrying());
}

TEST(ItemHandler, CarriedWeaponFiresIgnoresUseAndPointsAlongTheView) {
  HandlerWorld t;
  TestWeapon* weapon = nullptr;
  Item* item = t.Ahead(t.MakeWeapon("pistol", 5, &weapon));
  // At 2 m a tilt of 3 degrees lowers the line of sight by about 0.10 m, still within the box,
  // which reaches 0.15 m from its middle.
  t.camera->GetTransform()->SetRotation(Math::Euler(Vec3(3, 0, 0)));  // a little down, still on the item
  t.Frame();
  t.Press(&InputState::Interaction1);
  ASSERT_TRUE(t.Carrying());
  EXPECT_EQ(t.panelText->GetText(), "Pistol Fire:LMB (Drop:F)");

  t.Press(&InputState::Use);
  EXPECT_TRUE(t.Carrying());
  EXPECT_EQ(weapon->shots, 0);
  t.Press(&InputState::Fire);
  EXPECT_EQ(weapon->shots, 1);
  EXPECT_EQ(t.analytics.Count("used pistol"), 1);
  EXPECT_TRUE(t.holding->IsRotating());
  for (int i = 0; i < 5; ++i) t.Frame();
  const Vec3 view = t.camera->GetTransform()->Forward();
  // Above 0.9999 means within about 0.8 degrees. An item left unturned would be 3 degrees off,
  // about 0.9986, and fail.
  EXPECT_GT(glm::dot(item->GetTransform()->Forward(), view), 0.9999f);
}

// Each carry takes its own kind's hold point and smoothing, whatever was carried before.
TEST(ItemHandler, FoodAfterAWeaponIsHeldAtTheDefaultHold) {
  HandlerWorld t;
  // Weapons get an offset and smoothing of their own through reflection, so that values left over
  // from the pistol would show when the food is carried.
  ItemHoldingSettings* weaponHold = t.handler->GetType().FindField("_weaponSetting")->As<ItemHoldingSettings>(
      t.handler->GetType().FieldOwner(t.handler));
  *weaponHold = {0.03f, Vec3(0.22f, -0.2f, 0.62f)};
  // Default settings are the expected hold for food, as only the weapon's were changed.
  const ItemHoldingSettings fallback;
  TestWeapon* weapon = nullptr;
  Item* pistol = t.Ahead(t.MakeWeapon("pistol", 5, &weapon));
  Item* food = t.MakeItem("food", ItemType::Food);
  // Parked behind the camera, so that the pistol is the only item in view; the two change places
  // after the drop.
  food->GetTransform()->SetPosition(Vec3(0, 0, -20));
  t.Frame();
  t.Press(&InputState::Interaction1);
  ASSERT_TRUE(t.Carrying());
  t.Frame();
  EXPECT_EQ(t.holding->CurrentHoldSettings().Offset, weaponHold->HoldOffset);
  t.Press(&InputState::Interaction1);  // dropped
  ASSERT_FALSE(t.Carrying());
  pistol->GetTransform()->SetPosition(Vec3(0, 0, -20));
  t.Ahead(food);
  // Frames without a key between the swap and the press, so the manager can let go of the pistol
  // and find the food.
  t.Frame();
  t.Frame();
  t.Press(&InputState::Interaction1);
  ASSERT_TRUE(t.Carrying());
  t.Frame();
  EXPECT_EQ(t.holding->CurrentHoldSettings().Offset, fallback.HoldOffset);
  EXPECT_FLOAT_EQ(t.holding->CurrentHoldSettings().SmoothDamp, fallback.HoldSmoothDamp);
}

// PanelText needs only an item and the word table, so the plain ItemWorld will do, without camera
// or handler.
TEST(ItemHandler, PanelTextsByKind) {
  ItemWorld t;
  TestWeapon* weapon = nullptr;
  EXPECT_EQ(ItemHandler::PanelText(*t.MakeItem("medkit", ItemType::Heal)), "First aid kit Use:E (Drop:F)");
  EXPECT_EQ(ItemHandler::PanelText(*t.MakeWeapon("rifle", 1, &weapon)), "Rifle Fire:LMB (Drop:F)");
  // A kind with no action leaves that part of the text empty, hence the two spaces before the
  // bracket.
  EXPECT_EQ(ItemHandler::PanelText(*t.MakeItem("canister", ItemType::None)), "Fuel canister  (Drop:F)");
}

}  // namespace
}  // namespace ItemTests
