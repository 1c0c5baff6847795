/*
 * Sets component fields from JSON through the registry, as templates do, and checks the result on
 * live components. A type is looked up by name, then its field, whose read function converts the
 * value and applies it to the component.
 */
#include <gtest/gtest.h>

#include "engine/asset/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"

namespace {

// Finds no objects and has no asset store, which is enough here because shapes and clear flags
// refer to neither.
struct NoContext : engine::TemplateReadContext {
  engine::GameObject* FindObject(std::string_view, const engine::GameObject&) const override { return nullptr; }
  engine::AssetStore* Store() const override { return nullptr; }
};

TEST(RenderRegistryTest, TemplatesDescribeShapesAndCameras) {
  engine::Engine eng;
  auto& registry = engine::ComponentRegistry::Instance();
  EXPECT_TRUE(registry.Problems().empty());
  engine::GameObject* o = eng.GetScene().CreateObject("Jelly");
  auto* r = o->AddComponent<engine::MeshRenderer>();
  const engine::ComponentType* type = registry.Find("MeshRenderer");
  ASSERT_NE(type, nullptr);
  NoContext ctx;
  type->FindField("shape")->read(*r, nlohmann::json::parse(R"({"kind": "composite", "parts": [
      {"kind": "ellipsoid", "size": [1, 1, 1], "color": [1, 0, 0]},
      {"kind": "cone", "offset": [0, -1, 0]}]})"), ctx);
  // Reading the shape is enough to have a mesh; no frame has run.
  ASSERT_NE(r->GetMesh(), nullptr);
  EXPECT_GT(r->GetMesh()->TriangleCount(), 40);
  // An unknown name must raise an error instead of being passed over.
  EXPECT_THROW(type->FindField("shape")->read(*r, nlohmann::json::parse(R"({"kind": "sphere"})"), ctx),
               engine::FieldError);

  auto* cam = o->AddComponent<engine::Camera>();
  const engine::ComponentType* camType = registry.Find("Camera");
  ASSERT_NE(camType, nullptr);
  camType->FindField("clearFlags")->read(*cam, "Nothing", ctx);
  EXPECT_EQ(cam->GetClearFlags(), engine::Camera::ClearFlags::Nothing);
  EXPECT_THROW(camType->FindField("clearFlags")->read(*cam, "Sometimes", ctx), engine::FieldError);
}

}  // namespace
