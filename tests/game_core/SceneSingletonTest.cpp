// Managers reached through their scene singletons, and the object kept across loads.
#include <gtest/gtest.h>

#include "game/core/DontDestroy.h"
#include "game/core/SceneSingleton.h"
#include "tests/support/Recorder.h"

using namespace Engine;
using namespace Rustwind;

namespace {
// The plain singleton only looks for an existing component and answers null when there is none.
class PlayerInput : public SceneSingleton<PlayerInput> {
  RW_COMPONENT(PlayerInput)
};
// The Auto form creates a component when its search finds none, so its Instance() does not stay
// null.
class SaveManager : public SceneSingletonAuto<SaveManager> {
  RW_COMPONENT(SaveManager)
};
}  // namespace

TEST(SceneSingleton, FindsInactiveComponentsAndCachesThem) {
  TestSupport::World w;
  // A null answer is not remembered: the component added below is found by the next call.
  EXPECT_EQ(PlayerInput::Instance(), nullptr);
  auto* go = w.Make("input");
  auto* input = go->AddComponent<PlayerInput>();
  go->SetActive(false);
  EXPECT_EQ(PlayerInput::Instance(), input);
  // A second component makes the cache visible. A fresh search would find two and log the
  // duplicate error, so an empty log shows that no search took place.
  w.Make("other")->AddComponent<PlayerInput>();
  LogCapture log;
  EXPECT_EQ(PlayerInput::Instance(), input) << "a present cache is returned without searching";
  EXPECT_EQ(log.Lines().size(), 0u);
}

// Duplicates are reported but do not stop the caller from getting an answer. Which of the two
// comes back is left open.
TEST(SceneSingleton, DuplicatesLogOneErrorPerSearchAndStillAnswer) {
  TestSupport::World w;
  w.Make("a")->AddComponent<PlayerInput>();
  w.Make("b")->AddComponent<PlayerInput>();
  LogCapture log;
  EXPECT_NE(PlayerInput::Instance(), nullptr);
  EXPECT_EQ(log.Count(LogLevel::Error, "There is more than one PlayerInput in the scene."), 1);
}

// The plain form would return the hidden component. This form passes it over and makes an object
// named after the type with "_Instance" added.
TEST(SceneSingleton, AutoIgnoresInactiveAndCreatesItsOwnObject) {
  TestSupport::World w;
  auto* hidden = w.Make("hidden");
  hidden->AddComponent<SaveManager>();
  hidden->SetActive(false);
  SaveManager* made = SaveManager::Instance();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetGameObject()->Name(), "SaveManager_Instance");
  EXPECT_NE(made->GetGameObject(), hidden);
  // The created component is returned again; a second call must not create another.
  EXPECT_EQ(SaveManager::Instance(), made);
}

// The reload destroys the component behind the cached pointer, so Instance() has to notice that it
// is dead and search again.
TEST(SceneSingleton, SceneReloadRebindsToTheNewComponent) {
  TestSupport::World w;
  w.runtime.Scenes().Register(1, "Game", [](Scene&) { GameObject::Create("input")->AddComponent<PlayerInput>(); });
  w.runtime.Scenes().LoadScene(1);
  PlayerInput* first = PlayerInput::Instance();
  // The loss is checked through a Ref and not by comparing first with second, since a new
  // component may be given the same address.
  Ref<PlayerInput> firstRef(first);
  w.runtime.Scenes().LoadScene(1);
  EXPECT_FALSE(firstRef);
  PlayerInput* second = PlayerInput::Instance();
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(Alive(second));
  EXPECT_EQ(second, FindObjectOfType<PlayerInput>());
}

// The builder makes a new Keeper on every load, so each reload brings a duplicate that has to give
// way to the first. One reload is followed by a frame and the last is not, so the duplicate must
// be gone even without one.
TEST(DontDestroy, ReloadingItsSceneKeepsExactlyTheFirstOne) {
  TestSupport::World w;
  w.runtime.Scenes().Register(0, "Menu", [](Scene&) {
    auto* go = GameObject::Create("Keeper");
    go->AddComponent<DontDestroy>();
  });
  w.runtime.Scenes().LoadScene(0);
  DontDestroy* first = DontDestroy::Instance();
  ASSERT_NE(first, nullptr);
  w.runtime.Scenes().LoadScene(0);
  w.runtime.Tick(0.02f);
  w.runtime.Scenes().LoadScene(0);
  // Inactive objects are included, so a duplicate that was merely switched off would be counted
  // too.
  auto all = FindObjectsOfType<DontDestroy>({.includeInactive = true});
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0], first);
  EXPECT_EQ(first->GetGameObject()->GetScene(), w.runtime.Scenes().KeptScene());
}
