// The fuel canister: pouring while it touches a car's "FuelInput" trigger,
// the label, the pouring sound and the empty report; on a car built in code
// and on the real car and canister templates.

#include <cmath>

#include "engine/audio/AudioClips.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/AssetDatabase.h"
#include "engine/render/WorldLabel.h"
#include "game/boot/GameBoot.h"
#include "game/items/FuelContainer.h"
#include "game/vehicle/CarConditionsV2.h"
#include "game/vehicle/CarControllerV2.h"
#include "tests/items/ItemsFixture.h"

namespace ItemTests {
namespace {

// A truck with a tagged filler trigger, and a canister with its label and sound, built in code.
// The tests call the canister's trigger handlers directly, so the two need not overlap and contact
// begins and ends exactly where a test says.
struct FuelWorld : ItemWorld {
  CarConditionsV2* tank = nullptr;
  CarControllerV2* car = nullptr;
  BoxCollider* inlet = nullptr;
  BoxCollider* bodywork = nullptr;
  FuelContainer* canister = nullptr;
  WorldLabel* label = nullptr;
  GameObject* info = nullptr;
  AudioSource* source = nullptr;

  explicit FuelWorld(float carFuel = 0, float canisterFuel = 9) {
    GameObject* c = w.Make("Truck");
    // The truck and the canister are both assembled while inactive and switched on last, so that
    // fuel amounts and references are in place before the objects go live.
    c->SetActive(false);
    tank = c->AddComponent<CarConditionsV2>();
    tank->Fuel = carFuel;
    car = c->AddComponent<CarControllerV2>();
    bodywork = c->AddComponent<BoxCollider>();
    GameObject* filler = w.Make("Filler", c);
    // The tag is on the filler child and not on the truck, which lets the tests tell the inlet
    // from the bodywork of the same car.
    filler->SetTag(FuelContainer::kInletTag);
    inlet = filler->AddComponent<BoxCollider>();
    inlet->SetIsTrigger(true);
    c->SetActive(true);

    GameObject* k = w.Make("canister");
    k->SetActive(false);
    source = k->AddComponent<AudioSource>();
    source->SetClip(AudioClips::Get("pour"));
    info = w.Make("Info", k);
    label = info->AddComponent<WorldLabel>();
    // The label starts hidden, so finding it active later shows that the canister switched it on.
    info->SetActive(false);
    canister = k->AddComponent<FuelContainer>();
    canister->Fuel = canisterFuel;
    // `SetRef` takes its reference type from the pointer passed in. The cast to the interface
    // makes it `Ref<UI::ITextLabel>` instead of a reference to the concrete label.
    SetRef(canister, "_infoText", static_cast<UI::ITextLabel*>(label));
    SetRef(canister, "_infoObject", info);
    SetRef(canister, "_source", source);
    k->SetActive(true);
  }

