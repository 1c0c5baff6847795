// Lifecycle order of behaviours: creation, activation, enable, destroy, passes.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/task/Task.h"

namespace {

// Points at the running fixture's trace, or is null between tests, when Tracer hooks record
// nothing.
std::vector<std::string>* g_trace = nullptr;
std::string g_nextTag = "t";  // the tag a new Tracer takes (Awake runs inside AddComponent)

// Writes each lifecycle hook as "tag:Hook" into the shared trace. The tag is copied from g_nextTag
// while the component is being built, so later changes to the global do not rename an existing
// tracer.
class Tracer : public engine::Behaviour {
  ENGINE_COMPONENT(Tracer)
  std::string tag = g_nextTag;
  void Awake() override { Log("Awake"); }
  void OnEnable() override { Log("OnEnable"); }
  void Start() override { Log("Start"); }
  void Update() override { Log("Update"); }
  void LateUpdate() override { Log("LateUpdate"); }
  void OnDisable() override { Log("OnDisable"); }
  void OnDestroy() override { Log("OnDestroy"); }
  void Log(const char* what) {
    if (g_trace) g_trace->push_back(tag + ":" + what);
  }
};

class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override { g_trace = &trace; }
  // Must happen before the members go: trace is declared after engine and so is destroyed first. A
  // hook run while the engine is torn down would otherwise write into a dead vector.
  void TearDown() override { g_trace = nullptr; }
  // The tag has to be set before AddComponent, because the tracer copies it on construction and
  // may already log Awake inside that call.
  Tracer* Add(engine::GameObject* go, std::string tag) {
    g_nextTag = std::move(tag);
    return go->AddComponent<Tracer>();
  }
  // Hands over the trace and leaves it empty, so each check sees only what happened since the last
  // Take.
  std::vector<std::string> Take() { return std::exchange(trace, {}); }
  engine::Engine engine;
  std::vector<std::string> trace;
};

using V = std::vector<std::string>;

TEST_F(LifecycleTest, ActiveCreationAwakesAtOnceAndStartsBeforeFirstUpdate) {
  auto* go = engine.GetScene().CreateObject("a");
  Add(go, "a");
  EXPECT_EQ(Take(), (V{"a:Awake", "a:OnEnable"}));
  // Start is not part of AddComponent. It waits for the first frame and runs there once, ahead of
  // Update.
  engine.Frame(0.016);
  EXPECT_EQ(Take(), (V{"a:Start", "a:Update", "a:LateUpdate"}));
  engine.Frame(0.016);
  EXPECT_EQ(Take(), (V{"a:Update", "a:LateUpdate"}));
}

TEST_F(LifecycleTest, InactiveObjectAwakesAtFirstActivationOnly) {
  auto* go = engine.GetScene().CreateObject("a", nullptr, false);
  Add(go, "a");
  engine.Frame(0.016);
  EXPECT_TRUE(Take().empty());
  go->SetActive(true);
  EXPECT_EQ(Take(), (V{"a:Awake", "a:OnEnable"}));
  // The second activation brings OnEnable but no further Awake, which runs once in a component's
  // life.
  go->SetActive(false);
  go->SetActive(true);
  EXPECT_EQ(Take(), (V{"a:OnDisable", "a:OnEnable"}));
}

TEST_F(LifecycleTest, ParentActivationReachesChildrenAndStopsAtInactiveChild) {
  auto& scene = engine.GetScene();
  auto* parent = scene.CreateObject("p", nullptr, false);
  // The child is active itself but sits under an inactive parent, so adding a tracer to it
  // triggers no hook yet.
  auto* child = scene.CreateObject("c", &parent->GetTransform());
  auto* off = scene.CreateObject("off", &parent->GetTransform(), false);
  Add(parent, "p");
  Add(child, "c");
  Add(off, "off");
  EXPECT_TRUE(Take().empty());
  // Goes down the tree parent first, finishing Awake and OnEnable of one object before the next.
  // The object `off` keeps its own inactive flag and stays silent with everything below it.
  parent->SetActive(true);
  EXPECT_EQ(Take(), (V{"p:Awake", "p:OnEnable", "c:Awake", "c:OnEnable"}));
  EXPECT_TRUE(child->ActiveInHierarchy());
  EXPECT_FALSE(off->ActiveInHierarchy());
  parent->SetActive(false);
  EXPECT_EQ(Take(), (V{"p:OnDisable", "c:OnDisable"}));
  EXPECT_TRUE(child->ActiveSelf());
  EXPECT_FALSE(child->ActiveInHierarchy());
}

