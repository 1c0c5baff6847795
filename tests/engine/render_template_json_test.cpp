// Rendering components described in templates: animator states and their bool bindings,
// generated material textures, and the scene's lighting and fog.
#include <gtest/gtest.h>

#include <string>

#include "engine/asset/Template.h"
#include "engine/asset/TemplateError.h"
#include "engine/core/Engine.h"
#include "engine/render/Animator.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/SceneRenderSettings.h"

namespace {

using nlohmann::json;

// Each test turns JSON text into live objects through Template and Instantiate, then checks the
// components that result. Two of them also go the other way: Template::Write turns the object back
// into JSON, and a second object built from that must match the first. The test framework makes a
// new fixture for each test, so the engine member is there before the first Build call.
class RenderTemplateJsonTest : public ::testing::Test {
 protected:
  // Malformed JSON throws nlohmann's own exception from json::parse, before Template sees it; a
  // TemplateError therefore means the text parsed but its content was refused.
  engine::GameObject* Build(const std::string& text) { return engine::Instantiate(engine::Template(json::parse(text))); }
  engine::Engine eng;
};

TEST_F(RenderTemplateJsonTest, AnimatorStatesPlayAndFollowTheirBoolParameter) {
  engine::GameObject* o = Build(R"({"name": "Trap", "components": [{"type": "Animator", "fields": {"states": [
      {"name": "Idle", "length": 2, "wave": {"position": [0, 1, 0]}},
      {"name": "Open", "length": 1, "loop": false, "boolParameter": "Open",
       "keys": [{"time": 0}, {"time": 1, "position": [0, 0, 3], "scale": [2, 2, 2]}]}]}}]})");
  auto* anim = o->GetComponent<engine::Animator>();
  ASSERT_NE(anim, nullptr);
  ASSERT_EQ(anim->states.size(), 2u);
  EXPECT_EQ(anim->CurrentState(), "Idle");
  // 0.5 of a length of 2 is a quarter of the cycle, where a sine peaks, so y reaches the whole 1
  // given as the wave's position.
  anim->Advance(0.5f);  // a quarter of the wave: its full swing up
  EXPECT_NEAR(o->GetTransform().LocalPosition().y, 1.0f, 1e-4f);

  // The switch shows at once, with no Advance between setting the bool and reading the state.
  anim->SetBool("Open", true);
  EXPECT_EQ(anim->CurrentState(), "Open");
  // 5 is far past the length of 1, so z = 3 and scale 2 hold only because the state doesn't loop.
  anim->Advance(5.0f);  // once: holds its last key
  EXPECT_NEAR(o->GetTransform().LocalPosition().z, 3.0f, 1e-4f);
  EXPECT_NEAR(o->GetTransform().LocalScale().x, 2.0f, 1e-4f);
  anim->SetBool("Open", false);
  EXPECT_EQ(anim->CurrentState(), "Idle");

  // Written back and read again, the states are the same (the wave as its keys).
  json written = engine::Template::Write(*o);
  engine::GameObject* copy = engine::Instantiate(engine::Template(written));
  const auto& states = copy->GetComponent<engine::Animator>()->states;
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(states[0].keys.size(), anim->states[0].keys.size());
  EXPECT_EQ(states[1].boolParameter, "Open");
  EXPECT_FALSE(states[1].loop);
  // Comparing the two written forms whole also catches a lost field that has no check of its own
  // above.
  EXPECT_EQ(engine::Template::Write(*copy), written);
}

TEST_F(RenderTemplateJsonTest, MaterialTexturesAreGeneratedOncePerDescription) {
  const char* ground = R"({"name": "Ground", "components": [{"type": "MeshRenderer", "fields": {
      "shape": {"kind": "plane"}, "textureOffset": [0.5, 0], "textureScale": [2, 2],
      "texture": {"generate": "caustics", "size": 64, "seed": 7}}}]})";
  // Each Build parses the text anew, so a shared texture can't come from a shared Template.
  auto* a = Build(ground)->GetComponent<engine::MeshRenderer>();
  auto* b = Build(ground)->GetComponent<engine::MeshRenderer>();
  // A reference into a's material, not a copy: the comparison of c with m has to come before a's
  // texture is replaced below.
  const engine::Material& m = a->GetMaterial();
  ASSERT_NE(m.mainTexture, nullptr);
  EXPECT_EQ(m.mainTexture->Width(), 64);
  EXPECT_EQ(m.mainTextureOffset, (engine::Vector2{0.5f, 0}));
  EXPECT_EQ(m.mainTextureScale, (engine::Vector2{2, 2}));
  EXPECT_EQ(b->GetMaterial().mainTexture, m.mainTexture);  // one texture for one description

  json written = engine::Template::Write(a->GetGameObject());
  const json& texture = written["components"][0]["fields"]["texture"];
  EXPECT_EQ(texture["generate"], "caustics");
  EXPECT_EQ(texture["seed"], 7);
  // Getting the very same texture back shows that the written description still counts as equal to
  // the one read.
  auto* c = engine::Instantiate(engine::Template(written))->GetComponent<engine::MeshRenderer>();
  EXPECT_EQ(c->GetMaterial().mainTexture, m.mainTexture);

  // A texture made in code has no description to write.
  a->GetMaterial().SetTexture("_MainTex", engine::Texture::SoftDot(8));
  EXPECT_THROW(engine::Template::Write(a->GetGameObject()), engine::TemplateError);
}

