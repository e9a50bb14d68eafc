// Copying object trees from templates.
#include <gtest/gtest.h>

#include "tests/support/Recorder.h"

using namespace Engine;
using TestSupport::Recorder;

// Builds a three-object tree in the template scene, instantiates it into the active scene and
// compares the two. No frame is run, so the calls logged come from the instantiation alone, with
// no Start or Update among them.
TEST(Instantiate, DeepCopiesFieldsRemapsInnerReferencesAndNamesTheClone) {
  TestSupport::World w;
  Scene* templates = w.runtime.Scenes().TemplateScene();
  auto* outside = w.Make("outside");

  auto* root = GameObject::Create("Car", templates);
  root->SetTag("Vehicle");
  root->SetLayer(8);
  auto* wheel = GameObject::Create("Wheel", templates);
  wheel->GetTransform()->SetParent(root->GetTransform());
  wheel->GetTransform()->SetLocalPosition({1, 0, 2});
  auto* hidden = GameObject::Create("Hidden", templates);
  hidden->GetTransform()->SetParent(root->GetTransform());
  // An inactive child must still be copied, and stay inactive in the copy.
  hidden->SetActive(false);

  auto* rootRec = root->AddComponent<Recorder>();
  auto* wheelRec = wheel->AddComponent<Recorder>();
  rootRec->label = "root";
  rootRec->speed = 3.5f;
  rootRec->target = wheel;   // inside the tree
  rootRec->peer = wheelRec;  // inside the tree
  // One entry inside the tree and one outside, so remapping has to be decided per element, not for
  // the list as a whole.
  rootRec->points = {wheel->GetTransform(), outside->GetTransform()};
  wheelRec->label = "wheel";
  wheelRec->target = outside;  // outside the tree
  wheelRec->SetEnabled(false);
  // Also the baseline for the call list compared after the copy, since the log is not cleared in
  // between.
  EXPECT_TRUE(TestSupport::Calls().empty()) << "templates never run";

  auto* copy = Instantiate(root, Vec3(10, 0, 0), Math::Euler(0, 90, 0));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Name(), "Car(Clone)");
  EXPECT_EQ(copy->Tag(), "Vehicle");
  EXPECT_EQ(copy->Layer(), 8);
  EXPECT_EQ(copy->GetScene(), w.runtime.Scenes().ActiveScene());
  auto* copyWheel = copy->GetTransform()->Find("Wheel");
  ASSERT_NE(copyWheel, nullptr);
  EXPECT_EQ(copyWheel->GetGameObject()->Name(), "Wheel") << "only the root is renamed";
  EXPECT_FALSE(copy->GetTransform()->Find("Hidden")->GetGameObject()->ActiveSelf());
  // The 90 degree yaw turns the wheel's local (1, 0, 2) into (2, 0, -1); adding the root's (10, 0,
  // 0) gives (12, 0, -1).
  const Vec3 wp = copyWheel->Position();
  EXPECT_NEAR(wp.x, 12, 1e-4);
  EXPECT_NEAR(wp.z, -1, 1e-4);

  auto* cr = copy->GetComponent<Recorder>();
  auto* cw = copyWheel->GetGameObject()->GetComponent<Recorder>();
  EXPECT_EQ(cr->label, "root");
  EXPECT_EQ(cr->speed, 3.5f);
  EXPECT_EQ(cr->target.Get(), copyWheel->GetGameObject());
  EXPECT_EQ(cr->peer.Get(), cw);
  ASSERT_EQ(cr->points.size(), 2u);
  EXPECT_EQ(cr->points[0].Get(), copyWheel);
  EXPECT_EQ(cr->points[1].Get(), outside->GetTransform());
  EXPECT_EQ(cw->target.Get(), outside);
  EXPECT_FALSE(cw->Enabled());
  EXPECT_EQ(TestSupport::Calls(), (std::vector<std::string>{"root.Awake", "root.OnEnable", "wheel.Awake"}))
      << "the copy is created whole before it wakes; the disabled one is not enabled";

  // The template is untouched and copies again.
  EXPECT_EQ(rootRec->target.Get(), wheel);
  // Passing a component copies its whole object tree and returns the matching component of the new
  // copy, hence the clone's name on its object.
  auto* second = Instantiate(rootRec, Vec3(0), Math::Identity());
  EXPECT_NE(second, cr);
  EXPECT_EQ(second->GetGameObject()->Name(), "Car(Clone)");
}

TEST(Instantiate, UnderAParentKeepsTheLocalPose) {
  TestSupport::World w;
  auto* parent = w.Make("parent");
  parent->GetTransform()->SetPosition({0, 5, 0});
  auto* tmpl = GameObject::Create("Crate", w.runtime.Scenes().TemplateScene());
  tmpl->GetTransform()->SetLocalPosition({1, 0, 0});
  auto* copy = Instantiate(tmpl, parent->GetTransform());
  EXPECT_EQ(copy->GetTransform()->Parent(), parent->GetTransform());
  // The crate's local (1, 0, 0) is read relative to the parent at (0, 5, 0), giving (1, 5, 0). Had
  // the world pose been kept, y would be 0.
  EXPECT_NEAR(copy->GetTransform()->Position().y, 5, 1e-5);
  EXPECT_NEAR(copy->GetTransform()->Position().x, 1, 1e-5);
  // The cast gives the null a GameObject type for choosing the overload; a null template yields
  // null.
  EXPECT_EQ(Instantiate(static_cast<GameObject*>(nullptr)), nullptr);
}
