// Multicast events: order, identity, and changes made while raising.
#include <gtest/gtest.h>

#include "engine/core/Event.h"

using Engine::Event;

namespace {
struct Listener {
  std::vector<std::string>* log;
  std::string name;
  void On(int v) { log->push_back(name + std::to_string(v)); }
  void Other(int) { log->push_back(name + "other"); }
};
}  // namespace

TEST(Event, RunsInOrderAndRemovesByIdentity) {
  std::vector<std::string> log;
  Listener a{&log, "a"}, b{&log, "b"};
  Event<int> e;
  e.Add(&a, &Listener::On);
  e.Add(&b, &Listener::On);
  e.Add(&a, &Listener::Other);
  // Appended rather than "f" + std::to_string(v): GCC 12 at -O3 reports a false
  // -Wrestrict overlap inside std::string's insert for that form.
  auto token = e.Add([&](int v) { log.push_back(std::string("f").append(std::to_string(v))); });
  e.Invoke(1);
  EXPECT_EQ(log, (std::vector<std::string>{"a1", "b1", "aother", "f1"}));

  log.clear();
  e.Remove(&a, &Listener::On);
  e.Remove(&b, &Listener::Other);  // absent: nothing happens
  e.Remove(token);
  e.Remove(token);
  e.Invoke(2);
  EXPECT_EQ(log, (std::vector<std::string>{"b2", "aother"}));
}

TEST(Event, ChangesWhileRaisingApplyToTheNextRaise) {
  std::vector<std::string> log;
  Event<> e;
  Engine::EventToken second = 0;
  e.Add([&] {
    log.push_back("first");
    e.Remove(second);                        // still runs this time
    e.Add([&] { log.push_back("added"); });  // runs next time
  });
  second = e.Add([&] { log.push_back("second"); });
  e.Invoke();
  EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
  log.clear();
  e.Invoke();
  EXPECT_EQ(log, (std::vector<std::string>{"first", "added"}));
}
