#include "engine/ui/HoldButton.h"
#include "tests/ui/UiFixture.h"

namespace UiTest {
namespace {

TEST(UiEvents, HitTestingHonoursOrderRaycastTargetsAndGroups) {
  UiWorld w(Vec2(800, 600));
  EventSystem* es = w.MakeEventSystem();
  GameObject* canvas = w.MakeCanvas(0);
  Image* back = w.MakeImage("back", canvas, Vec2(0), Vec2(400, 400));
  Image* front = w.MakeImage("front", canvas, Vec2(100, 100), Vec2(100, 100));
  const Vec2 p(150, 150);
  EXPECT_EQ(es->Raycast(p), front->GetGameObject());  // later sibling draws on top
  EXPECT_EQ(es->RaycastAll(p).size(), 2u);
  EXPECT_EQ(es->Raycast(Vec2(50, 50)), back->GetGameObject());
  EXPECT_EQ(es->Raycast(Vec2(500, 500)), nullptr);

  front->raycastTarget = false;
  EXPECT_EQ(es->Raycast(p), back->GetGameObject());
  front->raycastTarget = true;

  auto* group = front->GetGameObject()->AddComponent<CanvasGroup>();
  group->blocksRaycasts = false;
  EXPECT_EQ(es->Raycast(p), back->GetGameObject());
  group->blocksRaycasts = true;

  front->GetGameObject()->SetActive(false);
  EXPECT_EQ(es->Raycast(p), back->GetGameObject());
  front->GetGameObject()->SetActive(true);

  // A higher sorting order wins over creation order; a group on a parent
  // passes pointers through the whole subtree.
  GameObject* overlay = w.MakeCanvas(5);
  Image* popup = w.MakeImage("popup", overlay, Vec2(120, 120), Vec2(50, 50));
  GameObject* under = w.MakeCanvas(-5);
  w.MakeImage("under", under, Vec2(0), Vec2(800, 600));
  EXPECT_EQ(es->Raycast(p), popup->GetGameObject());
  overlay->AddComponent<CanvasGroup>()->blocksRaycasts = false;
  EXPECT_EQ(es->Raycast(p), front->GetGameObject());
}

TEST(UiEvents, ClickNeedsPressAndReleaseOnTheSameButton) {
  UiWorld w(Vec2(800, 600));
  w.MakeEventSystem();
  GameObject* canvas = w.MakeCanvas();
  Image* img = w.MakeImage("button", canvas, Vec2(100, 100), Vec2(100, 50));
  auto* button = img->GetGameObject()->AddComponent<Button>();
  // A raycast child (an icon) forwards to the button above it.
  w.MakeImage("icon", img->GetGameObject(), Vec2(5, 5), Vec2(20, 20));
  Image* other = w.MakeImage("other", canvas, Vec2(400, 100), Vec2(100, 50));
  int clicks = 0;
  button->onClick.Add([&] { ++clicks; });
  const Vec2 on(150, 120), icon(110, 110), off(450, 120);

  w.Frame({UiWorld::Down(on)});
  w.Frame({UiWorld::Up(on)});
  EXPECT_EQ(clicks, 1);

  w.Frame({UiWorld::Down(icon)});
  w.Frame({UiWorld::Up(on)});
  EXPECT_EQ(clicks, 2);

  // Pressed, then released elsewhere: no click.
  w.Frame({UiWorld::Down(on)});
  w.Frame({UiWorld::Hold(off)});
  w.Frame({UiWorld::Up(off)});
  EXPECT_EQ(clicks, 2);
  // Pressed elsewhere, released on the button: no click either.
  w.Frame({UiWorld::Down(off)});
  w.Frame({UiWorld::Up(on)});
  EXPECT_EQ(clicks, 2);

  // Not interactable, or inside a non-interactable group: no click.
  button->interactable = false;
  w.Frame({UiWorld::Down(on)});
  w.Frame({UiWorld::Up(on)});
  button->interactable = true;
  auto* group = canvas->AddComponent<CanvasGroup>();
  group->interactable = false;
  w.Frame({UiWorld::Down(on)});
  w.Frame({UiWorld::Up(on)});
  EXPECT_EQ(clicks, 2);
  group->interactable = true;

  // The button dimmed while pressed and back to normal after.
  img->GetGameObject()->GetComponent<Image>()->color = Color(1);
  w.Frame({UiWorld::Down(on)});
  EXPECT_EQ(img->Tint(), button->pressedColor);
  w.Frame({UiWorld::Up(on)});
  EXPECT_EQ(clicks, 3);
  (void)other;
}

TEST(UiEvents, HoldButtonsSeeDownAndUpPerFinger) {
  UiWorld w(Vec2(800, 600));
  w.MakeEventSystem();
  GameObject* canvas = w.MakeCanvas();
  auto* gas = w.MakeImage("gas", canvas, Vec2(600, 0), Vec2(100, 100))->GetGameObject()->AddComponent<PointerLog>();
  auto* left = w.MakeImage("left", canvas, Vec2(0, 0), Vec2(100, 100))->GetGameObject()->AddComponent<PointerLog>();
  using S = std::vector<std::string>;

  // Two fingers hold two controls at once.
  w.Frame({UiWorld::Down(Vec2(650, 50), 0)});
  w.Frame({UiWorld::Hold(Vec2(650, 50), 0), UiWorld::Down(Vec2(50, 50), 1)});
  EXPECT_EQ(gas->events, (S{"down0"}));
  EXPECT_EQ(left->events, (S{"down1"}));

  // The first finger slides off the gas button and lifts: up, no click.
  w.Frame({UiWorld::Hold(Vec2(400, 300), 0), UiWorld::Hold(Vec2(50, 50), 1)});
  w.Frame({UiWorld::Up(Vec2(400, 300), 0), UiWorld::Hold(Vec2(50, 50), 1)});
  EXPECT_EQ(gas->events, (S{"down0", "drag0", "up0"}));
  EXPECT_EQ(left->events, (S{"down1"}));

  // The second finger lifts where it landed: up and click.
  w.Frame({UiWorld::Up(Vec2(50, 50), 1)});
  EXPECT_EQ(left->events, (S{"down1", "up1", "click1"}));

  // A finger that disappears without an end is let go, without a click; a
  // cancelled touch likewise.
  w.Frame({UiWorld::Down(Vec2(650, 50), 2)});
  w.Frame({});
  EXPECT_EQ(gas->events.back(), "up2");
  w.Frame({UiWorld::Down(Vec2(650, 50), 3)});
  w.Frame({PointerSample{3, Vec2(650, 50), false, true, true}});
  EXPECT_EQ(gas->events.back(), "up3");

  // A control destroyed while held gets nothing more and nothing crashes.
  w.Frame({UiWorld::Down(Vec2(50, 50), 4)});
  DestroyImmediate(left->GetGameObject());
  w.Frame({UiWorld::Up(Vec2(50, 50), 4)});
}

TEST(UiEvents, HoldButtonReportsPressReleaseAndClickAndLetsGoWhenHidden) {
  UiWorld w(Vec2(800, 600));
  w.MakeEventSystem();
  GameObject* canvas = w.MakeCanvas();
  auto* gas = w.MakeImage("gas", canvas, Vec2(600, 0), Vec2(100, 100))->GetGameObject()->AddComponent<HoldButton>();
  std::vector<std::string> events;
  gas->OnPressDown.Add([&] { events.push_back("down"); });
  gas->OnPressUp.Add([&] { events.push_back("up"); });
  gas->OnClicked.Add([&] { events.push_back("click"); });
  using S = std::vector<std::string>;
  const Vec2 on(650, 50);

  w.Frame({UiWorld::Down(on, 0)});
  w.Frame({UiWorld::Hold(on, 0), UiWorld::Down(on, 1)});  // a second finger taps it: a click, no second press
  EXPECT_TRUE(gas->IsHeld());
  w.Frame({UiWorld::Up(on, 1), UiWorld::Hold(on, 0)});
  EXPECT_TRUE(gas->IsHeld()) << "only the finger that pressed releases";
  w.Frame({UiWorld::Up(on, 0)});
  EXPECT_EQ(events, (S{"down", "click", "up", "click"}));

  // Hidden with the finger on it: released at once, and not again when the finger lifts.
  events.clear();
  w.Frame({UiWorld::Down(on, 2)});
  gas->GetGameObject()->SetActive(false);
  EXPECT_EQ(events, (S{"down", "up"}));
  EXPECT_FALSE(gas->IsHeld());
  w.Frame({UiWorld::Up(on, 2)});
  gas->GetGameObject()->SetActive(true);
  w.Frame({});
  EXPECT_EQ(events, (S{"down", "up"}));
}

TEST(UiEvents, SliderNotifiesOnlyThroughSetValue) {
  UiWorld w(Vec2(800, 600));
  w.MakeEventSystem();
  GameObject* canvas = w.MakeCanvas();
  Image* track = w.MakeImage("slider", canvas, Vec2(100, 100), Vec2(200, 20));
  RectTransform* fill = w.MakeRect("fill", track->GetGameObject(), Vec2(0), Vec2(0));
  auto* slider = track->GetGameObject()->AddComponent<Slider>();
  slider->fillRect = fill;
  slider->SetMinValue(1);
  slider->SetMaxValue(5);
  std::vector<float> seen;
  slider->onValueChanged.Add([&](float v) { seen.push_back(v); });

  slider->SetValueWithoutNotify(3);
  EXPECT_EQ(slider->Value(), 3);
  EXPECT_TRUE(seen.empty());
  EXPECT_FLOAT_EQ(fill->anchorMax.x, 0.5f);  // visuals follow even without notification

  slider->SetValue(9);  // clamped
  slider->SetValue(9);  // unchanged: no second notification
  slider->SetValue(-2);
  EXPECT_EQ(seen, (std::vector<float>{5, 1}));

  slider->SetWholeNumbers(true);
  seen.clear();
  slider->SetValue(2.6f);
  EXPECT_EQ(seen, (std::vector<float>{3}));
  slider->SetValueWithoutNotify(4.2f);
  EXPECT_EQ(slider->Value(), 4);
  EXPECT_EQ(seen.size(), 1u);

  // Dragging along the track sets the value with notification.
  seen.clear();
  w.Frame({UiWorld::Down(Vec2(100, 110))});
  w.Frame({UiWorld::Hold(Vec2(250, 110))});
  w.Frame({UiWorld::Up(Vec2(250, 110))});
  EXPECT_EQ(seen, (std::vector<float>{1, 4}));
}

}  // namespace
}  // namespace UiTest
