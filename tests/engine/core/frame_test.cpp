// The frame loop's contract: lifecycle order, routines, deferred and delayed destroys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"

using namespace engine;

namespace {

// The log is global because it must outlive the components: OnDestroy is recorded by an object
// that is gone when the test reads the list. SetUp clears it, as tests would otherwise see each
// other's calls.
std::vector<std::string> g_calls;

// Writes one "tag.Method" entry for each lifecycle call, so a test can compare the whole order
// with a plain list of strings.
struct Recorder : Component {
  std::string tag;
  explicit Recorder(std::string t) : tag(std::move(t)) {}
  void Awake() override { g_calls.push_back(tag + ".Awake"); }
  void OnEnable() override { g_calls.push_back(tag + ".OnEnable"); }
  void Start() override { g_calls.push_back(tag + ".Start"); }
  void FixedUpdate() override { g_calls.push_back(tag + ".FixedUpdate"); }
  void Update() override { g_calls.push_back(tag + ".Update"); }
  void LateUpdate() override { g_calls.push_back(tag + ".LateUpdate"); }
  void OnDisable() override { g_calls.push_back(tag + ".OnDisable"); }
  void OnDestroy() override { g_calls.push_back(tag + ".OnDestroy"); }
};

// Notes whether a Recorder was already on the same object when Awake ran, which shows if Awake
// waited for the rest of the object to be built.
struct Sibling : Component {
  bool sawRecorder = false;
  void Awake() override { sawRecorder = gameObject()->GetComponent<Recorder>() != nullptr; }
};

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override { g_calls.clear(); }
  World world{42};
};

TEST_F(FrameTest, LifecycleRunsInTheDocumentedOrder) {
  GameObject* o = world.CreateObject("A");
  o->AddComponent<Recorder>("a");
  world.Frame(0.02f);
  world.Destroy(o);
  // The destroyed object still gets its fixed, normal and late update in this frame. OnDisable and
  // OnDestroy come only after them, at the end.
  world.Frame(0.02f);
  const std::vector<std::string> expected = {
      "a.Awake", "a.OnEnable", "a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate",
      "a.FixedUpdate", "a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"};
  EXPECT_EQ(g_calls, expected);
}

TEST_F(FrameTest, FixedStepsFollowTheClockNotTheFrameCount) {
  GameObject* o = world.CreateObject("A");
  o->AddComponent<Recorder>("a");
  // Counts calls since SetUp, so the expected numbers below are running totals and not calls per
  // frame.
  auto fixedCount = [] {
    int n = 0;
    for (auto& c : g_calls) n += c == "a.FixedUpdate";
    return n;
  };
  world.Frame(0.05f);  // two steps owed, 0.01 carried
  EXPECT_EQ(fixedCount(), 2);
  world.Frame(0.01f);  // the carried 0.01 completes a third
  EXPECT_EQ(fixedCount(), 3);
  // Nothing is carried over from the third step, and 0.005 is less than one step of 0.02, so this
  // frame runs no fixed update.
  world.Frame(0.005f);
  EXPECT_EQ(fixedCount(), 3);
}

TEST_F(FrameTest, ObjectsBuiltTogetherAwakeAfterTheWholeTreeExists) {
  world.resources().RegisterTemplate("Pref/Thing", [](World& w) {
    GameObject* o = w.CreateObject("Thing");
    // Sibling is added before Recorder on purpose. If Awake ran inside AddComponent, it would find
    // no Recorder; Instantiate has to hold it back until the template function has returned.
    o->AddComponent<Sibling>();
    o->AddComponent<Recorder>("t");
    return o;
  });
  GameObject* a = world.Instantiate("Pref/Thing", {1, 2, 3});
  GameObject* b = world.Instantiate("Pref/Thing");
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->GetComponent<Sibling>()->sawRecorder);
  EXPECT_NE(a, b);  // an independent copy each time
  EXPECT_EQ(a->transform().position(), Vec3(1, 2, 3));
  // An unknown path gives null and does not create an empty object.
  EXPECT_EQ(world.Instantiate("Pref/Missing"), nullptr);
}

TEST_F(FrameTest, DeactivationDisablesAndReactivationEnablesChildren) {
  GameObject* parent = world.CreateObject("P");
  GameObject* child = world.CreateObject("C", parent);
  child->AddComponent<Recorder>("c");
  world.Frame(0.02f);
  // Drops the calls from the first frame, so the list below holds only what the switching causes.
  // The frame run while the parent is inactive must add no update calls, and coming back must not
  // repeat Awake or Start.
  g_calls.clear();
  parent->SetActive(false);
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_EQ(world.Find("C"), nullptr);  // find sees active objects only
  world.Frame(0.02f);
  parent->SetActive(true);
  const std::vector<std::string> expected = {"c.OnDisable", "c.OnEnable"};
  EXPECT_EQ(g_calls, expected);
  // A path with a slash finds the child through its parent, now that both are active again.
  EXPECT_EQ(world.Find("P/C"), child);
}

