// The real content: nothing that moves starts inside a collider, and the road's
// furniture meets at every segment edge.
//
// A motorcycle at a segment's spawn point, a loose body of a segment, the loot
// its spawners make, and the cars, player and loose bodies of a scene (with
// every segment template the scene can stream around them, loot included) must
// start clear of every other solid collider, static or dynamic; only resting
// contact with the ground is allowed.
// Every wire of a segment ends on a pole, and every segment template has the
// same poles and wires on both edges, so any two of them side by side meet.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/content/AssetDatabase.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshFilter.h"
#include "game/world/CollectionSpawner.h"
#include "game/world/Segment.h"
#include "game/world/SegmentSpawner.h"
#include "tests/e2e/GameRun.h"
#include "tests/e2e/Placement.h"

namespace E2E {
namespace {

// The topmost bodies under root: each car, loose object or player once.
std::vector<GameObject*> BodiesUnder(GameObject* root) {
  std::vector<GameObject*> out;
  for (Rigidbody* body : root->GetComponentsInChildren<Rigidbody>()) {
    GameObject* o = body->GetGameObject();
    const GameObject* parent = o->ParentObject();
    if (parent && parent->GetComponentInParent<Rigidbody>()) continue;  // part of a larger body
    out.push_back(o);
  }
  return out;
}

std::vector<std::string> SegmentTemplateFiles() {
  std::vector<std::string> files;
  const std::filesystem::path folder = std::filesystem::path(AssetDatabase::Get().Root()) / "templates/segments";
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().extension() == ".json") files.push_back("templates/segments/" + entry.path().filename().string());
  std::sort(files.begin(), files.end());
  return files;
}

// The segment spawner's entry in the game scene's file, or an empty object.
nlohmann::json SpawnerOfTheGameScene() {
  if (const nlohmann::json* scene = AssetDatabase::Get().LoadJson("scenes/game.json"))
    for (const auto& object : scene->value("objects", nlohmann::json::array()))
      for (const auto& component : object.value("components", nlohmann::json::array()))
        if (component.value("type", "") == "SegmentSpawner") return component;
  return nlohmann::json::object();
}

GameObject* Place(const GameObject* original, Vec3 position, Quat rotation) {
  GameObject* copy = Instantiate(original, position, rotation);
  copy->SetActive(true);
  return copy;
}

// Runs every loot spawner under root at once; returns the copies made.
std::vector<GameObject*> GenerateLoot(GameObject* root) {
  std::vector<GameObject*> loot;
  for (CollectionSpawner* spawner : root->GetComponentsInChildren<CollectionSpawner>()) {
    spawner->Generate();
    for (const Ref<GameObject>& o : spawner->SpawnedObjects())
      if (o) loot.push_back(o.Get());
  }
  return loot;
}

// The check itself, on shapes built here: it must see a body sunk into the
// ground or into another body, and pass one that rests on the ground.
TEST(ContentPlacement, TheCheckSeesABodyInsideAnotherButPassesRestingContact) {
  GameRun game;
  GameObject* ground = GameObject::Create("Ground");
  ground->GetTransform()->SetPosition(Vec3(0, -0.5f, 0));
  ground->AddComponent<BoxCollider>()->SetSize(Vec3(100, 1, 100));
  auto body = [](const char* name, Vec3 at) {
    GameObject* o = GameObject::Create(name);
    o->GetTransform()->SetPosition(at);
    o->AddComponent<Rigidbody>();
    return o;
  };
  auto capsule = [&](const char* name, Vec3 at) {
    GameObject* o = body(name, at);
    o->AddComponent<CapsuleCollider>()->SetRadius(0.4f);
    return o;
  };
  GameObject* resting = capsule("Resting", Vec3(0, 1, 0));  // 2 m tall, feet on the ground
  GameObject* sunk = capsule("Sunk", Vec3(3, 0.85f, 0));
  GameObject* crate = body("Crate", Vec3(6, 0.5f, 0));
  crate->AddComponent<BoxCollider>();
  GameObject* lid = GameObject::Create("Lid");  // its own second collider, overlapping the first
  lid->GetTransform()->SetParent(crate->GetTransform(), false);
  lid->GetTransform()->SetLocalPosition(Vec3(0, 0.3f, 0));
  lid->AddComponent<BoxCollider>();
  GameObject* wedged = body("Wedged", Vec3(6.8f, 0.5f, 0));  // 20 cm into the crate
  wedged->AddComponent<BoxCollider>();

  EXPECT_TRUE(StartsInside(resting).empty()) << Join(StartsInside(resting));
  EXPECT_EQ(StartsInside(sunk), std::vector<std::string>{"Sunk inside Ground"});
  const std::vector<std::string> wedgedIn = StartsInside(wedged);
  EXPECT_EQ(std::set<std::string>(wedgedIn.begin(), wedgedIn.end()),
            (std::set<std::string>{"Wedged inside Crate", "Wedged inside Crate/Lid"}));
  EXPECT_EQ(StartsInside(crate).size(), 2u)
      << "the wedged body, seen from the crate and from its lid; never the lid itself";
  EXPECT_EQ(BodiesUnder(crate), std::vector<GameObject*>{crate});
}

TEST(ContentPlacement, NoMotorcycleOrLooseBodyOfASegmentStartsInsideACollider) {
  GameRun game;
  ASSERT_TRUE(game.started);
  // The motorcycle the game scene streams, read from its file: the segments are
  // checked on their own, in an empty scene.
  const GameObject* bike = AssetDatabase::Get().LoadTemplate(SpawnerOfTheGameScene().value("bikeTemplate", ""));
  ASSERT_NE(bike, nullptr);

  const std::vector<std::string> files = SegmentTemplateFiles();
  ASSERT_GE(files.size(), 6u);
  int bikeSpawnPoints = 0;
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    GameObject* original = AssetDatabase::Get().LoadTemplate(file);
    ASSERT_NE(original, nullptr);
    GameObject* segment = Place(original, Vec3(0), original->GetTransform()->Rotation());
    std::vector<std::string> problems;
    for (GameObject* body : BodiesUnder(segment))
      for (const std::string& p : StartsInside(body)) problems.push_back(p);
    if (Transform* point = segment->GetComponent<Segment>()->BikeSpawnPoint()) {
      ++bikeSpawnPoints;
      GameObject* motorcycle = Place(bike, point->Position(), point->Rotation());
      for (const std::string& p : StartsInside(motorcycle)) problems.push_back("motorcycle: " + p);
      // And it stays where it was put: parked on its wheels, not thrown off.
      game.Frames(90);
      const Rigidbody* body = motorcycle->GetComponent<Rigidbody>();
      ASSERT_NE(body, nullptr);
      EXPECT_LT(glm::distance(body->Position(), point->Position()), 0.6f);
      EXPECT_LT(glm::length(body->Velocity()), 0.2f);
      EXPECT_GT(glm::dot(motorcycle->GetTransform()->Up(), Vec3(0, 1, 0)), 0.95f);
      DestroyImmediate(motorcycle);
    }
    EXPECT_TRUE(problems.empty()) << Join(problems);
    DestroyImmediate(segment);
  }
  EXPECT_GE(bikeSpawnPoints, 1) << "the check saw no spawn point at all";
  EXPECT_EQ(game.ProblemCount(), 0) << game.Problems();
}

