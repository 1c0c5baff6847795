/*
 * Checks that object trees described in JSON turn into live scene objects, and that live trees
 * turn back into JSON. One fish description feeds the building, writing and error tests: a
 * Template wraps it, Instantiate builds it, and the results are read off the Probe components. The
 * error tests damage the description at one place per case and expect an exception naming
 * template, object and field, with the scene left as it was. Write is also tried on trees it must
 * refuse. The last test looks at the component registry alone, without an engine.
 */
#include <gtest/gtest.h>

#include "engine/asset/ComponentRegistry.h"
#include "engine/asset/SceneLoader.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "tests/engine/AssetTestKit.h"

using engine::GameObject;
using engine::Template;
using engine::TemplateError;
using nlohmann::json;
using assettest::Probe;

namespace {

// A fish with a body, a fin under the body, a hidden tail and a plain marker object.
json FishJson() {
  // Reference paths come in three forms here: from the top ("Body/Fin"), relative to the
  // component's own object ("./Fin", "../../Tail") and empty for the top itself. Other tests
  // address parts by index, so children/1 must stay the Tail and children/0/children/0 the Fin;
  // reordering them would redirect the error cases and the checks on written output.
  return json::parse(R"({
    "name": "Fish", "tag": "Player", "layer": 8,
    "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2],
    "components": [{ "type": "Probe", "fields": {
      "speed": 2.5, "count": 7, "flag": true, "label": "nemo", "offset": {"x": 1, "y": 0, "z": -1},
      "colour": "#ff000080", "steps": [1, 2, 3], "weight": 0.25,
      "target": "Body/Fin", "anchor": "Body", "partner": "Body", "group": ["Body", "Tail", ""],
      "prefab": null } }],
    "children": [
      { "name": "Body", "components": [{ "type": "Probe", "fields": { "target": "./Fin", "partner": "" } }],
        "children": [{ "name": "Fin", "layer": 3,
                       "components": [{ "type": "Probe", "enabled": false, "fields": { "target": "../../Tail" } }] }] },
      { "name": "Tail", "active": false, "components": [{ "type": "Marker" }] }
    ]
  })");
}

// GoogleTest makes a new fixture object per test, so objects built by one test do not reach the
// next.
class TemplateTest : public ::testing::Test {
 protected:
  engine::Engine engine_;
  // Must stay below engine_: members are initialised in declaration order, and this reference is
  // taken from the engine.
  engine::Scene& scene_ = engine_.GetScene();
};