TEST_F(FrameTest, DestroyIsDeferredToTheEndOfTheFrameAndRefsTurnNull) {
  GameObject* o = world.CreateObject("Doomed");
  GameObject* kid = world.CreateObject("Kid", o);
  // A Ref reads as false once its object is freed, while the plain pointers o and kid would dangle
  // after the frame. That is why the checks below go through the refs.
  Ref<GameObject> ref(o), kidRef(kid);
  world.Destroy(o);
  EXPECT_TRUE(ref);  // still valid for the rest of this frame
  world.Frame(0.02f);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(kidRef);
  EXPECT_EQ(world.Find("Kid"), nullptr);
}

TEST_F(FrameTest, ChildrenAddedAfterTheParentWasDestroyedGoWithIt) {
  GameObject* o = world.CreateObject("Wreck");
  world.Destroy(o);
  // Made under it later in the same frame (an effect placed on a car that is already going).
  GameObject* late = world.CreateObject("Explosion", o);
  GameObject* moved = world.CreateObject("Moved");
  // Reparenting is the second way to come under a doomed object. A destroy that collected the
  // children at the moment of the call would miss both this one and the one created late.
  moved->transform().SetParent(&o->transform());
  Ref<GameObject> lateRef(late), movedRef(moved);
  world.Frame(0.02f);
  EXPECT_FALSE(lateRef);
  EXPECT_FALSE(movedRef);
  world.Frame(0.02f);  // nothing left that points at the freed parent
}

TEST_F(FrameTest, DelayedDestroyWaitsForItsTime) {
  GameObject* o = world.CreateObject("Later");
  Ref<GameObject> ref(o);
  world.Destroy(o, 1.0f);
  // 49 frames of 0.02 reach 0.98 s, so the object must still exist. The fiftieth reaches 1.0,
  // where the small rounding error of the summed time must not delay the destroy by a frame.
  for (int i = 0; i < 49; ++i) world.Frame(0.02f);
  EXPECT_TRUE(ref) << "destroyed before 1 s";
  world.Frame(0.02f);  // time reaches 1.0
  EXPECT_FALSE(ref);
}

// Logs a label and the world time at each point where its routine runs, covering a timed wait, a
// wait for one frame and a nested routine.
struct Waiter : Component {
  std::vector<std::pair<std::string, double>> log;
  Routine Run() {
    log.push_back({"begin", world().time().time});
    co_await WaitForSeconds(1.0f);
    log.push_back({"after 1s", world().time().time});
    co_await NextFrame();
    log.push_back({"next frame", world().time().time});
    // The nested routine begins at once, and this one goes on only when it has finished. With the
    // start at 1.04 and a wait of 0.05 the due time is 1.09, so the first frame that reaches it is
    // 1.10.
    co_await Nested();
    log.push_back({"after nested", world().time().time});
  }
  Routine Nested() {
    log.push_back({"nested", world().time().time});
    co_await WaitForSeconds(0.05f);
  }
  // Start runs within the first frame, so "begin" carries that frame's time and not zero.
  void Start() override { StartCoroutine(Run()); }
};

TEST_F(FrameTest, WaitResumesInTheFirstFrameAtOrAfterItsTime) {
  GameObject* o = world.CreateObject("W");
  auto* w = o->AddComponent<Waiter>();
  for (int i = 0; i < 80; ++i) world.Frame(0.02f);
  ASSERT_EQ(w->log.size(), 5u);
  EXPECT_NEAR(w->log[0].second, 0.02, 1e-9);  // started in frame 1
  EXPECT_NEAR(w->log[1].second, 1.02, 1e-6);  // first frame whose time reached 0.02 + 1
  EXPECT_NEAR(w->log[2].second, 1.04, 1e-6);
  EXPECT_NEAR(w->log[3].second, 1.04, 1e-6);  // a nested routine starts in the same frame
  EXPECT_NEAR(w->log[4].second, 1.10, 1e-6);
}

TEST_F(FrameTest, WaitWithUnevenFramesResumesAtOrAfterNotBefore) {
  GameObject* o = world.CreateObject("W");
  auto* w = o->AddComponent<Waiter>();
  world.Frame(0.3f);  // t = 0.3, begin
  world.Frame(0.6f);  // t = 0.9
  EXPECT_EQ(w->log.size(), 1u);
  world.Frame(0.5f);  // t = 1.4 >= 1.3
  // The wait began at 0.3 and is due at 1.3, so 0.9 is too early and 1.4 is the first frame past
  // it. The count is two and not three because the NextFrame wait that follows holds until another
  // frame.
  EXPECT_EQ(w->log.size(), 2u);
  EXPECT_NEAR(w->log[1].second, 1.4, 1e-6);
}

