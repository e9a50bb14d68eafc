// Cars left behind on the real game scene: frozen beyond 25 m, parked as a
// record beyond 200 m (their objects gone) when the record can make them again,
// and made again where they were when the player comes back or someone asks
// for them by id.
#include <gtest/gtest.h>

#include "engine/physics/Rigidbody.h"
#include "game/player/FPSController.h"
#include "game/vehicle/CarConditionsV2.h"
#include "tests/e2e/GameRun.h"

namespace E2E {
namespace {

constexpr const char* kBike = "bike_10_0";  // the gas station at cell 10 has a motorcycle

struct FarCarsRig : GameRun {
  FPSController* player = nullptr;
  FarCarsRig() {
    Load(1);
    Frames(120);  // the road streams in and the car settles
    player = FPSController::Instance();
  }
  // Along the road, in his own lane or in the given one.
  void MovePlayerTo(float x, int frames = 10, float z = 1e9f) {
    if (z == 1e9f) z = player->GetTransform()->Position().z;
    player->GetTransform()->SetPosition(Vec3(x, 1.2f, z));
    Frames(frames);  // the row around him streams in
  }
  static CarControllerV2* Live(const std::string& id) {
    for (CarControllerV2* c : CarManager::Instance()->Controllers())
      if (c->UniqueId() == id) return c;
    return nullptr;
  }
  static int Copies(const std::string& id) {
    int n = 0;
    for (Scene* scene : Runtime::Get().Scenes().LoadedScenes())
      for (GameObject* go : scene->RootObjects())
        if (CarControllerV2* c = go->GetComponent<CarControllerV2>(); c && c->UniqueId() == id) ++n;
    return n + static_cast<int>(CarManager::Instance()->ParkedCars().count(id));
  }
};

TEST(FarCars, AMotorcycleLeftBehindIsParkedAsARecordAndComesBackWhereItWas) {
  FarCarsRig rig;
  rig.MovePlayerTo(520, 30);  // the gas station streams in with its motorcycle
  CarControllerV2* bike = rig.Live(kBike);
  ASSERT_NE(bike, nullptr);
  bike->Conditions()->Fuel = 3.5f;
  rig.MovePlayerTo(bike->GetTransform()->Position().x + 3, 100, bike->GetTransform()->Position().z);  // beside it
  ASSERT_FALSE(bike->Body()->IsKinematic());
  const Vec3 pose = bike->GetTransform()->Position();
  const Quat turn = bike->GetTransform()->Rotation();

  rig.MovePlayerTo(pose.x + 100);  // frozen, not parked
  ASSERT_EQ(rig.Live(kBike), bike);
  EXPECT_TRUE(bike->Body()->IsKinematic());
  EXPECT_EQ(CarManager::Instance()->ParkedCars().count(kBike), 0u);

  rig.MovePlayerTo(pose.x + 400);
  EXPECT_EQ(rig.Live(kBike), nullptr);
  ASSERT_EQ(CarManager::Instance()->ParkedCars().count(kBike), 1u);
  EXPECT_EQ(rig.Copies(kBike), 1) << "a parked car's objects are destroyed";
  const YG::CarSaveData& record = CarManager::Instance()->ParkedCars().at(kBike);
  EXPECT_EQ(record.PrefabId, "Motorcycle");
  EXPECT_FLOAT_EQ(record.Data.Fuel, 3.5f);

  // Back within 175 m: made again, frozen, where it stood.
  rig.MovePlayerTo(pose.x + 150);
  bike = rig.Live(kBike);
  ASSERT_NE(bike, nullptr);
  EXPECT_EQ(rig.Copies(kBike), 1);
  EXPECT_TRUE(bike->Body()->IsKinematic());
  EXPECT_LT(glm::distance(bike->GetTransform()->Position(), pose), 1e-3f);
  EXPECT_GT(std::abs(glm::dot(bike->GetTransform()->Rotation(), turn)), 0.9999f);
  EXPECT_FLOAT_EQ(bike->Conditions()->Fuel, 3.5f);

  // Beside it: live again, and it stays on its wheels where it was.
  rig.MovePlayerTo(pose.x + 3, 100, pose.z);
  EXPECT_FALSE(bike->Body()->IsKinematic());
  EXPECT_LT(glm::distance(bike->GetTransform()->Position(), pose), 0.05f);
  EXPECT_EQ(rig.Copies(kBike), 1);
  EXPECT_EQ(rig.ProblemCount(), 0) << rig.Problems();
}

TEST(FarCars, AnUntouchedMotorcycleKeepsNoRecordAndItsSegmentMakesItAgain) {
  FarCarsRig rig;
  rig.MovePlayerTo(520, 30);
  CarControllerV2* bike = rig.Live(kBike);
  ASSERT_NE(bike, nullptr);
  const Vec3 pose = bike->GetTransform()->Position();
  const float fuel = bike->Conditions()->Fuel;
  rig.MovePlayerTo(1200);
  EXPECT_EQ(rig.Copies(kBike), 0) << "neither a live car nor a record";
  rig.MovePlayerTo(520, 30);
  bike = rig.Live(kBike);
  ASSERT_NE(bike, nullptr);
  EXPECT_EQ(rig.Copies(kBike), 1);
  EXPECT_LT(glm::distance(bike->GetTransform()->Position(), pose), 0.05f);
  EXPECT_FLOAT_EQ(bike->Conditions()->Fuel, fuel);
}

TEST(FarCars, AskingForAParkedCarByIdMakesItAgainOnce) {
  FarCarsRig rig;
  rig.MovePlayerTo(520, 30);
  ASSERT_NE(rig.Live(kBike), nullptr);
  rig.Live(kBike)->Conditions()->Fuel = 2.0f;  // touched: it is kept as a record
  const Vec3 pose = rig.Live(kBike)->GetTransform()->Position();
  rig.MovePlayerTo(1200);
  ASSERT_EQ(CarManager::Instance()->ParkedCars().count(kBike), 1u);
  CarControllerV2* again = CarManager::Instance()->GetById(kBike);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->UniqueId(), kBike);
  EXPECT_EQ(CarManager::Instance()->GetById(kBike), again) << "the second ask finds the live car";
  EXPECT_LT(glm::distance(again->GetTransform()->Position(), pose), 1e-3f);
  rig.Frames(2);  // still far: parked again
  EXPECT_EQ(CarManager::Instance()->ParkedCars().count(kBike), 1u);
  EXPECT_EQ(rig.Copies(kBike), 1);
}

TEST(FarCars, ACarWhoseInstalledPartsAreNotItsTemplatesIsFrozenButKept) {
  FarCarsRig rig;
  CarControllerV2* car = rig.BuildStarterCar();  // its parts are installed, the template has none
  ASSERT_NE(car, nullptr);
  rig.MovePlayerTo(car->GetTransform()->Position().x + 600);
  EXPECT_EQ(GameRun::StarterCar(), car);
  EXPECT_TRUE(car->Body()->IsKinematic());
  EXPECT_EQ(CarManager::Instance()->ParkedCars().count("starter_car"), 0u);
}

}  // namespace
}  // namespace E2E