TEST_F(TemplateTest, BuildsTheTreeWithItsValuesAndReferences) {
  Template tpl(FishJson(), "Prefabs/Fish");
  GameObject* fish = engine::Instantiate(tpl);
  ASSERT_NE(fish, nullptr);
  EXPECT_EQ(fish->Name(), "Fish");
  EXPECT_EQ(fish->Tag(), "Player");
  EXPECT_EQ(fish->Layer(), 8);
  EXPECT_EQ(fish->GetTransform().LocalPosition(), (engine::Vector3{1, 2, 3}));
  // Angles are compared with a tolerance, unlike the position and scale, which must come back
  // exactly.
  EXPECT_NEAR(fish->GetTransform().LocalEulerAngles().y, 90.0f, 1e-3f);
  EXPECT_EQ(fish->GetTransform().LocalScale(), (engine::Vector3{2, 2, 2}));

  GameObject* body = &fish->GetTransform().Find("Body")->GetGameObject();
  GameObject* fin = &fish->GetTransform().Find("Body/Fin")->GetGameObject();
  GameObject* tail = &fish->GetTransform().Find("Tail")->GetGameObject();
  EXPECT_EQ(fin->Layer(), 3);
  EXPECT_FALSE(tail->ActiveSelf());
  EXPECT_NE(tail->GetComponent<assettest::Marker>(), nullptr);

  auto* p = fish->GetComponent<Probe>();
  ASSERT_NE(p, nullptr);
  EXPECT_FLOAT_EQ(p->speed, 2.5f);
  EXPECT_EQ(p->count, 7);
  EXPECT_TRUE(p->flag);
  EXPECT_EQ(p->label, "nemo");
  EXPECT_EQ(p->offset, (engine::Vector3{1, 0, -1}));
  EXPECT_FLOAT_EQ(p->colour.r, 1.0f);
  EXPECT_FLOAT_EQ(p->colour.g, 0.0f);
  // The last two hex digits are alpha: 80 is 128, so 128/255, about 0.502.
  EXPECT_NEAR(p->colour.a, 128.0f / 255.0f, 1e-6f);
  EXPECT_EQ(p->steps, (std::vector<int>{1, 2, 3}));
  EXPECT_FLOAT_EQ(p->Weight(), 0.25f);
  EXPECT_EQ(p->target, fin);
  EXPECT_EQ(p->anchor, &body->GetTransform());
  EXPECT_EQ(p->partner, body->GetComponent<Probe>());
  // The empty third entry resolves to the fish itself, and the list keeps the order of the JSON.
  EXPECT_EQ(p->group, (std::vector<GameObject*>{body, tail, fish}));
  EXPECT_EQ(p->prefab, nullptr);

  // Relative paths start at the component's own object; "" is the top.
  EXPECT_EQ(body->GetComponent<Probe>()->target, fin);
  EXPECT_EQ(body->GetComponent<Probe>()->partner, p);
  // From the Fin, "../../Tail" climbs to the Body, then to the Fish, and goes down to the Tail.
  // The reference resolves although the Tail is inactive and comes later in the tree.
  EXPECT_EQ(fin->GetComponent<Probe>()->target, tail);
  EXPECT_FALSE(fin->GetComponent<Probe>()->Enabled());
}

// Compares the output of two writes rather than output against input, because Write leaves some
// things out: the root's active state and the Body's position do not appear.
TEST_F(TemplateTest, WriteThenBuildGivesTheSameTree) {
  Template tpl(FishJson(), "Prefabs/Fish");
  GameObject* first = engine::Instantiate(tpl);
  json written = Template::Write(*first);

  GameObject* second = engine::Instantiate(Template(written, "Prefabs/Copy"));
  json rewritten = Template::Write(*second);
  EXPECT_EQ(written, rewritten);

  // The copy points into itself, not into the first tree.
  auto* p = second->GetComponent<Probe>();
  // Both trees live in one scene under the same names, so a lookup across the scene could find the
  // first tree's Fin.
  EXPECT_EQ(p->target, &second->GetTransform().Find("Body/Fin")->GetGameObject());
  EXPECT_EQ(written["children"][1]["active"], false);
  EXPECT_EQ(written["children"][0]["children"][0]["components"][0]["enabled"], false);
  EXPECT_EQ(written["components"][0]["fields"]["group"], json::parse(R"(["Body", "Tail", ""])"));
  EXPECT_FALSE(written.contains("active"));
  EXPECT_FALSE(written["children"][0].contains("position"));
}

// Awake has to wait until children and references are in place, otherwise a component would see a
// half-built tree. The Probe records what it saw at that moment: its partner and the two direct
// children, Body and Tail.
TEST_F(TemplateTest, AwakeRunsOnceTheWholeTreeExistsAndHonoursStoredActiveState) {
  GameObject* fish = engine::Instantiate(Template(FishJson()));
  auto* p = fish->GetComponent<Probe>();
  EXPECT_TRUE(p->awoken);
  EXPECT_TRUE(p->partnerExistedAtAwake);
  EXPECT_EQ(p->childrenAtAwake, 2);

  json hidden = FishJson();
  // With the root stored as inactive, Awake is held back until SetActive(true), and the references
  // must still be in place by then.
  hidden["active"] = false;
  GameObject* stored = engine::Instantiate(Template(hidden));
  EXPECT_FALSE(stored->ActiveSelf());
  EXPECT_FALSE(stored->GetComponent<Probe>()->awoken);
  stored->SetActive(true);
  EXPECT_TRUE(stored->GetComponent<Probe>()->awoken);
  EXPECT_TRUE(stored->GetComponent<Probe>()->partnerExistedAtAwake);
}

