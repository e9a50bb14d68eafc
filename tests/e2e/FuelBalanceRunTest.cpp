// The fuel a player finds along the streamed road, against what driving it
// burns: from the start to 10 km east at 100 km/h, a player who takes the
// canisters at the gas stations (and those by the road, or not) never runs
// dry between two stations, while what he starts with would not carry him
// 3 km. The run prints the figures.

#include <cstdio>
#include <map>
#include <set>

#include "game/input/PlayerInput.h"
#include "game/items/FuelContainer.h"
#include "game/player/FPSController.h"
#include "game/world/CollectionSpawner.h"
#include "game/world/Segment.h"
#include "game/world/SegmentSpawner.h"
#include "tests/e2e/GameRun.h"

namespace E2E {
namespace {

struct Found {
  std::string segment;
  int canisters = 0;
  float fuel = 0;
};

TEST(FuelBalanceRun, FuelAlongTheRoadCarriesAPlayerFromStationToStation) {
  GameRun game;
  game.Load(1);
  SegmentSpawner* road = SegmentSpawner::Instance();
  CarControllerV2* car = GameRun::StarterCar();
  ASSERT_TRUE(road && car);
  const float moveRate = FloatField(car->Conditions(), "_moveFuelReduce");
  const float startFuel = car->Conditions()->Fuel;
  float nearStart = 0;  // the canisters lying beside the starting car
  for (FuelContainer* c : FindObjectsOfType<FuelContainer>())
    if (glm::distance(c->GetTransform()->Position(), car->GetTransform()->Position()) < 20) nearStart += c->Fuel;

  // Walk the player east in 10 m steps: each cell streams in and its loot comes down.
  FPSController* player = PlayerInput::Instance() ? PlayerInput::Instance()->Player() : nullptr;
  ASSERT_NE(player, nullptr);
  player->Body()->SetIsKinematic(true);
  const int size = road->SegmentSize();
  constexpr int kCells = 200;  // 10 km
  std::map<int, Found> cells;
  std::set<const FuelContainer*> seen;
  for (float x = 0; x <= static_cast<float>((kCells + 3) * size); x += 10) {
    player->GetTransform()->SetPosition(Vec3(x, 1.2f, -15));
    game.Frames(3);
    for (const Ref<Segment>& s : road->Segments()) {
      Found& f = cells[s->GridPos.x];
      f.segment = s->ID;
      for (CollectionSpawner* spawner : s->GetGameObject()->GetComponentsInChildren<CollectionSpawner>())
        for (const Ref<GameObject>& o : spawner->SpawnedObjects())
          if (FuelContainer* c = o ? o->GetComponent<FuelContainer>() : nullptr; c && seen.insert(c).second) {
            ++f.canisters;
            f.fuel += c->Fuel;
          }
    }
  }

  // Drive it at 100 km/h, taking every canister of a cell on reaching it.
  const float perCell = static_cast<float>(size) / (100.0f / 3.6f) * moveRate;
  float tank = std::min(startFuel + nearStart, CarConditionsV2::kMaxFuel);
  float lowest = tank, stationFuel = 0, roadFuel = 0;
  float stationsOnly = tank, lowestStationsOnly = tank;  // one who stops only at the gas stations
  int stations = 0, canisters = 0;
  std::string dryAt;
  for (int x = 0; x < kCells; ++x) {
    const Found& f = cells[x];
    ASSERT_FALSE(f.segment.empty()) << "cell " << x << " never streamed in";
    tank = std::min(tank + f.fuel, CarConditionsV2::kMaxFuel);
    canisters += f.canisters;
    if (f.segment == "gas_station") {
      ++stations;
      stationFuel += f.fuel;
      stationsOnly = std::min(stationsOnly + f.fuel, CarConditionsV2::kMaxFuel);
    } else {
      roadFuel += f.fuel;
    }
    tank -= perCell;
    lowest = std::min(lowest, tank);
    stationsOnly -= perCell;
    lowestStationsOnly = std::min(lowestStationsOnly, stationsOnly);
    if (tank <= 0.1f && dryAt.empty()) dryAt = std::to_string(x * size) + " m";
  }
  const float km = static_cast<float>(kCells * size) / 1000.0f;
  const float tankKm = CarConditionsV2::kMaxFuel / moveRate * (100.0f / 3.6f) / 1000.0f;
  std::printf("fuel balance: full tank %.1f km at 100 km/h; %.2f canisters/km (%.1f L/km at stations, %.1f L/km by "
              "the road); burn %.1f L/km; lowest tank %.1f L (%.1f L taking station fuel only); %d stations\n",
              tankKm, canisters / km, stationFuel / km, roadFuel / km, perCell * 1000.0f / size, lowest,
              lowestStationsOnly, stations);
  EXPECT_TRUE(dryAt.empty()) << "ran dry at " << dryAt;
  EXPECT_GT(lowestStationsOnly, 0.1f) << "stopping only at the gas stations runs dry";
  EXPECT_GE(stations, 9);
  // Fuel is what keeps him going: the start's fuel alone would not reach 3 km.
  EXPECT_LT((startFuel + nearStart) / perCell * static_cast<float>(size), 3000.0f);
  EXPECT_EQ(game.ProblemCount(), 0) << game.Problems();
}

}  // namespace
}  // namespace E2E
