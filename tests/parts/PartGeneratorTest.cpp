// The authoring tool that turns a car model into parts and slots, and the
// outline a tutorial part loses for good when installed.
#include "engine/render/MeshFilter.h"
#include "engine/render/Outline.h"
#include "game/vehicle/PartGeneratorV2.h"
#include "tests/parts/PartsFixture.h"

namespace PartsTests {
namespace {

// A model piece is a cube with a single painted material, placed relative to its parent. It has no
// collider, body or part component, so those on the finished parts come from the generator.
GameObject* Piece(PartsWorld& world, const char* name, GameObject* parent, const Vec3& local) {
  GameObject* go = world.w.Make(name, parent);
  go->GetTransform()->SetLocalPosition(local);
  go->AddComponent<MeshFilter>()->SetShape("Cube");
  go->AddComponent<MeshRenderer>()->AddMaterial(Material("Paint", kRim));
  return go;
}

TEST(PartGenerator, EachModelPieceAndWheelBecomesAPartThatFitsItsNewSlot) {
  PartsWorld world;
  // The car's model: a door beside it, and a wheel whose pieces sit right under it, ahead of the body.
  GameObject* pieces = world.w.Make("Parts", world.car);
  GameObject* door = Piece(world, "Door L", pieces, Vec3(-1.6f, 0, 0));
  GameObject* wheels = world.w.Make("WheelModels", world.car);
  GameObject* wheel = world.w.Make("FL", wheels);
  wheel->GetTransform()->SetLocalPosition(Vec3(-1.5f, -0.5f, 3));
  // It has no offset from the wheel object, so the part made from it appears right at the slot.
  GameObject* tyre = Piece(world, "Tyre", wheel, Vec3(0));

  PartGeneratorV2* generator = PartGeneratorV2::ForCar(world.controller);
  // Plan only describes the work: the pieces are turned into parts by Generate below. The door
  // gets a new slot of its own, while the wheel's slot goes onto the existing FL object.
  EXPECT_EQ(generator->Plan(), (std::vector<std::string>{"slot Door L <- part Door L (DefaultBox)",
                                                         "slot WheelPart on FL <- part WheelPart from FL (Mesh)"}));
  generator->Generate();
  world.Frames(1);

  // The source pieces are hidden, since the new parts stand in the same places.
  EXPECT_FALSE(door->ActiveSelf());
  EXPECT_FALSE(tyre->ActiveSelf());
  std::vector<CarPartBase*> made;
  for (CarPartBase* p : FindObjectsOfType<CarPartBase>()) made.push_back(p);
  ASSERT_EQ(made.size(), 2u);
  for (CarPartBase* part : made) {
    SCOPED_TRACE(part->GetGameObject()->Name());
    EXPECT_TRUE(part->HasBody());
    // ASSERT, because the next line reads the target's name.
    ASSERT_NE(part->Target(), nullptr) << "made where its model was, inside its own slot";
    EXPECT_EQ(part->Target()->GetGameObject()->Name(), part->GetGameObject()->Name());
    part->Place(false);
    EXPECT_TRUE(part->IsPlaced());
  }
  // The wheel object was called "FL". A part fits only a slot of its own name, so the object that
  // carries the slot has to be renamed to match the part.
  EXPECT_EQ(wheel->Name(), "WheelPart");
  EXPECT_EQ(world.parts->Parts().size(), 2u);

  // The parts come out first, so Clear runs with their slots empty.
  for (CarPartBase* part : made) part->Free();
  generator->Clear(true);
  world.Frames(1);
  // The fixture's own slots plus the one on the wheel object remain, so the door's slot is gone.
  EXPECT_TRUE(FindObjectsOfType<CarPlacementV2>().size() == world.slots.size() + 1) << "the wheel keeps its slot";
  // Clear shows the hidden source pieces again, so the model looks as it did before Generate.
  EXPECT_TRUE(door->ActiveSelf());
  EXPECT_TRUE(tyre->ActiveSelf());
}

TEST(CarParts, ATutorialPartLosesItsOutlineForGoodWhenInstalled) {
  PartsWorld world;
  // The part lies away from the slot and is led there by its id, so Free later lets it go inside
  // that slot.
  CarPartBase* part = world.MakePart("WheelFL", Vec3(-5, 0.25f, 0), {.attachedId = "slot-FL"});
  part->IsTutorial = true;
  auto* outline = part->GetGameObject()->AddComponent<Outline>();
  part->Place(false);
  EXPECT_FALSE(outline->Enabled());
  part->Free();
  // Freeing the part must not bring the outline back. An ordinary part, by contrast, still has its
  // glow material after it is taken off.
  for (const Material& m : part->GetGameObject()->GetComponent<MeshRenderer>()->Materials())
    EXPECT_FALSE(m.IsOutline()) << m.name;
  EXPECT_EQ(PartsWorld::Colors(part)[0], kAccept) << "freed inside its slot";
}

}  // namespace
}  // namespace PartsTests
