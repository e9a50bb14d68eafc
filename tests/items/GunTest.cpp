// Guns on the real pistol template: the magazine and its reload in scaled
// time, the shot (cartridge, sound, flash, kick), the hit ray against
// enemies, the ammunition label, and ammunition boxes.

#include "engine/audio/AudioClips.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/AssetDatabase.h"
#include "engine/physics/Physics.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleEffect.h"
#include "engine/ui/Text.h"
#include "game/boot/GameBoot.h"
#include "game/items/AmmoDisplay.h"
#include "game/items/AmmoItem.h"
#include "game/items/Enemy.h"
#include "game/items/Gun.h"
#include "tests/items/ItemsFixture.h"

namespace ItemTests {
namespace {

// Builds a world holding a player, analytics and a hud with an ammunition display, and runs copies
// of the real gun and ammunition box templates in it. A test takes a gun loose, or held, meaning
// kinematic and equipped; only the equipped gun may fire or write the label. Shots, equipping and
// touches are called directly and take effect at once, while reloads, the flash and the kick need
// frames to pass. Waits are therefore written as seconds divided by kDt, with a few frames of
// margin.
struct GunWorld : ItemWorld {
  AmmoDisplay* display = nullptr;
  UI::Text* label = nullptr;

  GunWorld() {
    GameBoot::RegisterComponents();
    GameObject* hud = w.Make("Hud");
    // Stays inactive until _text points at the label, so the display first becomes active with its
    // reference in place.
    hud->SetActive(false);
    GameObject* text = w.Make("AmmoText", hud);
    label = text->AddComponent<UI::Text>();
    // The label is wired in by field name through the reflection data, so renaming _text breaks
    // this at run time, not when compiling.
    display = hud->AddComponent<AmmoDisplay>();
    *display->GetType().FindField("_text")->As<Ref<UI::Text>>(display->GetType().FieldOwner(display)) = label;
    hud->SetActive(true);
  }
  // The time scale is global: a test that ended while paused would otherwise leave the next one
  // standing still.
  ~GunWorld() { Time::SetTimeScale(1); }