TEST_F(LifecycleTest, DisabledBehaviourAwakesButIsNotEnabledOrUpdated) {
  auto* go = engine.GetScene().CreateObject("a", nullptr, false);
  auto* t = Add(go, "a");
  // Being disabled holds back OnEnable, Start and the updates, but not Awake, which depends only
  // on the object becoming active.
  t->SetEnabled(false);
  go->SetActive(true);
  EXPECT_EQ(Take(), (V{"a:Awake"}));
  engine.Frame(0.016);
  EXPECT_TRUE(Take().empty());
  t->SetEnabled(true);
  engine.Frame(0.016);
  EXPECT_EQ(Take(), (V{"a:OnEnable", "a:Start", "a:Update", "a:LateUpdate"}));
}

// Creates one object and destroys another from inside its own Update, to show how the scene copes
// with changes during a pass.
class Spawner : public engine::Behaviour {
  ENGINE_COMPONENT(Spawner)
  engine::GameObject* victim = nullptr;
  // Limits the work to the first Update. Without it each frame would spawn another object and pass
  // the old victim pointer to Destroy again.
  bool done = false;
  void Update() override {
    if (done) return;
    done = true;
    auto* go = engine::GameObject::Create("spawned");
    g_nextTag = "s";
    go->AddComponent<Tracer>();
    if (victim) engine::Destroy(victim);
  }
};

TEST_F(LifecycleTest, CreatedDuringUpdateStartsNextFrameDestroyedAtFrameEnd) {
  auto& scene = engine.GetScene();
  auto* victim = scene.CreateObject("victim");
  Add(victim, "v");
  auto* spawner = scene.CreateObject("spawner")->AddComponent<Spawner>();
  spawner->victim = victim;
  // Drops the victim's Awake and OnEnable, so the next check begins with the frame.
  Take();
  engine.Frame(0.016);
  // The victim still gets its LateUpdate in the frame of the Destroy call; the spawned object
  // is awake at once but first updated in the next frame.
  EXPECT_EQ(Take(), (V{"v:Start", "v:Update", "s:Awake", "s:OnEnable", "v:LateUpdate",
                       "v:OnDisable", "v:OnDestroy"}));
  EXPECT_EQ(scene.Find("victim"), nullptr);
  engine.Frame(0.016);
  EXPECT_EQ(Take(), (V{"s:Start", "s:Update", "s:LateUpdate"}));
}

TEST_F(LifecycleTest, DestroyingParentDestroysChildrenOnce) {
  auto& scene = engine.GetScene();
  auto* parent = scene.CreateObject("p");
  auto* child = scene.CreateObject("c", &parent->GetTransform());
  Add(parent, "p");
  Add(child, "c");
  engine.Frame(0.016);
  Take();
  // The child is named on its own as well as through its parent, and the parent twice. All of
  // these requests must come down to one OnDisable and one OnDestroy per object.
  engine::Destroy(parent);
  engine::Destroy(child);
  engine::Destroy(parent);
  engine.Frame(0.016);
  // Two tracers with one Update and one LateUpdate each make four entries. Adding a tracer or a
  // hook to this test means changing the 4 too.
  trace.erase(trace.begin(), trace.begin() + 4);  // the frame's Update and LateUpdate
  EXPECT_EQ(Take(), (V{"p:OnDisable", "p:OnDestroy", "c:OnDisable", "c:OnDestroy"}));
  EXPECT_TRUE(scene.Objects().empty());
  EXPECT_EQ(scene.BehaviourCount(), 0u);
}

TEST_F(LifecycleTest, DestroyComponentKeepsObject) {
  auto* go = engine.GetScene().CreateObject("a");
  auto* t = Add(go, "a");
  Take();
  engine::Destroy(t);
  EXPECT_EQ(go->GetComponent<Tracer>(), nullptr);  // gone for queries at once
  // Queries skip the component straight away, but its OnDisable and OnDestroy wait for the frame.
  engine.Frame(0.016);
  EXPECT_EQ(Take(), (V{"a:OnDisable", "a:OnDestroy"}));
  EXPECT_TRUE(go->Components().empty());
}

