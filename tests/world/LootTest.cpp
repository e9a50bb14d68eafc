// Loot: the draw table, weighted draws, caps, keeping copies apart, when a
// spawner generates, that its loot dies with it, the props index and the
// fixed-object spawner. Templates and collections are built in code.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include "engine/physics/BoxCollider.h"
#include "game/world/CollectionSpawner.h"
#include "game/world/ObjectSpawner.h"
#include "game/world/PropsManager.h"
#include "game/world/SegmentSpawner.h"
#include "tests/support/Recorder.h"

using namespace Engine;
using namespace Rustwind;

namespace {

// Checks loot generation, the props lookup and the fixed-object spawner by building templates in
// code and looking at the objects that come out. The fixture's helpers feed each other: item
// templates go into weighted, capped collections, the fixture keeps the collections alive, and a
// spawner is given pointers to them. A spawner is configured while its object is inactive, because
// activating it wakes the component, which builds the draw table from what it finds. Tests then
// either generate directly or step frames of 0.02 s to let the delayed generation run. The random
// seed and the hook that says whether a session is being continued are shared state, so the
// fixture seeds the one and a scope object resets the other.
struct Loot : TestSupport::World {
  LogCapture log;
  std::vector<std::unique_ptr<RCollection>> collections;

  // A fixed seed makes the draws repeat from run to run, which the statistical checks below rely
  // on to give a steady result.
  Loot() { Random::InitState(42); }

  // An object template with its loot mark.
  RObject* Item(const std::string& name, float probability = 1, int maxCount = 1000) {
    // Created in the template scene, so the object serves as a source for copies and is not itself
    // a piece of loot in the world.
    auto* go = GameObject::Create(name, runtime.Scenes().TemplateScene());
    auto* r = go->AddComponent<RObject>();
    r->Probability = probability;
    r->MaxCount = maxCount;
    return r;
  }
  // The pointer handed out stays valid while more collections are added: when the vector grows it
  // moves the owning pointers, not the collections they own.
  const RCollection* Collection(float probability, int maxObjects, std::vector<RObject*> objects) {
    auto c = std::make_unique<RCollection>();
    c->Probability = probability;
    c->MaxObjects = maxObjects;
    for (RObject* o : objects) c->RObjects.emplace_back(o);
    collections.push_back(std::move(c));
    return collections.back().get();
  }
  // A spawner with a box area of the given size, awake (not started) once made.
  CollectionSpawner* Spawner(std::vector<const RCollection*> from, int minObjects, int maxObjects,
                             Vec3 size = Vec3(20, 0, 20), bool withArea = true, Vec3 at = Vec3(0)) {
    auto* go = GameObject::Create("Loot");
    // Inactive before the component is added, so that it cannot wake with empty Collections.
    // SetActive(true) below is what wakes it, and the draw table is filled by the time this helper
    // returns.
    go->SetActive(false);
    go->GetTransform()->SetPosition(at);
    // Without the box the spawner has no area to place loot in, which is the missing-area case.
    if (withArea) go->AddComponent<BoxCollider>()->SetSize(size);
    auto* s = go->AddComponent<CollectionSpawner>();
    s->Collections = std::move(from);
    s->MinObjects = minObjects;
    s->MaxObjects = maxObjects;
    go->SetActive(true);
    return s;
  }
};

// How many live copies of each template a spawner made, by template name.
std::map<std::string, int> Made(const CollectionSpawner* s) {
  // Copies carry the template's name plus a mark, so "tin(Clone)" is counted under "tin". A name
  // without the mark is kept whole, since find then returns npos and substr takes everything.
  std::map<std::string, int> out;
  // A reference whose object has been destroyed tests false and is left out, so the result counts
  // survivors and not past draws.
  for (const Ref<GameObject>& o : s->SpawnedObjects())
    if (o) ++out[o->Name().substr(0, o->Name().find("(Clone)"))];
  return out;
}

// Works on a list saved earlier: a Ref gives null once its object is destroyed, so the same list
// can be counted again after a clear or a release.
int LiveCount(const std::vector<Ref<GameObject>>& objects) {
  return static_cast<int>(std::count_if(objects.begin(), objects.end(), [](auto& o) { return o.Get() != nullptr; }));
}

// Sets the save manager's answer for the lifetime of the scope.
struct ContinuingSession {
  // Read each time the hook is called, not when it is installed, so a test can change the answer
  // between a spawner's waking and the end of its delay.
  bool value = false;
  ContinuingSession() {
    // The lambda holds the address of this object, so the object must stay where it is for as long
    // as the hook is installed.
    CollectionSpawner::SessionContinuing = [this] { return value; };
  }
  // The hook is static and would outlive this object. Clearing it keeps later tests from calling
  // through a dangling pointer.
  ~ContinuingSession() { CollectionSpawner::SessionContinuing = nullptr; }
};

}  // namespace