TEST_F(RenderTemplateJsonTest, BadDescriptionsNameTheirField) {
  // `component` is one component object as JSON; `field` is the component type and its top-level
  // field, so a fault deep inside a state is still reported as Animator.states.
  struct Case {
    const char* name;
    const char* component;
    const char* field;
  };
  const Case cases[] = {
      {"unknown state key", R"({"type": "Animator", "fields": {"states": [{"name": "A", "speed": 2}]}})", "Animator.states"},
      {"state without a name", R"({"type": "Animator", "fields": {"states": [{"length": 1}]}})", "Animator.states"},
      {"keys and a wave", R"({"type": "Animator", "fields": {"states": [{"name": "A", "keys": [], "wave": {}}]}})", "Animator.states"},
      {"zero length", R"({"type": "Animator", "fields": {"states": [{"name": "A", "length": 0}]}})", "Animator.states"},
      {"keys out of order", R"({"type": "Animator", "fields": {"states": [{"name": "A", "keys": [{"time": 1}, {"time": 0}]}]}})", "Animator.states"},
      {"ill-typed key", R"({"type": "Animator", "fields": {"states": [{"name": "A", "keys": [{"time": "soon"}]}]}})", "Animator.states"},
      {"unknown generator", R"({"type": "MeshRenderer", "fields": {"texture": {"generate": "noise"}}})", "MeshRenderer.texture"},
      {"texture too large", R"({"type": "MeshRenderer", "fields": {"texture": {"generate": "caustics", "size": 100000}}})", "MeshRenderer.texture"},
      {"unknown texture key", R"({"type": "MeshRenderer", "fields": {"texture": {"generate": "softDot", "tint": 1}}})", "MeshRenderer.texture"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The component sits on a child, so the reported path must include the parent: Top/Obj.
    const std::string text = std::string(R"({"name": "Top", "children": [{"name": "Obj", "components": [)") + c.component + "]}]}";
    // Caught by hand because the exception's path and field are checked too; a build that succeeds
    // reaches ADD_FAILURE.
    try {
      Build(text);
      ADD_FAILURE() << "built";
    } catch (const engine::TemplateError& e) {
      EXPECT_EQ(e.ObjectPath(), "Top/Obj");
      EXPECT_EQ(e.Field(), c.field);
    }
  }
}

TEST_F(RenderTemplateJsonTest, SceneRenderSettingsPutTheSceneLightAndFogInPlace) {
  Build(R"({"name": "Scene", "components": [{"type": "SceneRenderSettings", "fields": {
      "fog": true, "fogColor": [0.1, 0.2, 0.3], "fogStartDistance": 6, "fogEndDistance": 48,
      "ambientLight": [0.4, 0.5, 0.6], "lightDirection": [0, -2, 0], "lightColor": [0.7, 0.6, 0.5]}}]})");
  // Read straight after Build with no frame run, so the settings must take effect during
  // instantiation.
  EXPECT_TRUE(engine::RenderSettings::Fog());
  EXPECT_FLOAT_EQ(engine::RenderSettings::FogColor().b, 0.3f);
  EXPECT_FLOAT_EQ(engine::RenderSettings::FogStartDistance(), 6);
  EXPECT_FLOAT_EQ(engine::RenderSettings::FogEndDistance(), 48);
  EXPECT_FLOAT_EQ(engine::RenderSettings::AmbientLight().g, 0.5f);
  // The direction is stored at unit length: (0, -2, 0) has length 2, and -2 / 2 = -1.
  EXPECT_FLOAT_EQ(engine::RenderSettings::LightDirection().y, -1.0f);
  EXPECT_FLOAT_EQ(engine::RenderSettings::LightColor().r, 0.7f);
}

}  // namespace
