/*
 * Builds meshes from small Shape descriptions and checks their geometry directly, with no engine
 * or renderer running. Make() fills in a shape, BuildMesh() turns it into vertices and indices,
 * and the tests walk the indices three at a time to recover each triangle. Winding gets most of
 * the attention: the cross product of two edges, taken in index order, tells which way a face
 * looks, and a face wound the wrong way would be dropped when drawn.
 */
#include <gtest/gtest.h>

#include "engine/render/Mesh.h"

namespace {

using engine::BuildMesh;
using engine::Shape;
using engine::ShapeKind;
using engine::Vector3;

// Leaves offset, rotation, colour and the other fields at their defaults; tests set those on the
// returned copy.
Shape Make(ShapeKind kind, Vector3 size, int segments = 8, int rings = 4) {
  Shape s;
  s.kind = kind;
  s.size = size;
  s.segments = segments;
  s.rings = rings;
  return s;
}

// An open band (a stripe round a body) has the cylinder's side and nothing across its ends: a
// cap would cut through the body it is wrapped round and show as a disc over it.
TEST(MeshTest, AnOpenBandHasNoEndCaps) {
  // Each cap has one triangle per segment, so opening both ends removes 2 * 12 = 24. A size of 1
  // means a radius of 0.5, and a cap's centre vertex would show up at radius 0.
  Shape band = Make(ShapeKind::Cylinder, {1, 0.2f, 1}, 12);
  const int closed = BuildMesh(band)->TriangleCount();
  band.capped = false;
  auto open = BuildMesh(band);
  EXPECT_EQ(open->TriangleCount(), closed - 2 * 12);
  for (const auto& v : open->vertices) EXPECT_NEAR(std::hypot(v.position.x, v.position.z), 0.5f, 1e-4f) << "only the rim";
}

// Every closed shape winds each triangle outwards (the renderer drops back faces by winding)
// and fits its size; normals are unit length.
TEST(MeshTest, ClosedShapesFaceOutwardsAndFitTheirSize) {
  struct Case {
    const char* name;
    Shape shape;
    // The box needs 6 faces * 2 = 12 triangles, the six-sided cone 6 for the side and 6 for the
    // base, the cylinder 12 for the side and 6 for each cap. One segment and no rings cannot
    // enclose a volume, so BuildMesh has to raise them to a usable minimum.
    int minTriangles;
  } cases[] = {
      {"ellipsoid", Make(ShapeKind::Ellipsoid, {2, 1, 0.5f}, 8, 4), 40},
      {"box", Make(ShapeKind::Box, {1, 2, 3}), 12},
      {"cone", Make(ShapeKind::Cone, {1, 2, 1}, 6), 12},
      {"cylinder", Make(ShapeKind::Cylinder, {1, 1, 1}, 6), 24},
      {"ellipsoid, too few segments", Make(ShapeKind::Ellipsoid, {1, 1, 1}, 1, 0), 6},
  };
  for (const Case& c : cases) {
    auto mesh = BuildMesh(c.shape);
    EXPECT_GE(mesh->TriangleCount(), c.minTriangles) << c.name;
    for (size_t i = 0; i < mesh->indices.size(); i += 3) {
      Vector3 a = mesh->vertices[mesh->indices[i]].position;
      Vector3 b = mesh->vertices[mesh->indices[i + 1]].position;
      Vector3 d = mesh->vertices[mesh->indices[i + 2]].position;
      Vector3 n = Vector3::Cross(b - a, d - a);
      // These shapes are convex and surround the origin, so a triangle's centroid, seen from the
      // origin, points outwards. A positive dot product means the face normal does too.
      EXPECT_GT(Vector3::Dot(n, (a + b + d) / 3.0f), 0) << c.name << " triangle " << i / 3;
    }
    for (const auto& v : mesh->vertices) {
      EXPECT_NEAR(v.normal.Length(), 1.0f, 1e-4f) << c.name;
      for (int k = 0; k < 3; ++k) EXPECT_LE(std::fabs(v.position[k]), c.shape.size[k] * 0.5f + 1e-4f) << c.name;
    }
  }
}

TEST(MeshTest, PlaneHasCellsAndRepeatingUvs) {
  Shape s = Make(ShapeKind::Plane, {10, 0, 4}, 5, 2);
  s.uvScale = {5, 2};
  auto mesh = BuildMesh(s);
  // 5 by 2 cells of two triangles each make 20. The largest u equals uvScale.x, so the texture
  // repeats five times across the plane.
  EXPECT_EQ(mesh->TriangleCount(), 5 * 2 * 2);
  float maxU = 0;
  for (const auto& v : mesh->vertices) {
    EXPECT_EQ(v.normal, (Vector3{0, 1, 0}));
    maxU = std::max(maxU, v.uv.x);
  }
  EXPECT_FLOAT_EQ(maxU, 5);
  for (size_t i = 0; i < mesh->indices.size(); i += 3) {  // faces up
    Vector3 a = mesh->vertices[mesh->indices[i]].position;
    Vector3 n = Vector3::Cross(mesh->vertices[mesh->indices[i + 1]].position - a,
                               mesh->vertices[mesh->indices[i + 2]].position - a);
    EXPECT_GT(n.y, 0);
  }
}

TEST(MeshTest, FanIsVisibleFromBothSides) {
  Shape s = Make(ShapeKind::Fan, {1, 1, 0}, 6);
  auto mesh = BuildMesh(s);
  // A fan is flat, so with back faces dropped it needs each of its 6 segments twice, once facing
  // +z and once facing -z.
  int front = 0, back = 0;
  for (size_t i = 0; i < mesh->indices.size(); i += 3) {
    Vector3 a = mesh->vertices[mesh->indices[i]].position;
    Vector3 n = Vector3::Cross(mesh->vertices[mesh->indices[i + 1]].position - a,
                               mesh->vertices[mesh->indices[i + 2]].position - a);
    (n.z > 0 ? front : back)++;
  }
  EXPECT_EQ(front, 6);
  EXPECT_EQ(back, 6);
}

TEST(MeshTest, CompositePlacesAndTintsItsParts) {
  Shape left = Make(ShapeKind::Box, {1, 1, 1});
  left.offset = {-5, 0, 0};
  left.color = {1, 0, 0, 1};
  Shape right = Make(ShapeKind::Box, {2, 1, 1});
  right.offset = {5, 0, 0};
  right.rotation = {0, 90, 0};  // 2 wide along x becomes 2 deep along z
  right.color = {0, 1, 0, 1};
  Shape whole;
  whole.kind = ShapeKind::Composite;
  whole.color = {0.5f, 0.5f, 0.5f, 1};
  whole.parts = {left, right};
  auto mesh = BuildMesh(whole);
  // A box has 4 vertices for each of 6 faces, 24 in all, and the parts follow in list order: the
  // first 24 belong to the left box, the rest to the right one.
  ASSERT_EQ(mesh->vertices.size(), 48u);
  for (size_t i = 0; i < 24; ++i) {
    EXPECT_NEAR(mesh->vertices[i].position.x, -5, 0.5f + 1e-4f);
    // The whole's colour multiplies the part's: 0.5 grey times red gives 0.5 red.
    EXPECT_EQ(mesh->vertices[i].color, (engine::Color{0.5f, 0, 0, 1}));
  }
  for (size_t i = 24; i < 48; ++i) {
    EXPECT_NEAR(mesh->vertices[i].position.x, 5, 0.5f + 1e-4f);
    // The part is turned about its own centre and then moved. Its half width of 1 ends up along z,
    // while x stays within 0.5 of the offset 5.
    EXPECT_NEAR(std::fabs(mesh->vertices[i].position.z), 1, 1e-4f);
    EXPECT_EQ(mesh->vertices[i].color, (engine::Color{0, 0.5f, 0, 1}));
  }
  EXPECT_NEAR(mesh->boundsCenter.x, 0, 1e-4f);
  // The boxes reach x = -5.5 and 5.5, so the centre is 0 and a sphere around both needs a radius
  // of at least 5.5.
  EXPECT_GE(mesh->boundsRadius, 5.5f);
}

TEST(MeshTest, ShapeKindsParseByName) {
  engine::ShapeKind k;
  EXPECT_TRUE(engine::ParseShapeKind("Ellipsoid", k));
  EXPECT_EQ(k, ShapeKind::Ellipsoid);
  // Letter case does not matter, but the name must be one of the kinds: "sphere" is refused, not
  // taken as an ellipsoid.
  EXPECT_TRUE(engine::ParseShapeKind("plane", k));
  EXPECT_EQ(k, ShapeKind::Plane);
  EXPECT_FALSE(engine::ParseShapeKind("sphere", k));
}

}  // namespace