TEST(ContentPlacement, NoCarPlayerOrLooseBodyOfASceneStartsInsideACollider) {
  GameRun game;
  ASSERT_TRUE(game.started);
  for (int index : {0, 1}) {
    SCOPED_TRACE(index);
    ASSERT_TRUE(game.runtime.Scenes().HasScene(index));
    // Loaded outside a frame: built and awake, not yet stepped or streamed.
    game.runtime.Scenes().LoadScene(index);
    Scene* scene = game.runtime.Scenes().ActiveScene();
    std::vector<GameObject*> bodies;
    for (GameObject* root : scene->RootObjects())
      for (GameObject* body : BodiesUnder(root)) bodies.push_back(body);

    // Every template the scene streams, in the cells around the origin where its bodies stand.
    std::vector<const GameObject*> templates{nullptr};  // first the scene alone
    if (SegmentSpawner* spawner = SegmentSpawner::Instance()) {
      for (auto& t : spawner->_segments)
        if (t) templates.push_back(t->GetGameObject());
      for (auto& g : spawner->_segmentGroups)
        for (auto& t : g.Segments)
          if (t) templates.push_back(t->GetGameObject());
    }
    const float size = SegmentSpawner::Instance() ? static_cast<float>(SegmentSpawner::Instance()->SegmentSize()) : 50;
    for (const GameObject* original : templates) {
      const std::string label = original ? AssetDatabase::Get().AssetPathOf(original) : "no segment";
      SCOPED_TRACE(label);
      std::vector<GameObject*> placed;
      if (original)
        for (int x = -1; x <= 1; ++x)
          placed.push_back(
              Place(original, Vec3(size * static_cast<float>(x), 0, 0), original->GetTransform()->Rotation()));
      for (GameObject* segment : placed) GenerateLoot(segment);  // the scene's bodies must be clear of it too
      std::vector<std::string> problems;
      for (GameObject* body : bodies)
        for (const std::string& p : StartsInside(body)) problems.push_back(p);
      EXPECT_TRUE(problems.empty()) << Join(problems);
      for (GameObject* o : placed) DestroyImmediate(o);
    }
    if (index == 1) {
      EXPECT_GE(bodies.size(), 2u) << "the player and the starting car";
    }
  }
  EXPECT_EQ(game.ProblemCount(), 0) << game.Problems();
}

