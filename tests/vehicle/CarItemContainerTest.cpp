// The cargo area on a car built in code: a bed trigger behind the cabin of a
// simulated car on flat ground, and items dropped, thrown and carried into it.

#include "engine/physics/Physics.h"
#include "game/items/Item.h"
#include "game/vehicle/CarItemContainer.h"
#include "tests/vehicle/VehicleFixture.h"

namespace VehicleTests {
namespace {

constexpr float kDt = 0.02f;

// Takes an item into the hand from its own Update, as the interaction manager does.
class HandInUpdate : public Component {
  RW_COMPONENT(HandInUpdate)
 public:
  static constexpr int kExecutionOrder = 0;
  Item* item = nullptr;
  static void Reflect(FieldList<HandInUpdate>&) {}

 protected:
  void Update() override;
};

class CarItemContainerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Time::SetFixedDeltaTime(kDt);
    MakeRegistry();
    MakeGround();
    car = MakeCar({.conditions = kAllWheels, .physics = true});
    car.root->SetActive(false);
    GameObject* bed = w.Make("Cargo", car.root);
    // A thin box on the deck (the body's top, 0.25 above the car's origin):
    // what lies on the deck overlaps it, what falls in is taken as it lands.
    bed->GetTransform()->SetLocalPosition(Vec3(0, 0.25f, -1.6f));
    bed->AddComponent<BoxCollider>()->SetSize(Vec3(1.6f, 0.1f, 0.7f));
    cargo = bed->AddComponent<CarItemContainer>();
    car.root->SetActive(true);
    w.Frames(50);  // settles on its springs
  }

  Item* MakeItem(const Vec3& at, const std::string& name = "tin") {
    GameObject* go = w.Make(name);
    go->SetActive(false);
    go->GetTransform()->SetPosition(at);
    go->AddComponent<Rigidbody>()->SetMass(1);
    go->AddComponent<BoxCollider>()->SetSize(Vec3(0.2f));
    Item* item = go->AddComponent<Item>();
    item->Type = ItemType::Food;
    go->SetActive(true);
    return item;
  }
  // What the item handler does when the player takes an item, and lets it go.
  static void Take(Item* item) {
    item->OnEquip();
    item->GetBody()->SetIsKinematic(true);
  }
  static void LetGo(Item* item) {
    item->GetBody()->SetIsKinematic(false);
    item->OnDEEquip();
  }
  Vec3 BedPoint(float up) const { return car.root->GetTransform()->TransformPoint(Vec3(0.3f, 0.25f + up, -1.6f)); }
  Vec3 LocalInCar(const Item* item) const {
    return car.root->GetTransform()->InverseTransformPoint(item->GetTransform()->Position());
  }

  TestSupport::World w;
  Car car;
  CarItemContainer* cargo = nullptr;
};

void HandInUpdate::Update() {
  if (!item) return;
  item->OnEquip();
  item->GetBody()->SetIsKinematic(true);
  item = nullptr;  // once
}

TEST_F(CarItemContainerTest, KnowsEveryColliderOfItsCarButItsOwnTrigger) {
  // The body box only: the wheels are not colliders and the fixture has no others.
  EXPECT_EQ(cargo->MachineColliderCount(), 1u);
  EXPECT_TRUE(cargo->GetGameObject()->GetComponent<BoxCollider>()->IsTrigger());

  GameObject* loose = w.Make("Loose bed");
  loose->AddComponent<BoxCollider>()->SetSize(Vec3(1));
  EXPECT_EQ(loose->AddComponent<CarItemContainer>()->MachineColliderCount(), 0u) << "not inside a car";
}

TEST_F(CarItemContainerTest, AnItemThrownIntoTheBedAtSpeedStaysWhereItLanded) {
  car.body->SetVelocity(car.root->GetTransform()->Forward() * 20.0f);  // 72 km/h
  w.Frames(5);
  // Thrown from beside the car, moving with it and falling into the bed.
  Item* item = MakeItem(BedPoint(1.2f) + car.root->GetTransform()->Right() * 0.6f);
  item->GetBody()->SetVelocity(car.body->Velocity() + Vec3(0, -2, 0) - car.root->GetTransform()->Right() * 1.0f);
  for (int i = 0; i < 100 && !cargo->Contains(item); ++i) w.Frames(1);
  ASSERT_TRUE(cargo->Contains(item)) << "never landed in the bed";
  EXPECT_TRUE(item->GetBody()->IsKinematic());
  EXPECT_EQ(item->GetTransform()->Parent(), cargo->GetTransform());
  EXPECT_TRUE(Physics::GetIgnoreCollision(item->GetGameObject()->GetComponent<BoxCollider>(),
                                          car.root->GetComponent<BoxCollider>()));

  const Vec3 landed = LocalInCar(item);
  // Resting on the deck its centre is at 0.35; falling at 5 m/s it may sink a
  // step's worth into it before the contact is reported.
  EXPECT_NEAR(landed.y, 0.35f, 0.1f) << "taken as it lands on the deck, not in the air";
  const Vec3 start = car.root->GetTransform()->Position();
  // Braking hard and swerving: the item must not slide or fall out.
  car.body->SetAngularVelocity(Vec3(0, 1.0f, 0));
  for (int i = 0; i < 100; ++i) {
    car.body->SetVelocity(car.body->Velocity() * 0.99f);
    w.Frames(1);
    ASSERT_LT(glm::distance(LocalInCar(item), landed), 0.01f) << "frame " << i;
  }
  EXPECT_GT(glm::distance(car.root->GetTransform()->Position(), start), 10.0f) << "the car really drove";
  EXPECT_TRUE(cargo->Contains(item));
}

