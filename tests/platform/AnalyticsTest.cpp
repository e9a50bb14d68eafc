// Design events: the first launch once per installation, every event as one JSON line.
#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/platform/PlatformFixture.h"

using namespace Rustwind;
using Engine::Analytics::AnalyticsSdk;

namespace {
// Reads back analytics.jsonl, so the tests check what reached the disk and not what the component
// says it sent. The data folder is emptied before each test, so the list starts from nothing.
class AnalyticsTest : public PlatformTests::Fixture {
 protected:
  // The events recorded so far, in order, from analytics.jsonl.
  static std::vector<std::string> RecordedEvents() {
    std::vector<std::string> out;
    // A missing file reads as empty text, so a run without events gives an empty list.
    std::istringstream in(Engine::ReadFile(AnalyticsSdk::EventsFile()).value_or(""));
    for (std::string line; std::getline(in, line);) {
      // With exceptions off, a line that is not JSON gives a discarded value, which fails the
      // object check and prints the line.
      const auto j = nlohmann::json::parse(line, nullptr, false);
      EXPECT_TRUE(j.is_object() && j.size() == 2 && j["time"].is_string() && j["event"].is_string()) << line;
      if (j.is_object() && j.contains("event")) out.push_back(j["event"].get<std::string>());
    }
    return out;
  }
  // A new run of the application: SDK and settings as a new process finds them.
  static void Relaunch() {
    // Neither step empties the data folder, unlike FreshProcess: the events and FIRST_SESSION of
    // the earlier run must still be there.
    AnalyticsSdk::Get().Reset();
    Engine::Settings::Reload();
  }
};
}  // namespace

TEST_F(AnalyticsTest, FirstLaunchIsReportedOncePerInstallation) {
  {
    // The inner scope ends the first run, so its component is gone before Relaunch.
    TestSupport::World run;
    run.Make("analytics")->AddComponent<AnalyticsIntegration>();
    EXPECT_EQ(RecordedEvents(), std::vector<std::string>{"first game launch"});
    EXPECT_EQ(Engine::Settings::GetInt("FIRST_SESSION"), 1);
  }
  Relaunch();
  {
    TestSupport::World run;
    run.Make("analytics")->AddComponent<AnalyticsIntegration>();
    AnalyticsIntegration::Instance()->SendEvent("car started");
  }
  EXPECT_EQ(RecordedEvents(), (std::vector<std::string>{"first game launch", "car started"}));
}

TEST_F(AnalyticsTest, EventsPassUnchangedAndSubscribersSeeAllButTheFirstLaunch) {
  std::vector<std::string> seen;
  // Subscribed before the component exists, so an announcement of the first launch would land in
  // seen and break the comparison. The event is static and outlives seen; TearDown clears it.
  AnalyticsIntegration::OnAnalyticsEventSent.Add([&](const std::string& e) { seen.push_back(e); });
  w.Make("analytics")->AddComponent<AnalyticsIntegration>();
  AnalyticsIntegration* a = AnalyticsIntegration::Instance();
  Engine::LogCapture log;
  // The last name holds a real line break. Unescaped, it would split one record into two for
  // getline.
  for (const char* e : {"all wheels installed", "Wheel installed", "lights on", "death_low_food", "say \"hi\"\nnow"})
    a->SendEvent(e);

  const std::vector<std::string> sent = {"all wheels installed", "Wheel installed", "lights on", "death_low_food",
                                         "say \"hi\"\nnow"};
  EXPECT_EQ(seen, sent);
  std::vector<std::string> expected = {"first game launch"};
  expected.insert(expected.end(), sent.begin(), sent.end());
  EXPECT_EQ(RecordedEvents(), expected) << "one line per event, even with quotes and a line break in the name";
  EXPECT_TRUE(log.Contains("lights on")) << "events go to the engine log as well";
}

TEST_F(AnalyticsTest, SendBeforeCreationSetsTheBackEndUpFirst) {
  auto* go = w.Make("analytics");
  go->SetActive(false);
  auto* a = go->AddComponent<AnalyticsIntegration>();  // creation step not run yet
  a->SendEvent("killed enemy");
  EXPECT_EQ(RecordedEvents(), (std::vector<std::string>{"first game launch", "killed enemy"}));
  go->SetActive(true);
  a->SendEvent("used pistol");
  // Both the early send and the later activation need the back end, yet the count stays 1. The
  // three events are the first launch and the two sends.
  EXPECT_EQ(AnalyticsSdk::Get().InitializeCount(), 1) << "the back end is set up once per component";
  EXPECT_EQ(RecordedEvents().size(), 3u);
}