  // Writes a component's reference field by name through its type information. The field must
  // exist under that name and be a `Ref<T>` for exactly this T, as the memory is accessed as that
  // type.
  template <class C, class T>
  static void SetRef(C* component, const char* field, T* target) {
    *component->GetType().FindField(field)->template As<Ref<T>>(component->GetType().FieldOwner(component)) = target;
  }
  void Frames(int n, float dt = kDt) { w.Frames(n, dt); }
};

TEST(FuelContainer, PoursOnlyWhileTouchingAFuelInput) {
  FuelWorld t;
  // The bodywork belongs to the same car as the inlet, so touching the right car is not enough:
  // the collider's own object must carry the tag.
  t.canister->OnTriggerEnter(t.bodywork);  // the car, but not its inlet
  t.Frames(5);
  EXPECT_EQ(t.canister->Target(), nullptr);
  EXPECT_FLOAT_EQ(t.tank->Fuel, 0);
  EXPECT_FALSE(t.info->ActiveSelf());
  EXPECT_FALSE(t.source->IsPlaying());

  t.canister->OnTriggerEnter(t.inlet);
  EXPECT_EQ(t.canister->Target(), t.car);
  EXPECT_TRUE(t.log.Contains("FuelContainer: Truck"));
  EXPECT_TRUE(t.info->ActiveSelf());
  EXPECT_TRUE(t.source->IsPlaying());
  // One long frame keeps the numbers easy to follow. The flow fits canister content times frame
  // time: 9 * 0.1 = 0.9 moves over, leaving 8.1. It therefore slows down as the canister empties.
  t.Frames(1, 0.1f);
  EXPECT_FLOAT_EQ(t.tank->Fuel, 0.9f);
  EXPECT_FLOAT_EQ(t.canister->Fuel, 8.1f);
  // The label rounds both amounts to one decimal and shows the tank against its capacity of 60.
  EXPECT_EQ(t.label->GetText(), "Fuel 0.9/60<br>In canister: 8.1");

  t.canister->OnTriggerExit(t.inlet);
  EXPECT_EQ(t.canister->Target(), nullptr);
  EXPECT_FALSE(t.info->ActiveSelf());
  t.Frames(5);
  EXPECT_FLOAT_EQ(t.tank->Fuel, 0.9f);
}

// The first two cars have room for everything. The one at 55 takes 5 and leaves 4 in the canister,
// and the full one takes nothing, so its canister keeps all 9.
TEST(FuelContainer, MovesExactlyWhatItHeldUpToAFullTank) {
  struct Case {
    float car;
    float canister;
    float carAfter;
  };
  // 20 s of contact: a fresh canister is then far below 0.01.
  for (const Case& c : {Case{0, 9, 9}, Case{40, 9, 49}, Case{55, 9, 60}, Case{60, 9, 60}}) {
    FuelWorld t(c.car, c.canister);
    t.canister->OnTriggerEnter(t.inlet);
    t.Frames(1000);
    EXPECT_NEAR(t.tank->Fuel, c.carAfter, 0.01f) << c.car;
    // The tolerance above would accept a tank slightly over the limit; this check does not.
    EXPECT_LE(t.tank->Fuel, CarConditionsV2::kMaxFuel) << c.car;
    EXPECT_NEAR(t.tank->Fuel + t.canister->Fuel, c.car + c.canister, 1e-3f) << "no fuel is lost, car at " << c.car;
  }
}

TEST(FuelContainer, EmptyReportGoesOutOnceAcrossContacts) {
  FuelWorld t;
  t.canister->OnTriggerEnter(t.inlet);
  // Each frame leaves 98 % of the content, so 100 frames bring 9 down to about 1.2.
  t.Frames(100);  // 2 s: still above 0.1
  EXPECT_EQ(t.analytics.Count(FuelContainer::kEmptyEvent), 0);
  // After 300 frames in all about 0.02 is left. The count of 1 also shows that the report is not
  // repeated in the frames that follow the crossing of the threshold.
  t.Frames(200);
  EXPECT_LT(t.canister->Fuel, FuelContainer::kEmptyBelow);
  EXPECT_EQ(t.analytics.Count(FuelContainer::kEmptyEvent), 1);

  // Out and back in with the remainder: the label returns, the sound does not, the report stays single.
  t.canister->OnTriggerExit(t.inlet);
  // The sound is stopped by hand, so the check after the second contact can only be about whether
  // that contact starts it again.
  t.source->Stop();
  t.canister->OnTriggerEnter(t.inlet);
  EXPECT_TRUE(t.info->ActiveSelf());
  EXPECT_FALSE(t.source->IsPlaying());
  const float before = t.tank->Fuel;
  t.Frames(50);
  // Below the empty threshold the canister is not at zero, and what is left still flows.
  EXPECT_GT(t.tank->Fuel, before);
  EXPECT_EQ(t.analytics.Count(FuelContainer::kEmptyEvent), 1);
}

// Unlike the tests above, nothing calls the trigger handlers here. The contact has to come from
// the physics of the two templates, which also checks their tags, colliders and references.
TEST(FuelContainer, CanisterTemplatePoursIntoTheRealCarThroughItsFiller) {
  ItemWorld t;
  GameBoot::RegisterComponents();
  AssetDatabase& db = AssetDatabase::Get();
  GameObject* carTemplate = db.LoadTemplate("templates/car.json");
  GameObject* canisterTemplate = db.LoadTemplate("templates/items/fuel_canister.json");
  ASSERT_TRUE(carTemplate && canisterTemplate);

  GameObject* carObject = Instantiate(carTemplate);
  carObject->GetTransform()->SetPosition(Vec3(0, 0.8f, 0));
  carObject->GetComponent<Rigidbody>()->SetIsKinematic(true);  // no ground or wheels needed here
  auto* tank = carObject->GetComponent<CarConditionsV2>();
  ASSERT_NE(tank, nullptr);
  Transform* filler = carObject->GetTransform()->Find("FuelInput");
  ASSERT_NE(filler, nullptr);
  EXPECT_TRUE(filler->GetGameObject()->CompareTag(FuelContainer::kInletTag));

  GameObject* k = Instantiate(canisterTemplate);
  auto* canister = k->GetComponent<FuelContainer>();
  ASSERT_NE(canister, nullptr);
  EXPECT_FLOAT_EQ(canister->Fuel, 9);
  auto* source = k->GetComponent<AudioSource>();
  ASSERT_TRUE(source && source->Clip());
  EXPECT_EQ(source->Clip(), AudioClips::Get("pour"));
  // Held still inside the filler box, clear of the bodywork, as the player holds it there.
  auto* body = k->GetComponent<Rigidbody>();
  // With gravity the canister would drop out of the filler box during the second of pouring.
  body->SetUseGravity(false);
  k->GetTransform()->SetPosition(filler->Position() + Vec3(-0.1f, 0, 0));

  t.w.Frames(50);  // 1 s
  EXPECT_EQ(canister->Target(), carObject->GetComponent<CarControllerV2>());
  // The sum equals the canister's 9 alone, so the car template must start with an empty tank.
  EXPECT_NEAR(tank->Fuel + canister->Fuel, 9, 1e-3f);
  // A full second of flow would move about 5.7. The bound of 5 leaves room for the contact to be
  // noticed a few frames late.
  EXPECT_GT(tank->Fuel, 5);
  Transform* info = k->GetTransform()->Find("Info");
  ASSERT_NE(info, nullptr);
  EXPECT_TRUE(info->GetGameObject()->ActiveSelf());
  EXPECT_NE(info->GetGameObject()->GetComponent<WorldLabel>()->GetText().find("/60<br>In canister: "),
            std::string::npos);

  // Taken away from the car: the label goes, the pouring stops.
  k->GetTransform()->SetPosition(filler->Position() + Vec3(-3, 0, 0));
  // Any speed picked up at the filler is removed, so the canister stays where it was put.
  body->SetVelocity(Vec3(0));
  t.w.Frames(5);
  EXPECT_EQ(canister->Target(), nullptr);
  EXPECT_FALSE(info->GetGameObject()->ActiveSelf());
  const float kept = tank->Fuel;
  // The tank is compared with its level after the contact ended, as a little may still flow in the
  // frames before that is noticed.
  t.w.Frames(20);
  EXPECT_FLOAT_EQ(tank->Fuel, kept);
}

}  // namespace
}  // namespace ItemTests
