// Items on their own: taking into the hand (colliders and their flags), use of
// food and medical kits against the player's vitals, the weapon seam, and the
// save record.

#include "tests/items/ItemsFixture.h"

namespace ItemTests {
namespace {

// The two colliders start with opposite flags, so the test catches a de-equip that sets one common
// value: clearing both would break the sensor, and leaving both as triggers would break the solid
// box.
TEST(Item, EquipTurnsCollidersToTriggersAndGivesEachItsOwnFlagBack) {
  ItemWorld t;
  Item* item = t.MakeItem("cannedFood", ItemType::Food, 20);
  GameObject* go = item->GetGameObject();
  auto* solid = go->GetComponent<BoxCollider>();
  GameObject* child = t.w.Make("Sensor", go);
  auto* sensor = child->AddComponent<BoxCollider>();
  sensor->SetIsTrigger(true);
  int pickedUp = 0;
  // The event belongs to the class and not to this item, and the handler holds a reference to a
  // local. The token is kept so the handler can be taken off before that local goes out of scope.
  const EventToken token = Item::OnItemPickedUp.Add([&] { ++pickedUp; });

  item->OnEquip();
  EXPECT_TRUE(item->IsEquipped());
  EXPECT_TRUE(solid->IsTrigger());
  EXPECT_TRUE(sensor->IsTrigger());
  // Saving the flags a second time would record the solid box as a trigger, and the check after
  // OnDEEquip would then find it still a trigger.
  item->OnEquip();  // twice: reported, nothing pushed again
  EXPECT_EQ(t.log.Count("Already equiped!"), 1);
  EXPECT_EQ(pickedUp, 1);

  item->OnDEEquip();
  EXPECT_FALSE(item->IsEquipped());
  EXPECT_FALSE(solid->IsTrigger());
  EXPECT_TRUE(sensor->IsTrigger());
  // A second de-equip has no saved flags to give back, so it may only report and must leave the
  // colliders as they are.
  item->OnDEEquip();
  EXPECT_EQ(t.log.Count("Already dequiped!"), 1);
  EXPECT_FALSE(solid->IsTrigger());
  Item::OnItemPickedUp.Remove(token);
}

// Each row gets a fresh world and the whole event list is compared, so an extra event fails as
// surely as a missing one. The weapon row has no Weapon component, which shows that the event
// depends on the item's type alone.
TEST(Item, EquipSendsTheCollectedEventOfItsKind) {
  struct Case {
    ItemType type;
    std::vector<std::string> events;
  };
  for (const Case& c : {Case{ItemType::Food, {"food collected"}}, Case{ItemType::Weapon, {"pistol collected"}},
                        Case{ItemType::Heal, {}}, Case{ItemType::None, {}}}) {
    ItemWorld t;
    Item* item = t.MakeItem("thing", c.type);
    item->OnEquip();
    EXPECT_EQ(t.analytics.events, c.events) << static_cast<int>(c.type);
  }
}

TEST(Item, FoodRaisesFoodWithinZeroToHundredAndIsConsumed) {
  struct Case {
    float food;
    int value;
    float expected;
  };
  // 95 + 20 = 115 is cut to 100, -30 + 20 = -10 is raised to 0, and 40 + 20 = 60 is kept. The
  // middle row also needs SetFood to keep -30 as given: a start cut to 0 would end at 20.
  for (const Case& c : {Case{95, 20, 100}, Case{-30, 20, 0}, Case{40, 20, 60}}) {
    ItemWorld t;
    t.player->SetFood(c.food);
    Item* item = t.MakeItem("cannedFood", ItemType::Food, c.value);
    // The Ref tests false once the object is destroyed. After Use the plain item pointer must not
    // be touched, since its object is gone.
    Ref<GameObject> object = item->GetGameObject();
    EXPECT_TRUE(item->Use());
    EXPECT_FLOAT_EQ(t.player->Food(), c.expected) << c.food;
    EXPECT_FALSE(object) << "eaten food is destroyed";
    EXPECT_EQ(t.analytics.Count("used_food"), 1);
  }
}

TEST(Item, MedkitHealsThroughTheHealthSetterAndIsAlwaysConsumed) {
  struct Case {
    float health;
    int value;
    float expected;
    int heals;
  };
  // 50 + 30 gives 80, and 90 + 30 = 120 is cut to 100. At 100 nothing changes, so OnHeal stays
  // silent, yet the kit is still used up.
  for (const Case& c : {Case{50, 30, 80, 1}, Case{90, 30, 100, 1}, Case{100, 30, 100, 0}}) {
    ItemWorld t;
    t.player->SetHealth(c.health);
    int heals = 0;
    // Subscribed after SetHealth, so the setup cannot add to the count.
    t.player->OnHeal.Add([&](float, float) { ++heals; });
    Item* item = t.MakeItem("medkit", ItemType::Heal, c.value);
    Ref<GameObject> object = item->GetGameObject();
    EXPECT_TRUE(item->Use());
    EXPECT_FLOAT_EQ(t.player->Health(), c.expected) << c.health;
    EXPECT_EQ(heals, c.heals) << c.health;
    EXPECT_FALSE(object);
    EXPECT_TRUE(t.analytics.events.empty());
  }
}

TEST(Item, WeaponFiresThroughItsWeaponOnlyWhenItCanAndStays) {
  ItemWorld t;
  TestWeapon* weapon = nullptr;
  // One round is enough for exactly one shot. TestWeapon::Fire does not look at the magazine
  // itself, so without the item's CanFire check the second call would count a shot and leave
  // rounds at -1.
  Item* item = t.MakeWeapon("pistol", 1, &weapon);
  EXPECT_EQ(item->GetWeapon(), weapon);

  EXPECT_FALSE(item->Use());  // a shot, not consumed
  EXPECT_EQ(weapon->shots, 1);
  item->Fire();  // empty magazine: nothing happens, nothing is reported
  EXPECT_EQ(weapon->shots, 1);
  // One event after two attempts: the refused shot sends none.
  EXPECT_EQ(t.analytics.Count("used pistol"), 1);
  EXPECT_TRUE(item->GetGameObject()->ActiveSelf());

  // The weapon hears every equip and de-equip, the repeated ones too.
  item->OnEquip();
  item->OnEquip();
  item->OnDEEquip();
  EXPECT_EQ(weapon->equips, 2);
  EXPECT_EQ(weapon->dequips, 1);
}

// Use, OnEquip and OnDEEquip each run here with no weapon behind the item, so each has to cope
// with a null GetWeapon.
TEST(Item, WeaponItemWithoutWeaponReportsInsteadOfFiring) {
  ItemWorld t;
  Item* item = t.MakeItem("rifle", ItemType::Weapon);
  EXPECT_EQ(item->GetWeapon(), nullptr);
  EXPECT_FALSE(item->Use());
  item->OnEquip();
  item->OnDEEquip();
  EXPECT_TRUE(t.log.Contains("rifle has no Weapon component"));
  EXPECT_EQ(t.analytics.Count("used pistol"), 0);
}

TEST(Item, TemplateNameDropsEveryCloneAndSavedMark) {
  // The marks go wherever they stand, not only at the end: "_savedpistol(Clone)" loses one in
  // front and one behind. Repeated marks all go as well.
  const std::pair<const char*, const char*> cases[] = {
      {"cannedFood", "cannedFood"},
      {"cannedFood(Clone)", "cannedFood"},
      {"cannedFood(Clone)_saved", "cannedFood"},
      {"medkit(Clone)(Clone)_saved_saved", "medkit"},
      {"_savedpistol(Clone)", "pistol"},
      {"(Clone)", ""},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(Item::TemplateName(name), expected) << name;
}

// The loot registry's object component, as the save sees it.
class TestIdentity : public Component, public ISaveIdentity {
  RW_COMPONENT(TestIdentity)
 public:
  bool onlyPos = true;
  std::string id = "loot-17";
  bool SaveOnlyPosition() const override { return onlyPos; }
  const std::string& UniqueID() const override { return id; }
  static void Reflect(FieldList<TestIdentity>&) {}
};

TEST(Item, SaveRecordCarriesTemplateNamePoseAndIdentityAndRestoresThePose) {
  ItemWorld t;
  Item* item = t.MakeItem("cannedFood", ItemType::Food, 20, Vec3(1, 2, 3));
  GameObject* go = item->GetGameObject();
  // The name now carries both marks, while the record has to hold the bare template name.
  go->SetName("cannedFood(Clone)_saved");
  go->AddComponent<TestIdentity>();
  const Quat turned = Math::Euler(Vec3(0, 90, 0));
  go->GetTransform()->SetRotation(turned);

  const YG::ItemData data = item->GetData();
  EXPECT_EQ(data.ID, "cannedFood");
  EXPECT_EQ(data.ObjectData.Position, Vec3(1, 2, 3));
  // A quaternion and its negative are the same rotation, so the dot product may come out as 1 or
  // -1. The absolute value accepts both.
  EXPECT_NEAR(std::abs(glm::dot(data.ObjectData.Rotation, turned)), 1.0f, 1e-6f);
  EXPECT_TRUE(data.SaveOnlyPos);
  EXPECT_EQ(data.UniqueID, "loot-17");

  // The second item starts at another place and without the turn, so a matching pose can only come
  // from SetData.
  Item* other = t.MakeItem("cannedFood", ItemType::Food, 20, Vec3(0, 9, 0));
  other->SetData(data);
  EXPECT_EQ(other->GetTransform()->Position(), Vec3(1, 2, 3));
  // Reading the record back compares the rotation too, which the position check above leaves out.
  EXPECT_EQ(other->GetData().ObjectData, data.ObjectData);
}

}  // namespace
}  // namespace ItemTests