// Every spawner of every segment template, over a few fixed seeds: each copy
// starts clear of the segment's colliders, of the motorcycle at its spawn point
// and of the other copies.
TEST(ContentPlacement, NoLootOfASegmentStartsInsideACollider) {
  GameRun game;
  ASSERT_TRUE(game.started);
  const GameObject* bike = AssetDatabase::Get().LoadTemplate(SpawnerOfTheGameScene().value("bikeTemplate", ""));
  ASSERT_NE(bike, nullptr);
  for (const std::string& file : SegmentTemplateFiles()) {
    SCOPED_TRACE(file);
    GameObject* original = AssetDatabase::Get().LoadTemplate(file);
    ASSERT_NE(original, nullptr);
    size_t made = 0;
    std::vector<std::string> problems;
    for (uint64_t seed = 1; seed <= 12; ++seed) {
      Random::InitState(seed);
      GameObject* segment = Place(original, Vec3(0), original->GetTransform()->Rotation());
      GameObject* motorcycle = nullptr;
      if (Transform* point = segment->GetComponent<Segment>()->BikeSpawnPoint())
        motorcycle = Place(bike, point->Position(), point->Rotation());
      const std::vector<GameObject*> loot = GenerateLoot(segment);
      made += loot.size();
      for (GameObject* o : loot)
        for (const std::string& p : StartsInside(o)) problems.push_back("seed " + std::to_string(seed) + ": " + p);
      if (motorcycle) DestroyImmediate(motorcycle);
      DestroyImmediate(segment);
    }
    EXPECT_GT(made, 0u) << "the segment made no loot at all";
    EXPECT_TRUE(problems.empty()) << Join(problems);
  }
  EXPECT_EQ(game.ProblemCount(), 0) << game.Problems();
}