TEST_F(LifecycleTest, QueriesFindDerivedTypesAndRespectInactive) {
  auto& scene = engine.GetScene();
  auto* root = scene.CreateObject("root");
  // The inactive object sits in the middle, so the leaf is active itself and yet not in the
  // hierarchy. Searches must pass over it unless asked to include inactive objects.
  auto* mid = scene.CreateObject("mid", &root->GetTransform(), false);
  auto* leaf = scene.CreateObject("leaf", &mid->GetTransform());
  auto* t = Add(leaf, "x");
  EXPECT_EQ(root->GetComponentInChildren<Tracer>(), nullptr);
  EXPECT_EQ(root->GetComponentInChildren<Tracer>(true), t);
  EXPECT_EQ(root->GetComponentInChildren<engine::Behaviour>(true), t);
  EXPECT_EQ(root->GetComponentsInChildren<Tracer>(true).size(), 1u);
  // Takes no flag, so it skips the tracer until `mid` is activated.
  EXPECT_EQ(engine::FindObjectOfType<Tracer>(), nullptr);
  mid->SetActive(true);
  EXPECT_EQ(engine::FindObjectOfType<Tracer>(), t);
  EXPECT_EQ(engine::GameObject::Find("root/mid/leaf"), leaf);
  EXPECT_EQ(root->GetTransform().Find("mid/leaf"), &leaf->GetTransform());
}

// Holds a reference to another object of the same tree, the case a plain copy would get wrong.
class Pointer : public engine::Behaviour {
  ENGINE_COMPONENT(Pointer)
  engine::GameObject* target = nullptr;
  int awakes = 0;
  void Awake() override { ++awakes; }
  // A copied component starts with the original's pointer. The map swaps it for the matching
  // object in the copy. Without this step the copy would go on pointing into the original tree.
  void RemapReferences(const engine::ObjectMap& map) override { target = map.Map(target); }
};

TEST_F(LifecycleTest, InstantiateCopiesTreeRemapsReferencesAndAwakesOnce) {
  auto& scene = engine.GetScene();
  // Created inactive so that nothing awakes before the copy is made, which lets the two awake
  // counters be told apart.
  auto* original = scene.CreateObject("fish", nullptr, false);
  auto* fin = scene.CreateObject("fin", &original->GetTransform());
  fin->GetTransform().SetLocalPosition({1, 2, 3});
  auto* p = original->AddComponent<Pointer>();
  p->target = fin;
  auto* copy = engine::Instantiate(*original);
  EXPECT_FALSE(copy->ActiveSelf());  // keeps the original's state
  copy->SetActive(true);
  auto* cp = copy->GetComponent<Pointer>();
  ASSERT_NE(cp, nullptr);
  EXPECT_NE(cp, p);
  // The target must be the copy's own first child, not the original fin. The position check after
  // it shows that the transform values came along.
  EXPECT_EQ(cp->target, &copy->GetTransform().GetChild(0)->GetGameObject());
  EXPECT_EQ(cp->target->GetTransform().LocalPosition(), (engine::Vector3{1, 2, 3}));
  EXPECT_EQ(cp->awakes, 1);
  // The original was never activated, so neither copying it nor activating the copy may awake it.
  EXPECT_EQ(p->awakes, 0);
}

TEST_F(LifecycleTest, DontDestroyOnLoadSurvivesUnload) {
  auto& scene = engine.GetScene();
  auto* keep = scene.CreateObject("keep");
  scene.CreateObject("child", &keep->GetTransform());
  scene.CreateObject("drop");
  // Marks only the root, yet its child has to survive as well. Two of the three objects remain
  // after the unload.
  engine::DontDestroyOnLoad(keep);
  scene.UnloadNonPersistent();
  ASSERT_EQ(scene.Objects().size(), 2u);
  EXPECT_NE(scene.Find("keep/child"), nullptr);
}

