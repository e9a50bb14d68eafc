// The rotators where the player meets them: the gas station's fans and sign,
// the wind turbines out in the fields.

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/content/AssetDatabase.h"
#include "engine/core/Engine.h"
#include "game/ambient/AirConFanRotate.h"
#include "game/ambient/CRotationUtility.h"
#include "game/ambient/WindTurbineRotate.h"
#include "game/boot/GameBoot.h"
#include "tests/support/Recorder.h"

namespace AmbientTests {
namespace {

using namespace Engine;
using namespace Rustwind;

struct ContentWorld {
  TestSupport::World w;
  ContentWorld() { GameBoot::RegisterComponents(); }
  static GameObject* Template(const char* path) {
    GameObject* t = AssetDatabase::Get().LoadTemplate(path);
    EXPECT_NE(t, nullptr) << path;
    return t;
  }
};

TEST(AmbientContent, TheGasStationsFansFaceTheRoadAndItsSignTurnsAtARateOfItsOwn) {
  ContentWorld world;
  GameObject* station = ContentWorld::Template("templates/segments/gas_station.json");
  ASSERT_NE(station, nullptr);
  const auto fans = station->GetComponentsInChildren<AirConFanRotate>(true);
  ASSERT_EQ(fans.size(), 2u);
  for (AirConFanRotate* fan : fans) {
    EXPECT_GT(fan->speed, 0);
    // The shop's front wall faces the road (along x at z = 0): the fan turns
    // about the wall's normal, on the road side of its housing.
    EXPECT_GT(std::abs(fan->GetTransform()->Forward().z), 0.99f);
    const Vec3 unit = fan->GetTransform()->Parent()->Position();
    EXPECT_LT(fan->GetTransform()->Position().z, unit.z);
  }

  const auto signs = station->GetComponentsInChildren<CRotationUtility>(true);
  ASSERT_EQ(signs.size(), 1u);
  const float rate = signs[0]->RotationSpeed.y;
  ASSERT_GT(rate, 0);
  // Each copy of the board scales its rate once by a factor from its range (0.8
  // to 1.2), drawn apart from the game's own random numbers.
  Random::InitState(99);
  const float gameDraw = Random::Value();
  Random::InitState(99);
  std::vector<float> factors;
  for (int i = 0; i < 20; ++i) {
    GameObject* copy = Instantiate(signs[0]->GetGameObject(), Vec3(0), Quat(1, 0, 0, 0));
    const Vec3 speed = copy->GetComponent<CRotationUtility>()->RotationSpeed;
    EXPECT_EQ(speed.x, 0);
    EXPECT_EQ(speed.z, 0);
    factors.push_back(speed.y / rate);
  }
  EXPECT_EQ(Random::Value(), gameDraw) << "the game's sequence is left as it was";
  EXPECT_GE(*std::min_element(factors.begin(), factors.end()), 0.8f);
  EXPECT_LE(*std::max_element(factors.begin(), factors.end()), 1.2f);
  EXPECT_GT(*std::max_element(factors.begin(), factors.end()) - *std::min_element(factors.begin(), factors.end()), 0.1f)
      << "copies differ";
}

TEST(AmbientContent, RoadsideWindTurbinesTurnTheirBladesAboutALevelAxis) {
  ContentWorld world;
  int turbines = 0;
  for (const char* path : {"templates/segments/road_poles.json"}) {
    GameObject* segment = ContentWorld::Template(path);
    ASSERT_NE(segment, nullptr);
    for (WindTurbineRotate* rotor : segment->GetComponentsInChildren<WindTurbineRotate>(true)) {
      ++turbines;
      EXPECT_GT(rotor->speed, 0) << path;
      EXPECT_LT(std::abs(rotor->GetTransform()->Right().y), 0.01f) << path << ": the hub's axis is level";
      EXPECT_GT(rotor->GetTransform()->Position().y, 15) << path << ": up on its tower";
    }
  }
  EXPECT_EQ(turbines, 1);
}

}  // namespace
}  // namespace AmbientTests