// The world box around every mesh of o's hierarchy.
Bounds MeshBoundsOf(GameObject* o) {
  Vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
  for (MeshFilter* filter : o->GetComponentsInChildren<MeshFilter>(true)) {
    const std::shared_ptr<Mesh>& mesh = filter->GetMesh();
    if (!mesh) continue;
    const Bounds local = mesh->GetBounds();
    for (int corner = 0; corner < 8; ++corner) {
      const Vec3 sign((corner & 1) ? 1 : -1, (corner & 2) ? 1 : -1, (corner & 4) ? 1 : -1);
      const Vec3 p = filter->GetTransform()->TransformPoint(local.center + sign * local.extents);
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
  }
  return Bounds::MinMax(lo, hi);
}

bool Contains(const Bounds& b, const Vec3& p, float margin) {
  return glm::all(glm::lessThanEqual(glm::abs(p - b.center), b.extents + margin));
}

void Collect(GameObject* o, const std::string& name, std::vector<GameObject*>& out) {
  if (o->Name() == name) out.push_back(o);
  for (Transform* child : o->GetTransform()->Children()) Collect(child->GetGameObject(), name, out);
}

// Power lines: every wire ends on a pole, and every segment template has the
// same poles, with the same wires ending on them, on both of its edges, so that
// any two templates side by side continue each other's line.
TEST(ContentPlacement, EverySegmentsPowerLineMeetsItsNeighboursAtBothEdges) {
  GameRun game;
  const float half = SpawnerOfTheGameScene().value("_segmentSize", 0) * 0.5f;
  ASSERT_GT(half, 0);
  constexpr float kOnPole = 0.05f;  // how near a wire's end must be to a pole (m)

  // Per edge: the lateral offset (cm) of each edge pole and how many wire ends it holds.
  using Edge = std::map<int, int>;
  std::optional<Edge> reference;
  for (const std::string& file : SegmentTemplateFiles()) {
    SCOPED_TRACE(file);
    GameObject* original = AssetDatabase::Get().LoadTemplate(file);
    ASSERT_NE(original, nullptr);
    GameObject* segment = Place(original, Vec3(0), original->GetTransform()->Rotation());
    const Transform* root = segment->GetTransform();
    std::vector<GameObject*> poles, wires;
    Collect(segment, "Pole", poles);
    Collect(segment, "Wire", wires);

    Edge left, right;
    std::vector<Bounds> poleBounds;
    for (GameObject* pole : poles) {
      poleBounds.push_back(MeshBoundsOf(pole));
      const Vec3 at = root->InverseTransformPoint(pole->GetTransform()->Position());
      const int lateral = static_cast<int>(std::lround(at.z * 100));
      if (std::abs(at.x + half) < 0.01f) left[lateral] += 0;
      if (std::abs(at.x - half) < 0.01f) right[lateral] += 0;
    }
    for (GameObject* wire : wires) {
      const Bounds b = MeshBoundsOf(wire);
      const int axis = b.extents.x >= b.extents.z ? 0 : 2;  // wires run level, along their length
      for (float side : {-1.0f, 1.0f}) {
        Vec3 end = b.center;
        end[axis] += side * b.extents[axis];
        bool held = false;
        for (size_t i = 0; i < poles.size() && !held; ++i) {
          if (!Contains(poleBounds[i], end, kOnPole)) continue;
          held = true;
          const Vec3 at = root->InverseTransformPoint(poles[i]->GetTransform()->Position());
          const int lateral = static_cast<int>(std::lround(at.z * 100));
          if (std::abs(at.x + half) < 0.01f) ++left[lateral];
          if (std::abs(at.x - half) < 0.01f) ++right[lateral];
        }
        EXPECT_TRUE(held) << PathOf(wire) << " ends in mid-air at (" << end.x << ", " << end.y << ", " << end.z << ")";
      }
    }
    EXPECT_FALSE(left.empty()) << "no pole on the left edge (x = " << -half << ")";
    EXPECT_EQ(left, right) << "the two edges differ";
    if (!reference) reference = left;
    EXPECT_EQ(left, *reference) << "differs from " << SegmentTemplateFiles().front();
    DestroyImmediate(segment);
  }
  EXPECT_EQ(game.ProblemCount(), 0) << game.Problems();
}

}  // namespace
}  // namespace E2E