TEST_F(TemplateTest, BuildsUnderAParent) {
  GameObject* holder = scene_.CreateObject("Holder");
  GameObject* fish = engine::Instantiate(Template(FishJson()), &holder->GetTransform());
  EXPECT_EQ(fish->GetTransform().Parent(), &holder->GetTransform());
  EXPECT_EQ(engine::GameObject::Find("Holder/Fish/Body/Fin"), &fish->GetTransform().Find("Body/Fin")->GetGameObject());
}

// One way to damage the fish, with the object path and field that the error must report.
struct ErrorCase {
  const char* what;
  const char* pointer;  // JSON pointer into FishJson() to replace
  const char* value;    // replacement JSON
  const char* objectPath;
  const char* field;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ErrorCase. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.what; }

class TemplateErrorTest : public TemplateTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(TemplateErrorTest, NamesTemplateObjectAndFieldAndLeavesNothingBehind) {
  const ErrorCase& c = GetParam();
  json j = FishJson();
  // The non-const operator[] also creates a missing last key. So /components/0/fields/sped adds an
  // unknown field, while /components/0/fields/speed overwrites an existing one.
  j[json::json_pointer(c.pointer)] = json::parse(c.value);
  size_t before = scene_.Objects().size();
  try {
    // Construction and building both sit inside the try, so an error counts whichever of the two
    // steps raises it.
    engine::Instantiate(Template(j, "Prefabs/Fish"));
    // FAIL returns from the test function, so the scene checks below are skipped when no error was
    // thrown.
    FAIL() << c.what << ": no error";
  } catch (const TemplateError& e) {
    EXPECT_EQ(e.TemplatePath(), "Prefabs/Fish") << c.what;
    EXPECT_EQ(e.ObjectPath(), c.objectPath) << c.what << ": " << e.what();
    EXPECT_EQ(e.Field(), c.field) << c.what << ": " << e.what();
    std::string message = e.what();
    EXPECT_NE(message.find("Prefabs/Fish"), std::string::npos) << message;
    EXPECT_NE(message.find(c.objectPath), std::string::npos) << message;
    EXPECT_NE(message.find(c.field), std::string::npos) << message;
  }
  // One frame runs before counting, so that objects whose removal waits for a frame are gone too.
  engine_.Frame(1.0 / 60);
  EXPECT_EQ(scene_.Objects().size(), before) << c.what;
  EXPECT_EQ(scene_.FindObjectOfType<Probe>(), nullptr) << c.what;
}