TEST(Loot, DrawTableMultipliesWeightsTakesTheSmallerCapAndSkipsEmptyCollections) {
  Loot w;
  RObject* a = w.Item("a", 1, 5);
  RObject* b = w.Item("b", 3, 1);
  const RCollection* half = w.Collection(0.5f, 2, {a, b});
  const RCollection* empty = w.Collection(7, 9, {});
  // The null entry and the collection without objects add no rows, so three entries give a table
  // of two. The weights are 0.5 × 1 = 0.5 and 0.5 × 3 = 1.5, and the empty collection's 7 must not
  // reach the total of 2. The caps are min(5, 2) = 2 and min(1, 2) = 1.
  CollectionSpawner* s = w.Spawner({nullptr, half, empty}, 1, 1);
  ASSERT_EQ(s->spawnableObjects.size(), 2u);
  EXPECT_EQ(s->spawnableObjects[0].ObjectTemplate.Get(), a->GetGameObject());
  EXPECT_FLOAT_EQ(s->spawnableObjects[0].Probability, 0.5f);
  EXPECT_FLOAT_EQ(s->spawnableObjects[1].Probability, 1.5f);
  EXPECT_FLOAT_EQ(s->totalProbability, 2.0f);
  EXPECT_EQ(s->spawnableObjects[0].MaxCount, 2) << "the collection's cap is smaller";
  EXPECT_EQ(s->spawnableObjects[1].MaxCount, 1) << "the object's cap is smaller";
  EXPECT_FALSE(s->SpawnArea->Enabled()) << "the area is off except while generating";
}

TEST(Loot, AnEmptyTableOrAMissingAreaLogsTheErrorAndMakesNothing) {
  Loot w;
  const RCollection* c = w.Collection(1, 5, {w.Item("a")});
  // This one has an area but nothing to draw; the next has a table but no area. Both must stop
  // with the same message before making a copy.
  CollectionSpawner* noTable = w.Spawner({w.Collection(1, 5, {})}, 3, 3);
  CollectionSpawner* noArea = w.Spawner({c}, 3, 3, Vec3(1), false);
  for (CollectionSpawner* s : {noTable, noArea}) {
    // Emptied for each spawner, so the count of one below belongs to this call to Generate alone.
    w.log.Clear();
    s->Generate();
    EXPECT_EQ(w.log.Count(LogLevel::Error, "No spawnable objects or SpawnArea is not assigned."), 1);
    EXPECT_TRUE(s->SpawnedObjects().empty());
  }
}