  // A copy of a real template, floating (no gravity) at a point, looking along +z.
  GameObject* Make(const char* path, Vec3 at) {
    GameObject* templ = AssetDatabase::Get().LoadTemplate(path);
    EXPECT_NE(templ, nullptr) << path;
    // EXPECT_NE records the failure but lets the code run on, and ASSERT cannot be used in a
    // function that returns a value, so the null is handed back here.
    if (!templ) return nullptr;
    GameObject* go = Instantiate(templ);
    go->GetTransform()->SetPosition(at);
    // Without gravity the copy keeps its point however many frames a test runs, which the muzzle
    // and distance checks rely on.
    if (auto* body = go->GetComponent<Rigidbody>()) body->SetUseGravity(false);
    return go;
  }
  // The pistol as its template has it: nine in the magazine, but CanFire stays false until it is
  // equipped. Null if the template does not load or has no Gun.
  Gun* Pistol(Vec3 at = Vec3(0, 5, 0)) {
    GameObject* go = Make("templates/items/pistol.json", at);
    return go ? go->GetComponent<Gun>() : nullptr;
  }
  // Held as the item handler holds it: equipped and kinematic.
  Gun* HeldPistol(Vec3 at = Vec3(0, 5, 0)) {
    Gun* gun = Pistol(at);
    gun->GetItem()->GetBody()->SetIsKinematic(true);
    gun->GetItem()->OnEquip();
    return gun;
  }
  // A standing figure of the given kind, its middle at the height of the pistol.
  template <class E = Enemy>
  E* Figure(Vec3 at) {
    GameObject* go = w.Make("Enemy");
    go->GetTransform()->SetPosition(at);
    // The collider sits on a child while the enemy component is on the parent, so a hit has to be
    // traced from the collider up to its owner.
    GameObject* body = w.Make("Body", go);
    body->AddComponent<BoxCollider>()->SetSize(Vec3(0.6f, 1.8f, 0.4f));
    return go->AddComponent<E>();
  }
  Light* MuzzleLight(Gun* gun) const {
    return gun->GetTransform()->Find("Model/Muzzle")->GetGameObject()->GetComponent<Light>();
  }
};

// Checks the content more than the logic. The other tests lean on what it pins down: nine
// cartridges, full at the start, and a flash that is off.
TEST(Gun, PistolTemplateIsAWeaponItemWithItsFlashAndShot) {
  GunWorld t;
  Gun* gun = t.Pistol();
  ASSERT_NE(gun, nullptr);
  Item* item = gun->GetItem();
  ASSERT_TRUE(item && item->Type == ItemType::Weapon);
  EXPECT_EQ(item->GetWeapon(), gun);
  EXPECT_EQ(gun->MagazineSize, 9);
  EXPECT_EQ(gun->MagazineAmmo, 9);
  ASSERT_NE(gun->BulletPos(), nullptr);
  EXPECT_FALSE(t.MuzzleLight(gun)->Enabled()) << "the flash starts off";
  auto* source = gun->GetGameObject()->GetComponent<AudioSource>();
  ASSERT_TRUE(source && source->Clip());
  EXPECT_EQ(source->Clip(), AudioClips::Get("gunshot"));
  EXPECT_FALSE(gun->CanFire()) << "not in hand";

  // The rifle: a larger magazine and a shorter pause between shots.
  GameObject* rifle = t.Make("templates/items/rifle.json", Vec3(3, 5, 0));
  ASSERT_NE(rifle, nullptr);
  Gun* r = rifle->GetComponent<Gun>();
  ASSERT_NE(r, nullptr);
  EXPECT_GT(r->MagazineSize, gun->MagazineSize);
  EXPECT_LT(r->FireDelay(), gun->FireDelay());
  // The fixture captures the log, so an error logged while either template was loaded or copied
  // fails the test here.
  EXPECT_EQ(t.log.CountLevel(LogLevel::Error), 0);
}

// Follows one shot from the trigger until all has settled: the effects start within the Fire call,
// then end by themselves as frames pass.
TEST(Gun, AShotCostsACartridgeEvenOnAMissAndFlashesForOneFireDelay) {
  GunWorld t;
  Gun* gun = t.HeldPistol();
  auto* source = gun->GetGameObject()->GetComponent<AudioSource>();
  Transform* model = gun->GetTransform()->Find("Model");
  const Vec3 rest = model->LocalPosition();
  // Taken before the shot, to show later that the recoil moves the model only and not the point
  // the bullet leaves from.
  const Vec3 muzzle = gun->BulletPos()->Position();
  ASSERT_TRUE(gun->CanFire());

  gun->GetItem()->Fire();  // nothing within 20 m
  EXPECT_EQ(gun->MagazineAmmo, 8);
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_GE(source->Volume(), 0.9f);  // the pistol's content range: a shot is the loudest sound around
  EXPECT_LE(source->Volume(), 1.0f);
  EXPECT_TRUE(t.MuzzleLight(gun)->Enabled());
  EXPECT_TRUE(gun->GetTransform()->Find("Model/Muzzle")->GetGameObject()->GetComponent<ParticleEffect>()->IsPlaying());
  EXPECT_EQ(t.analytics.Count("used pistol"), 1);
  // A second shot in the same frame sees the timer just set.
  EXPECT_FALSE(gun->CanFire());
  gun->GetItem()->Fire();
  EXPECT_EQ(gun->MagazineAmmo, 8);
  EXPECT_EQ(t.analytics.Count("used pistol"), 1) << "a refused shot sends nothing";

  t.w.Frames(1);
  EXPECT_NE(model->LocalPosition(), rest) << "the model kicks";
  EXPECT_EQ(gun->BulletPos()->Position(), muzzle) << "the aim does not";
  EXPECT_TRUE(t.MuzzleLight(gun)->Enabled());
  // The cast rounds the frame count down; the extra frame, with the one already run, carries the
  // clock past the end of the delay.
  t.w.Frames(static_cast<int>(gun->FireDelay() / kDt) + 1);
  EXPECT_FALSE(t.MuzzleLight(gun)->Enabled()) << "the flash lasts one fire delay";
  EXPECT_TRUE(gun->CanFire());
  t.w.Frames(10);
  // Exact equality, not merely close: a small remainder after each kick would let the model drift
  // away over many shots.
  EXPECT_EQ(model->LocalPosition(), rest) << "settled back";

  gun->GetItem()->OnDEEquip();
  EXPECT_FALSE(gun->CanFire()) << "not in hand";
}

TEST(Gun, ReloadTakesTheReserveIntoAnEmptyMagazineInScaledTime) {
  struct Case {
    int reserve;
    int magazine;  // after the reload
    int left;      // reserve after it
  };
  // The magazine takes at most nine: a reserve of 27 leaves 18, a reserve of 5 goes in whole, and
  // with 0 no reload starts at all.
  for (const Case& c : {Case{5, 5, 0}, Case{27, 9, 18}, Case{0, 0, 0}}) {
    GunWorld t;
    Gun* gun = t.Pistol();
    gun->MagazineAmmo = 0;
    gun->Ammo = c.reserve;
    // Nothing asks for the reload: an empty magazine and a reserve are enough for the gun to start
    // it during a frame.
    t.w.Frames(1);
    EXPECT_EQ(gun->IsReloading(), c.reserve > 0) << c.reserve;
    // 1.2 s is 60 frames of 0.02 s. With the frame above, these 57 make 58, just short of the end;
    // the next five make 63, safely past it.
    t.w.Frames(static_cast<int>(1.2f / kDt) - 3);
    EXPECT_EQ(gun->MagazineAmmo, 0) << "the reload is still running";
    t.w.Frames(5);
    EXPECT_FALSE(gun->IsReloading());
    EXPECT_EQ(gun->MagazineAmmo, c.magazine) << c.reserve;
    EXPECT_EQ(gun->Ammo, c.left) << c.reserve;
  }
}

TEST(Gun, ReloadStandsStillWhilePausedAndSurvivesTheGunBeingPutAway) {
  GunWorld t;
  Gun* gun = t.Pistol();
  gun->MagazineAmmo = 0;
  gun->Ammo = 12;
  t.w.Frames(1);
  ASSERT_TRUE(gun->IsReloading());
  Time::SetTimeScale(0);
  t.w.Frames(500);  // 10 s of real time
  // At scale zero the scaled clock gains nothing, so 500 frames, over eight times the length of a
  // reload, must not finish it.
  EXPECT_TRUE(gun->IsReloading());
  EXPECT_EQ(gun->MagazineAmmo, 0);
  Time::SetTimeScale(1);

  // Put away mid-reload (the routine ends with the object): out again, it reloads.
  gun->GetGameObject()->SetActive(false);
  gun->GetGameObject()->SetActive(true);
  // Waits for a whole reload again, since the time spent before the gun was put away need not
  // count. Of the 12 in reserve, 9 go in and 3 stay.
  t.w.Frames(static_cast<int>(1.2f / kDt) + 3);
  EXPECT_EQ(gun->MagazineAmmo, 9);
  EXPECT_EQ(gun->Ammo, 3);
}

TEST(Gun, HitRayHurtsOnlyALiveEnemyWithinTwentyMetres) {
  struct Case {
    const char* what;
    float distance;
    bool dead;
    float health;  // after one shot
  };
  // An enemy starts with 50 health and one pistol hit takes 10, so 40 means hurt and 50 means
  // missed.
  for (const Case& c : {Case{"at 5 m", 5, false, 40}, Case{"on the child collider at 19 m", 19, false, 40},
                        Case{"beyond 20 m", 21, false, 50}, Case{"already killed", 5, true, 0}}) {
    GunWorld t;
    Gun* gun = t.HeldPistol(Vec3(0, 5, 0));
    const Vec3 muzzle = gun->BulletPos()->Position();
    // The 0.2 m is half the depth of the box in Figure. For 19 and 21 m the middle stands at 19.2
    // and 21.2 m, which puts the front faces on either side of the 20 m limit.
    Enemy* enemy = t.Figure(muzzle + Vec3(0, 0, c.distance + 0.2f));  // its front face at the distance
    if (c.dead) {
      enemy->SetHealth(0);
      ASSERT_TRUE(enemy->IsKilled());
    }
    int damaged = 0;
    // Added after the kill above, so that it counts only what the shot itself causes.
    enemy->OnDamage.Add([&](float, float) { ++damaged; });
    // The figure was placed through its transform and no frame has run since, so the colliders
    // must be brought up to date before the ray is cast.
    Physics::SyncTransforms();
    gun->GetItem()->Fire();
    EXPECT_FLOAT_EQ(enemy->Health(), c.health) << c.what;
    // The dead enemy's 0 is below 50 too, so c.dead has to be tested separately: it must get no
    // damage event.
    EXPECT_EQ(damaged, !c.dead && c.health < 50 ? 1 : 0) << c.what;
    EXPECT_EQ(gun->MagazineAmmo, 8) << c.what << ": every shot costs a cartridge";
  }
}

TEST(Gun, EquipLoadsThePlayersLooseAmmunitionAndShowsTheLabel) {
  GunWorld t;
  Gun* gun = t.Pistol();
  gun->Ammo = 5;
  // Equipping moves these cartridges rather than copying them: 5 + 9 makes 14 in the gun and
  // leaves the player none.
  t.player->Ammo = 9;
  EXPECT_FALSE(t.label->GetGameObject()->ActiveSelf()) << "hidden at creation";
  EXPECT_FALSE(t.display->Panel());

  gun->GetItem()->OnEquip();
  EXPECT_EQ(gun->Ammo, 14);
  EXPECT_EQ(t.player->Ammo, 0);
  EXPECT_TRUE(t.label->GetGameObject()->ActiveSelf());
  EXPECT_EQ(t.label->GetText(), "9/14 ammo");
  ASSERT_TRUE(t.display->Panel());
  EXPECT_EQ(t.display->Panel()->NameKey, "pistol");
  EXPECT_EQ(t.display->Panel()->MagazineAmmo, 9);
  EXPECT_EQ(t.display->Panel()->Ammo, 14);
  EXPECT_FALSE(t.display->Panel()->IsReloading);
  gun->GetItem()->Fire();
  // No frame has run since the shot: firing rewrites the label itself.
  EXPECT_EQ(t.label->GetText(), "8/14 ammo");

  gun->GetItem()->OnDEEquip();
  EXPECT_FALSE(t.label->GetGameObject()->ActiveSelf());
  EXPECT_FALSE(t.display->Panel());
  // A gun let go no longer writes the label (another may be in hand by then).
  gun->Ammo = 40;
  gun->UpdateDisplay();
  // Putting the gun away hides the label but keeps its last text, so 8/14 instead of 8/40 shows
  // that UpdateDisplay wrote nothing.
  EXPECT_EQ(t.label->GetText(), "8/14 ammo");
}

TEST(AmmoItem, OnlyAGunItemTakesTheCartridgesAndOnlyOnce) {
  struct Case {
    const char* what;
    int box;
    bool gun;   // the touching object is a gun item, else a tin of food
    int taken;  // cartridges the gun gets
    int left;   // in the box afterwards
    int events;
  };
  for (const Case& c :
       {Case{"a gun", 12, true, 12, 0, 1}, Case{"food", 12, false, 0, 12, 0}, Case{"an empty box", 0, true, 0, 0, 0}}) {
    GunWorld t;
    GameObject* boxObject = t.Make("templates/items/ammo_box.json", Vec3(0, 5, 0));
    auto* box = boxObject->GetComponent<AmmoItem>();
    box->Ammo = c.box;
    // Gun and food each stand 5 m from the box and no frame runs, so the only touches are the two
    // direct calls below.
    Gun* gun = t.Pistol(Vec3(5, 5, 0));
    gun->Ammo = 0;
    Item* food = t.MakeItem("cannedFood", ItemType::Food, 20, Vec3(-5, 5, 0));
    Collider* other = (c.gun ? gun->GetGameObject() : food->GetGameObject())->GetComponent<Collider>();
    box->OnTriggerEnter(other);
    box->OnTriggerEnter(other);  // touching again changes nothing
    EXPECT_EQ(gun->Ammo, c.taken) << c.what;
    EXPECT_EQ(box->Ammo, c.left) << c.what;
    // The event reports cartridges changing hands, not a touch: the empty box meets a gun and
    // still sends none.
    EXPECT_EQ(t.analytics.Count(AmmoItem::kCollectedEvent), c.events) << c.what;
    EXPECT_TRUE(boxObject) << "the box stays in the world";
  }
}

TEST(AmmoItem, ABoxFillsTheHeldGunThatTouchesItAndInteractGivesLooseAmmunition) {
  GunWorld t;
  GameObject* boxObject = t.Make("templates/items/ammo_box.json", Vec3(0, 5, 0));
  auto* box = boxObject->GetComponent<AmmoItem>();
  box->Ammo = 18;
  t.w.Frames(1);
  Gun* gun = t.HeldPistol(Vec3(0, 5, -2));
  gun->Ammo = 0;
  gun->UpdateDisplay();
  // Carried into the box's trigger, as the hold moves a kinematic gun.
  for (int i = 0; i < 40 && gun->Ammo == 0; ++i) {
    // Moves 5 cm a frame from z = -2. The last step, i = 39, would reach -0.05, beside the box's
    // middle; the loop stops as soon as the trigger has filled the gun.
    gun->GetItem()->GetBody()->MovePosition(Vec3(0, 5, -2 + 0.05f * static_cast<float>(i)));
    t.w.Frames(1);
  }
  EXPECT_EQ(gun->Ammo, 18);
  EXPECT_EQ(box->Ammo, 0);
  EXPECT_EQ(box->HintText(), "0 ammo");
  // UpdateDisplay is not called again here: taking the cartridges refreshes the label of the held
  // gun.
  EXPECT_EQ(t.label->GetText(), "9/18 ammo");
  EXPECT_EQ(t.analytics.Count(AmmoItem::kCollectedEvent), 1);

  GameObject* second = t.Make("templates/items/ammo_box.json", Vec3(10, 5, 0));
  auto* full = second->GetComponent<AmmoItem>();
  EXPECT_EQ(full->HintText(), "18 ammo");
  bool raised = false;
  full->OnInteract.Add([&](bool value) { raised = value; });
  // A Ref reads as null once its object is destroyed, which a plain pointer cannot show.
  Ref<GameObject> alive = second;
  full->Interact();
  t.w.Frames(1);
  // Interacting adds to the player's loose count even though a pistol is in hand; touching with
  // the gun fills the gun.
  EXPECT_EQ(t.player->Ammo, 18);
  EXPECT_TRUE(raised);
  EXPECT_FALSE(alive) << "taken boxes are removed";
}

}  // namespace
}  // namespace ItemTests