TEST_F(CarItemContainerTest, AnItemCarriedInHandThroughTheBedIsNotCaptured) {
  Item* item = MakeItem(BedPoint(2.0f) + Vec3(-3, 0, 0));
  w.Frames(1);
  Take(item);
  for (int i = 0; i <= 30; ++i) {  // across the bed at deck height, in the hand
    item->GetBody()->MovePosition(BedPoint(0.1f) + Vec3(-1.5f + 0.1f * i, 0, 0));
    w.Frames(1);
    EXPECT_FALSE(cargo->Contains(item)) << i;
  }
  EXPECT_EQ(item->GetTransform()->Parent(), nullptr);
  EXPECT_FALSE(Physics::GetIgnoreCollision(item->GetGameObject()->GetComponent<BoxCollider>(),
                                           car.root->GetComponent<BoxCollider>()))
      << "the car is still solid to it";

  // Held over the bed and let go there: it was inside all along, and is taken
  // in once it is out of the hand.
  for (int i = 0; i < 10; ++i) {
    item->GetBody()->MovePosition(BedPoint(0.15f));
    w.Frames(1);
  }
  EXPECT_FALSE(cargo->Contains(item));
  LetGo(item);
  w.Frames(30);
  EXPECT_TRUE(cargo->Contains(item));
  EXPECT_NEAR(LocalInCar(item).y, 0.35f, 0.06f) << "on the deck";
}

TEST_F(CarItemContainerTest, TakingACapturedItemReleasesItAtOnceAndItNoLongerMeetsThatCar) {
  Item* item = MakeItem(BedPoint(0.6f));
  for (int i = 0; i < 60 && !cargo->Contains(item); ++i) w.Frames(1);
  ASSERT_TRUE(cargo->Contains(item));

  // Taken by a component made after the bed, with the interaction manager's order.
  auto* hand = w.Make("Hand")->AddComponent<HandInUpdate>();
  w.Frames(1);
  hand->item = item;
  w.Frames(1);
  EXPECT_TRUE(item->IsEquipped());
  EXPECT_FALSE(cargo->Contains(item)) << "released in the frame it was taken";
  EXPECT_EQ(item->GetTransform()->Parent(), nullptr);
  const Vec3 local = LocalInCar(item);
  EXPECT_NEAR(local.z, -1.6f, 0.2f) << "released where it lay, not moved";

  // Let go above the car's bonnet, outside the bed: it falls through the car it
  // came from down to the ground, as a loose body again.
  item->GetBody()->SetPosition(car.root->GetTransform()->TransformPoint(Vec3(0, 1.0f, 1.2f)));
  LetGo(item);
  w.Frames(100);
  EXPECT_FALSE(item->GetBody()->IsKinematic());
  EXPECT_FALSE(cargo->Contains(item)) << "it never went through the bed";
  EXPECT_NEAR(item->GetTransform()->Position().y, 0.1f, 0.05f) << "resting on the ground under the car";

  // Another car's body still stops it.
  Car other = MakeCar({.conditions = kAllWheels, .physics = true, .position = Vec3(10, 0.95f, 0)});
  w.Frames(50);
  item->GetBody()->SetPosition(other.root->GetTransform()->TransformPoint(Vec3(0, 1.0f, 1.2f)));
  item->GetBody()->SetVelocity(Vec3(0));
  w.Frames(100);
  EXPECT_GT(item->GetTransform()->Position().y, other.root->GetTransform()->Position().y) << "lies on the other car";
}

TEST_F(CarItemContainerTest, AnItemUsedUpInTheBedIsForgotten) {
  Item* a = MakeItem(BedPoint(0.5f), "a");
  Item* b = MakeItem(BedPoint(0.5f) + Vec3(-0.5f, 0, 0), "b");
  w.Frames(60);
  ASSERT_EQ(cargo->Items().size(), 2u);
  Destroy(a->GetGameObject());
  w.Frames(2);
  EXPECT_EQ(cargo->Items(), std::vector<Item*>{b});
}

}  // namespace
}  // namespace VehicleTests