// 1,000 spawners of ten draws each, with a fixed seed: the copies of each
// template follow the table's weights (chi-square at the 1 % level), and each
// lies in its box.
TEST(Loot, AThousandSpawnersDrawByWeight) {
  Loot w;
  const char* names[] = {"a", "b", "c", "d"};
  // Row weights are collection times object: 0.5 × 1 and 0.5 × 3 here, 2 × 0.25 and 2 × 1 in the
  // next. So "a" and "c" come out equal although their own probabilities differ.
  const RCollection* first = w.Collection(0.5f, 1000, {w.Item("a", 1), w.Item("b", 3)});
  const RCollection* second = w.Collection(2, 1000, {w.Item("c", 0.25f), w.Item("d", 1)});
  const double weights[] = {0.5, 1.5, 0.5, 2.0};  // total 4.5
  std::map<std::string, int> made;
  int total = 0;
  bool allInside = true;
  for (int i = 0; i < 1000; ++i) {
    const Vec3 at(static_cast<float>(i) * 30, 0, 0);
    // A box 2 m high makes the placement vary on all three axes. Its half sizes of 10, 1 and 10
    // are the limits checked below, with a millimetre of tolerance.
    CollectionSpawner* s = w.Spawner({first, second}, 10, 10, Vec3(20, 2, 20), true, at);
    s->Generate();
    for (auto& [name, n] : Made(s)) {
      made[name] += n;
      total += n;
    }
    for (const Ref<GameObject>& o : s->SpawnedObjects()) {
      const Vec3 d = glm::abs(o->GetTransform()->Position() - at);
      allInside = allInside && d.x <= 10.001f && d.y <= 1.001f && d.z <= 10.001f;
    }
    // Each spawner goes before the next one is made, so the scene does not fill up with a thousand
    // of them.
    DestroyImmediate(s->GetGameObject());
  }
  EXPECT_EQ(total, 10000) << "nothing is capped here, so every draw makes one copy";
  EXPECT_TRUE(allInside);
  double chi2 = 0;
  // With 10,000 copies, "a" is expected 10000 × 0.5 / 4.5 ≈ 1111 times. A count of 1150 would be
  // about 39 off and add roughly 1.36 to the sum. A template that was never made reads as 0 from
  // the map and so adds its full expected count.
  for (int k = 0; k < 4; ++k) {
    const double expected = total * weights[k] / 4.5;
    const double d = made[names[k]] - expected;
    chi2 += d * d / expected;
  }
  EXPECT_LT(chi2, 11.345) << "chi-square with 3 degrees of freedom, 1 % level; a " << made["a"] << " b " << made["b"]
                          << " c " << made["c"] << " d " << made["d"];
}

TEST(Loot, CapsHoldAcrossGenerationsAndAZeroCapIsNeverMade) {
  Loot w;
  // {object cap, collection cap} -> copies after plenty of draws.
  struct Case {
    const char* name;
    // The expected count is the smaller of the two caps, so either side can be the one that
    // limits: min(2, 10) = 2, but min(10, 3) = 3.
    int objectCap, collectionCap, expected;
  } cases[] = {{"zero", 0, 10, 0}, {"object", 2, 10, 2}, {"collection", 10, 3, 3}, {"one", 1, 1, 1}};
  std::vector<const RCollection*> from;
  // One collection per case keeps a collection's cap from acting on another case's object. All
  // four rows weigh the same, so 200 draws are ample to reach the 0 + 2 + 3 + 1 = 6 copies
  // allowed.
  for (const Case& c : cases) from.push_back(w.Collection(1, c.collectionCap, {w.Item(c.name, 1, c.objectCap)}));
  CollectionSpawner* s = w.Spawner(from, 200, 200, Vec3(40, 0, 40));
  s->Generate();
  s->Generate();  // the counters carry over: a second round adds nothing
  std::map<std::string, int> made = Made(s);
  for (const Case& c : cases) EXPECT_EQ(made[c.name], c.expected) << c.name;
  // The counters must agree with the copies found: a row stops exactly at its cap, and the zero
  // row satisfies this with 0 of 0.
  for (const SpawnableObject& e : s->spawnableObjects)
    EXPECT_EQ(e.CurrentCount, e.MaxCount) << e.ObjectTemplate->Name();

  // Cleared, the spawner may make them again.
  std::vector<Ref<GameObject>> before(s->SpawnedObjects().begin(), s->SpawnedObjects().end());
  // The references were copied above so that the check does not depend on what the spawner keeps
  // in its own list. Clearing must also set the counters back, or the next Generate would add
  // nothing, as the second round did.
  s->ClearSpawnedObjects();
  EXPECT_EQ(LiveCount(before), 0);
  s->Generate();
  made = Made(s);
  for (const Case& c : cases) EXPECT_EQ(made[c.name], c.expected) << c.name << " after clearing";
}