TEST_F(FrameTest, RoutinesStopWithTheirObject) {
  GameObject* o = world.CreateObject("W");
  auto* w = o->AddComponent<Waiter>();
  world.Frame(0.02f);
  EXPECT_EQ(world.RoutineCount(), 1u);
  o->SetActive(false);
  world.Frame(0.02f);
  EXPECT_EQ(world.RoutineCount(), 0u);
  // Start does not run a second time when the object comes back, so no new routine is made and the
  // log keeps its single "begin" entry.
  o->SetActive(true);
  for (int i = 0; i < 100; ++i) world.Frame(0.02f);
  EXPECT_EQ(w->log.size(), 1u);  // a stopped routine never resumes
}

// Only Update and Start calls, with a frame mark, for the switching cases below.
struct Updater : Component {
  std::string tag;
  explicit Updater(std::string t) : tag(std::move(t)) {}
  void Start() override { g_calls.push_back(tag + ".Start"); }
  void Update() override { g_calls.push_back(tag + ".Update"); }
};

// In the frame it is given, during its own Update, switches one target on or off (the
// component itself, or its object).
struct Switcher : Component {
  int atFrame = 0;
  Component* target = nullptr;
  bool object = false, on = true;
  void Update() override {
    if (world().time().frameCount != atFrame) return;
    if (object) {
      target->gameObject()->SetActive(on);
    } else {
      target->SetEnabled(on);
    }
  }
};

// A component that does not run waits outside the frame loop; switched back on it takes up its
// place again: in the same pass when the pass has not reached it yet, else from the next one.
TEST_F(FrameTest, SwitchedOffComponentsComeBackInTheirPlace) {
  struct Case {
    const char* name;
    bool switchFirst;  // the target comes before the switcher (its turn has passed)
    bool object;       // the object is switched, not the component
    bool startOff;     // off from the start (never started)
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"enabled after its turn", true, false, false, {"f2", "z.Update", "f3", "z.Update", "f4", "t.Update", "z.Update"}},
      {"enabled before its turn", false, false, false,
       {"f2", "z.Update", "f3", "t.Update", "z.Update", "f4", "t.Update", "z.Update"}},
      {"object activated after its turn", true, true, false,
       {"f2", "z.Update", "f3", "z.Update", "f4", "t.Update", "z.Update"}},
      {"object activated before its turn", false, true, false,
       {"f2", "z.Update", "f3", "t.Update", "z.Update", "f4", "t.Update", "z.Update"}},
      {"never started, enabled", false, false, true,
       {"f2", "z.Update", "f3", "z.Update", "f4", "t.Start", "t.Update", "z.Update"}},
      {"never started, object activated", true, true, true,
       {"f2", "z.Update", "f3", "z.Update", "f4", "t.Start", "t.Update", "z.Update"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World w{1};
    g_calls.clear();
    GameObject* so = w.CreateObject("S");
    GameObject* to = w.CreateObject("T");
    Switcher* sw = nullptr;
    Updater* t = nullptr;
    if (c.switchFirst) {
      t = to->AddComponent<Updater>("t");
      sw = so->AddComponent<Switcher>();
    } else {
      sw = so->AddComponent<Switcher>();
      t = to->AddComponent<Updater>("t");
    }
    w.CreateObject("Z")->AddComponent<Updater>("z");
    auto off = [&] { c.object ? to->SetActive(false) : t->SetEnabled(false); };
    if (c.startOff) off();
    w.Frame(0.02f);  // frame 1: everything that runs starts
    if (!c.startOff) off();
    sw->target = t;
    sw->object = c.object;
    sw->atFrame = 3;  // frame 2 without the target, frame 3 turns it on
    g_calls.clear();
    for (int f = 2; f <= 4; ++f) {
      g_calls.push_back("f" + std::to_string(f));
      w.Frame(0.02f);
    }
    EXPECT_EQ(g_calls, c.expected);
  }
}

// Returning true reports the message as answered, which becomes the result of SendMessage below.
// Other names return false and leave hp alone.
struct Damageable : Component {
  int hp = 100;
  bool OnMessage(std::string_view name, const MessageArg& arg) override {
    if (name != "ApplyDamage") return false;
    hp -= MessageInt(arg);
    return true;
  }
};

TEST_F(FrameTest, ByNameMessagesReachEveryComponentThatAnswers) {
  GameObject* o = world.CreateObject("Enemy");
  auto* d = o->AddComponent<Damageable>();
  EXPECT_TRUE(o->SendMessage("ApplyDamage", 30));
  EXPECT_FALSE(o->SendMessage("Unknown", 1));
  // Only the known message took effect: 100 - 30 = 70.
  EXPECT_EQ(d->hp, 70);
}

}  // namespace
