// Scenes by build index built from their files.
#include <gtest/gtest.h>

#include "tests/content/ContentTestTypes.h"

namespace ContentTest {
namespace {

TEST(ContentScenes, BuildIndexLoadsCreateEveryObjectBeforeAnyAwake) {
  RegisterTestTypes();
  Runtime runtime;
  LogCapture log;
  ScopedAssetRoot root(RW_CONTENT_FIXTURES);
  SceneManager& scenes = runtime.Scenes();
  ASSERT_TRUE(AssetDatabase::Get().RegisterScenes(scenes));
  EXPECT_TRUE(scenes.HasScene(0));
  EXPECT_TRUE(scenes.HasScene(2));

  ASSERT_TRUE(scenes.LoadScene(1));
  Scene* game = scenes.ActiveScene();
  EXPECT_EQ(game->Name(), "game");  // the file name when the list gives none
  EXPECT_EQ(game->BuildIndex(), 1);
  GameObject* probeObject = FindGameObject("Probe");
  ASSERT_NE(probeObject, nullptr);
  auto* probe = probeObject->GetComponent<AwakeProbe>();
  // Fields, references and the later objects were all there when it woke.
  EXPECT_EQ(probe->valueAtAwake, 7);
  EXPECT_TRUE(probe->otherAtAwake);
  EXPECT_EQ(probe->other.Get(), FindGameObject("Later"));
  EXPECT_EQ(static_cast<int>(game->AllObjects().size()), probe->sceneObjectsAtAwake);
  EXPECT_EQ(FindGameObject("Later")->Layer(), 2);
  GameObject* car = FindGameObject("Car");
  ASSERT_NE(car, nullptr);
  EXPECT_EQ(car->GetScene(), game);
  EXPECT_EQ(car->GetTransform()->Position(), Vec3(10, 0, 0));
  auto* c = car->GetComponent<Car>();
  ASSERT_EQ(c->wheels.size(), 2u);
  EXPECT_EQ(c->wheels[0].Get(), car->GetTransform()->Find("Wheel FL")->GetGameObject()->GetComponent<Wheel>());
  EXPECT_EQ(FindObjectsOfType<Wheel>().size(), 2u);  // the templates stay out of the scene

  ASSERT_TRUE(scenes.LoadScene(0));
  EXPECT_EQ(scenes.ActiveScene()->Name(), "Menu");
  EXPECT_NE(FindGameObject("Title"), nullptr);
  EXPECT_EQ(FindGameObject("Probe"), nullptr);
  EXPECT_EQ(ErrorLines(log), std::vector<std::string>{});

  // A broken scene loads what it can, and reports once however often it loads.
  scenes.LoadScene(2);
  scenes.LoadScene(2);
  EXPECT_NE(FindGameObject("Stage"), nullptr);
  EXPECT_NE(FindGameObject("Floor"), nullptr);
  EXPECT_EQ(ErrorLines(log),
            std::vector<std::string>{
                "[Content] assets/scenes/broken_scene.json: Stage: unknown component type \"Spotlight\""});
}

}  // namespace
}  // namespace ContentTest