TEST(Loot, DrawCountRunsFromMinToMaxInclusive) {
  Loot w;
  const RCollection* c = w.Collection(1, 1000, {w.Item("a")});
  std::set<int> counts;
  for (int i = 0; i < 200; ++i) {
    CollectionSpawner* s = w.Spawner({c}, 2, 4);
    s->Generate();
    counts.insert(static_cast<int>(s->SpawnedObjects().size()));
    DestroyImmediate(s->GetGameObject());
  }
  // Comparing whole sets checks two things at once: no count fell outside 2 to 4, and each of the
  // three turned up. An exclusive upper bound would give {2, 3} and fail.
  EXPECT_EQ(counts, (std::set<int>{2, 3, 4}));
}

TEST(Loot, CopiesKeepApartUntilTheRejectionLimitThenLandAnyway) {
  Loot w;
  const RCollection* c = w.Collection(1, 1000, {w.Item("a")});
  // Smallest distance over all pairs, 780 of them for 40 copies. With fewer than two objects it
  // stays at 1e9. The references are used without a null check, so pass a spawner whose copies are
  // all alive.
  auto closest = [](const CollectionSpawner* s) {
    float best = 1e9f;
    const auto& objects = s->SpawnedObjects();
    for (size_t i = 0; i < objects.size(); ++i)
      for (size_t j = i + 1; j < objects.size(); ++j)
        best = std::min(best,
                        glm::distance(objects[i]->GetTransform()->Position(), objects[j]->GetTransform()->Position()));
    return best;
  };
  // Room enough: 40 copies in 10 × 10 m stay at least the radius apart.
  CollectionSpawner* roomy = w.Spawner({c}, 40, 40, Vec3(10, 0, 10));
  // Set after the spawner woke, so the radius has to be read when generating, not at waking.
  roomy->OverlapRadius = 1.0f;
  roomy->Generate();
  EXPECT_EQ(roomy->SpawnedObjects().size(), 40u);
  EXPECT_GE(closest(roomy), 1.0f);
  // An area smaller than the radius: after 101 rejections the rest are placed regardless.
  CollectionSpawner* cramped = w.Spawner({c}, 6, 6, Vec3(0.1f, 0, 0.1f), true, Vec3(100, 0, 0));
  // The box's diagonal is about 0.14 m, so no two copies can lie further apart than that. Getting
  // all six shows that a copy which finds no free place is still made and not dropped.
  cramped->Generate();
  EXPECT_EQ(cramped->SpawnedObjects().size(), 6u);
  EXPECT_LT(closest(cramped), cramped->OverlapRadius);
  // With the check off, nothing is rejected at all.
  CollectionSpawner* off = w.Spawner({c}, 6, 6, Vec3(0.1f, 0, 0.1f), true, Vec3(200, 0, 0));
  off->AvoidOverlap = false;
  off->Generate();
  EXPECT_EQ(off->SpawnedObjects().size(), 6u);
}