// Throws from one hook: a std::exception, or something else when `odd` is set.
class Thrower : public engine::Behaviour {
  ENGINE_COMPONENT(Thrower)
 public:
  std::string hook;
  bool odd = false;
  void Awake() override { Throw("Awake"); }
  void OnEnable() override { Throw("OnEnable"); }
  void Start() override { Throw("Start"); }
  void Update() override { Throw("Update"); }
  void OnDisable() override { Throw("OnDisable"); }
  void OnDestroy() override { Throw("OnDestroy"); }

 private:
  // Each hook passes its own name, and only the one chosen in `hook` throws. The int stands for
  // exceptions that a handler for std::exception would miss.
  void Throw(const char* now) {
    if (hook != now) return;
    if (odd) throw 42;
    throw std::runtime_error("boom");
  }
};

// Resumes every frame and never finishes by itself, so the task can only disappear together with
// its owner.
engine::Task WaitForever() {
  for (;;) co_await engine::NextFrame{};
}

// However a behaviour goes (its component or its object destroyed, disabled, the object
// deactivated), a hook that throws is logged with the component, the hook and the object, and
// the frame, the other behaviours of the object and the teardown go on.
TEST_F(LifecycleTest, AThrowingHookIsLoggedAndTheFrameGoesOn) {
  // Frame means that nothing is done beforehand: the throw comes from Start or Update as the frame
  // runs them.
  enum class Way { DestroyComponent, DestroyObject, Disable, Deactivate, Frame };
  struct Case {
    const char* hook;
    Way way;
    bool odd;
  } cases[] = {
      {"OnDestroy", Way::DestroyComponent, false}, {"OnDisable", Way::DestroyComponent, false},
      {"OnDestroy", Way::DestroyObject, false},    {"OnDestroy", Way::DestroyObject, true},
      {"OnDisable", Way::Disable, false},          {"OnDisable", Way::Deactivate, true},
      {"Update", Way::Frame, true},                {"Start", Way::Frame, false},
  };
  for (const Case& c : cases) {
    const std::string label = std::string(c.hook) + (c.odd ? " (not a std::exception)" : "");
    auto* go = engine.GetScene().CreateObject("rock");
    auto* thrower = go->AddComponent<Thrower>();
    // Set after AddComponent, so Awake and OnEnable have already run on the active object. Naming
    // either of them in a case would have no effect here.
    thrower->hook = c.hook;
    thrower->odd = c.odd;
    // Added after the thrower on the same object, so it shows whether a sibling still gets its
    // hooks after the throw.
    auto* task = Add(go, "t");
    task->StartTask(WaitForever());
    Take();
    // Capturing starts before the switch, because deactivating runs OnDisable inside the call and
    // not in the frame.
    engine::Log::StartCapture();
    switch (c.way) {
      case Way::DestroyComponent: engine::Destroy(thrower); break;
      case Way::DestroyObject: engine::Destroy(go); break;
      case Way::Disable: thrower->SetEnabled(false); break;
      case Way::Deactivate: go->SetActive(false); break;
      case Way::Frame: break;
    }
    EXPECT_NO_THROW(engine.Frame(0.016)) << label;
    // For the Deactivate case this reads "Thrower.OnDisable on 'rock': an unknown exception",
    // since a thrown int carries no text.
    const std::string expected = std::string("Thrower.") + c.hook + " on 'rock': " + (c.odd ? "an unknown exception" : "boom");
    EXPECT_TRUE(engine::Log::CapturedContains(expected)) << label;
    engine::Log::StopCapture();
    if (c.way == Way::DestroyObject) {
      // The sibling still went the whole way at the frame's end, and its task with it.
      V seen = Take();
      // Guards the end() - 2 below. Only the last two entries are compared, because the sibling's
      // Start and updates from the same frame come before them.
      ASSERT_GE(seen.size(), 2u) << label;
      EXPECT_EQ(V(seen.end() - 2, seen.end()), (V{"t:OnDisable", "t:OnDestroy"})) << label;
      EXPECT_EQ(engine.GetScene().Tasks().Count(), 0u) << label;
    } else {
      // In the other cases the rock is still there. It is removed before the next round so that
      // objects don't pile up and the scene ends empty.
      engine::Destroy(go);
      engine.Frame(0.016);
    }
    Take();
  }
  EXPECT_TRUE(engine.GetScene().Objects().empty());
}

}  // namespace