// Problems inside a component are reported as "Type.field", problems with an object's own keys by
// the bare key, and an unknown type by its own name. A bad list element is reported under the
// whole list, without its index. An object without a usable name appears as "?" at the end of its
// path.
INSTANTIATE_TEST_SUITE_P(
    Cases, TemplateErrorTest,
    ::testing::Values(
        ErrorCase{"unknown component type", "/children/1/components/0/type", R"("Nope")", "Fish/Tail", "Nope"},
        ErrorCase{"unknown field", "/components/0/fields/sped", "1", "Fish", "Probe.sped"},
        ErrorCase{"string for a float", "/components/0/fields/speed", R"("fast")", "Fish", "Probe.speed"},
        ErrorCase{"fraction for an int", "/components/0/fields/count", "1.5", "Fish", "Probe.count"},
        ErrorCase{"number for a bool", "/components/0/fields/flag", "1", "Fish", "Probe.flag"},
        ErrorCase{"bad list element", "/components/0/fields/steps", R"([1, "x"])", "Fish", "Probe.steps"},
        ErrorCase{"bad colour", "/components/0/fields/colour", R"("#ff00")", "Fish", "Probe.colour"},
        ErrorCase{"ill-typed property", "/components/0/fields/weight", "[]", "Fish", "Probe.weight"},
        ErrorCase{"missing object", "/children/0/components/0/fields/target", R"("./Gill")", "Fish/Body",
                  "Probe.target"},
        ErrorCase{"path above the top", "/components/0/fields/target", R"("../Sea")", "Fish", "Probe.target"},
        ErrorCase{"object without the component", "/components/0/fields/partner", R"("Tail")", "Fish",
                  "Probe.partner"},
        ErrorCase{"bad element of a reference list", "/components/0/fields/group", R"(["Body", "Gill"])", "Fish",
                  "Probe.group"},
        ErrorCase{"asset without a store", "/components/0/fields/prefab", R"("Prefabs/Spark")", "Fish",
                  "Probe.prefab"},
        ErrorCase{"short position", "/children/0/position", "[1, 2]", "Fish/Body", "position"},
        ErrorCase{"unknown object key", "/children/0/children/0/colour", "1", "Fish/Body/Fin", "colour"},
        ErrorCase{"child without a name", "/children/0/children/0/name", "7", "Fish/Body/?", "name"},
        ErrorCase{"enabled on a plain component", "/children/1/components/0/enabled", "false", "Fish/Tail",
                  "Marker.enabled"},
        ErrorCase{"fields not an object", "/children/1/components/0/fields", "[]", "Fish/Tail",
                  "Marker.fields"}),
    [](const ::testing::TestParamInfo<ErrorCase>& param) {
      std::string name = param.param.what;
      // Test names may hold only letters, digits and underscores, so "ill-typed property" becomes
      // ill_typed_property. Two cases that differ only in punctuation would collide. The cast is
      // needed because isalnum is undefined for negative char values.
      for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

TEST_F(TemplateTest, WriteRefusesWhatATemplateCannotHold) {
  GameObject* root = scene_.CreateObject("Root");
  GameObject* outside = scene_.CreateObject("Outside");
  // The target is a live object but not below Root, so no path inside the template could describe
  // it.
  root->AddComponent<Probe>()->target = outside;
  try {
    Template::Write(*root);
    FAIL() << "a reference out of the tree was written";
  } catch (const TemplateError& e) {
    EXPECT_EQ(e.Field(), "Probe.target");
  }
  // Clears the first problem, as a null reference can be written; otherwise Write would stop at
  // Root again and never report the child.
  root->GetComponent<Probe>()->target = nullptr;
  scene_.CreateObject("Child", &root->GetTransform())->AddComponent<assettest::Unlisted>();
  try {
    Template::Write(*root);
    FAIL() << "an unregistered component was written";
  } catch (const TemplateError& e) {
    EXPECT_EQ(e.ObjectPath(), "Root/Child");
    EXPECT_EQ(e.Field(), "Unlisted");
  }
}

// Kinds tell plain values, references into the tree and assets apart; "weight", which the Probe
// exposes through a method, still counts as a value.
TEST(ComponentRegistry, KnowsItsTypesAndFields) {
  auto& registry = engine::ComponentRegistry::Instance();
  const engine::ComponentType* probe = registry.Find("Probe");
  ASSERT_NE(probe, nullptr);
  EXPECT_NE(probe->FindField("weight"), nullptr);
  EXPECT_EQ(probe->FindField("weight")->kind, engine::FieldKind::Value);
  EXPECT_EQ(probe->FindField("partner")->kind, engine::FieldKind::Reference);
  EXPECT_EQ(probe->FindField("prefab")->kind, engine::FieldKind::Asset);
  EXPECT_EQ(registry.Find("Unlisted"), nullptr);
  auto made = probe->Create();
  EXPECT_STREQ(made->TypeName(), "Probe");
  // The streamed part is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(registry.Problems().empty()) << registry.Problems().front();
}

}  // namespace