// The generation comes by itself 0.1 s after Start, except for a restored
// spawner, or while a saved session is being continued unless told to ignore it.
TEST(Loot, GeneratesOnceAfterTheDelayUnlessLoadedOrContinuing) {
  struct Case {
    const char* name;
    // The session's answer has two columns because it matters at two moments, when the spawner
    // wakes and when its delay ends.
    bool loaded, continuingAtWake, continuingLater, ignoreSave, generates;
  } cases[] = {
      {"fresh", false, false, false, false, true},
      {"restored segment", true, false, false, false, false},
      {"restored, ignoring the save", true, false, false, true, false},
      {"woke while continuing", false, true, false, false, false},
      {"woke while continuing, ignoring the save", false, true, false, true, true},
      {"continuing when the delay is over", false, false, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Loot w;
    ContinuingSession session;
    // Set before Spawner() below, which wakes the component. The "woke while continuing" case
    // answers false later and still must not generate, so the answer at waking has to be
    // remembered.
    session.value = c.continuingAtWake;
    CollectionSpawner* s = w.Spawner({w.Collection(1, 10, {w.Item("a")})}, 2, 2);
    session.value = c.continuingLater;
    // Both flags are set after waking but before the first frame, the way a restore marks a
    // spawner it has just created.
    s->IsLoaded = c.loaded;
    s->_ignoreSaveSystem = c.ignoreSave;
    // Four frames end before the 0.1 s delay; the three after them reach 0.14 s, just past it.
    w.Frames(4);  // 0.08 s
    EXPECT_TRUE(s->SpawnedObjects().empty()) << "too early";
    w.Frames(3);
    EXPECT_EQ(s->SpawnedObjects().size(), c.generates ? 2u : 0u);
    // Another second of frames, ten times the delay, would show a generation that repeats itself.
    w.Frames(50);
    EXPECT_EQ(s->SpawnedObjects().size(), c.generates ? 2u : 0u) << "only once";
  }
}

// A segment's spawner owns its loot: released with the segment, even a carried
// piece goes; a restored segment makes none.
TEST(Loot, AReleasedSegmentLeavesNoLootAndARestoredOneMakesNone) {
  Loot w;
  const RCollection* c = w.Collection(1, 10, {w.Item("tin")});
  auto* segmentTemplate = GameObject::Create("road", w.runtime.Scenes().TemplateScene());
  segmentTemplate->AddComponent<Segment>()->ID = "road";
  // The spawner sits on a child of the segment template, so each copy of the segment brings its
  // own spawner and area.
  auto* area = GameObject::Create("Loot", w.runtime.Scenes().TemplateScene());
  area->GetTransform()->SetParent(segmentTemplate->GetTransform(), false);
  area->GetTransform()->SetLocalPosition(Vec3(0, 0.5f, 8));
  area->AddComponent<BoxCollider>()->SetSize(Vec3(40, 0, 2));
  auto* templateSpawner = area->AddComponent<CollectionSpawner>();
  templateSpawner->Collections = {c};
  templateSpawner->MinObjects = templateSpawner->MaxObjects = 3;

  GameObject* player = w.Make("player");
  auto* go = GameObject::Create("Spawner");
  go->SetActive(false);
  auto* road = go->AddComponent<SegmentSpawner>();
  road->_target = player->GetTransform();
  road->_sParent = w.Make("Segments")->GetTransform();
  road->_segments = {segmentTemplate->GetComponent<Segment>()};
  go->SetActive(true);

  // With the player at the origin, cells -2 to 2 are kept. Cell 1 is filled here, which leaves
  // four for streaming.
  road->Spawn({"road", {1, 0}});  // restored before streaming starts
  road->ApplyLoaded();
  // 0.6 s is enough for the four remaining cells, made one per frame, and for the 0.1 s delay of
  // their spawners.
  w.Frames(30);
  std::vector<Ref<GameObject>> loot;
  CollectionSpawner* restored = nullptr;
  for (CollectionSpawner* s : FindObjectsOfType<CollectionSpawner>()) {
    // Collected in the same pass, so if the restored spawner had made loot, the total of 12 below
    // would be off as well.
    if (s->IsLoaded) restored = s;
    loot.insert(loot.end(), s->SpawnedObjects().begin(), s->SpawnedObjects().end());
  }
  ASSERT_NE(restored, nullptr);
  EXPECT_TRUE(restored->SpawnedObjects().empty()) << "the restored segment made loot";
  ASSERT_EQ(loot.size(), 12u) << "four streamed segments beside the restored one, three each";

  // One piece carried off by the player, who then drives far down the road.
  GameObject* carried = loot.front().Get();
  // Under the player, the piece is no longer reached by destroying the segment's children. Its
  // spawner has to destroy it through its own list.
  carried->GetTransform()->SetParent(player->GetTransform(), true);
  // x = 500 is cell 10, so cells 8 to 12 are wanted and none of -2 to 2 remains. The release of
  // all five takes a single frame.
  player->GetTransform()->SetPosition(Vec3(50 * 10, 0, 0));
  w.Frames(1);
  EXPECT_EQ(LiveCount(loot), 0) << "the old segments' loot, carried or not, went with them";
  w.Frames(30);
  int live = 0;
  for (CollectionSpawner* s : FindObjectsOfType<CollectionSpawner>()) live += LiveCount(s->SpawnedObjects());
  // The restored segment is gone too, so all five are now streamed ones and give 5 × 3 pieces.
  EXPECT_EQ(live, 15) << "only the loot of the five segments now kept";
  EXPECT_EQ(w.log.CountLevel(LogLevel::Error), 0);
}

TEST(Loot, PropsManagerFindsTemplatesByObjectName) {
  Loot w;
  RObject* tin = w.Item("tin");
  // A second template with the same name, not a second reference to the first, so the lookup has
  // to choose between them.
  RObject* tinAgain = w.Item("tin");
  RObject* kit = w.Item("medkit");
  const RCollection* food = w.Collection(1, 1, {tin, kit});
  const RCollection* more = w.Collection(1, 1, {tinAgain});
  auto* partTemplate = GameObject::Create("wheel", w.runtime.Scenes().TemplateScene());
  auto* part = partTemplate->AddComponent<CarPartBase>();

  auto* go = GameObject::Create("PropsManager");
  go->SetActive(false);
  auto* props = go->AddComponent<PropsManager>();
  // Set before waking, when the index is filled. The null entry must be passed over, and the order
  // decides which "tin" is found.
  props->CollectionsCache = {food, nullptr, more};
  props->CarParts = {part};
  go->SetActive(true);
  ASSERT_EQ(props->RObjects.size(), 3u) << "every collection's objects, duplicates kept";
  EXPECT_EQ(props->GetItem("tin"), tin) << "the first of that name";
  EXPECT_EQ(props->GetItem("medkit"), kit);
  EXPECT_EQ(props->GetItem("tin(Clone)"), nullptr) << "callers strip the copy marks";
  EXPECT_EQ(props->GetItem("nothing"), nullptr);
  EXPECT_EQ(props->GetCarPart("wheel"), part);
  EXPECT_EQ(props->GetCarPart("door"), nullptr);
  EXPECT_EQ(PropsManager::Instance(), props);
  // Filled once: a later change of the cache is not read again.
  props->CollectionsCache = {more};
  EXPECT_EQ(props->GetItem("medkit"), kit);
}

TEST(Loot, ObjectSpawnerPlacesItsCopyAndPutsItBackOnce) {
  Loot w;
  auto* crate = GameObject::Create("crate", w.runtime.Scenes().TemplateScene());
  // The template's own position differs from the spawn point's, so a copy that merely kept it
  // would be noticed.
  crate->GetTransform()->SetPosition(Vec3(7, 7, 7));
  auto* go = GameObject::Create("Spawn Point");
  go->SetActive(false);
  go->GetTransform()->SetPosition(Vec3(3, 1, 2));
  auto* spawner = go->AddComponent<ObjectSpawner>();
  spawner->_object = crate;
  go->SetActive(true);
  // No frame has run yet: the copy is made during activation.
  GameObject* copy = spawner->Instance();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetTransform()->Parent(), go->GetTransform());
  EXPECT_EQ(copy->GetTransform()->Position(), Vec3(3, 1, 2));

  copy->GetTransform()->SetPosition(Vec3(3, -5, 2));  // knocked away before it settled
  w.Frames(5);                                        // 0.1 s
  EXPECT_FALSE(spawner->Fixed());
  w.Frames(6);  // past 0.2 s
  EXPECT_TRUE(spawner->Fixed());
  EXPECT_EQ(copy->GetTransform()->Position(), Vec3(3, 1, 2));
  // Moved again once Fixed() is true. The 0.4 s that follow are twice the first delay, so a
  // repeated correction would show.
  copy->GetTransform()->SetPosition(Vec3(0, 0, 0));
  w.Frames(20);
  EXPECT_EQ(copy->GetTransform()->Position(), Vec3(0, 0, 0)) << "corrected only once";
}
