#pragma once
// Mesh and Shape: low-poly geometry generated from shape descriptors (ellipsoid, box, cone,
// cylinder, fan, plane, and composites of these with their own offsets, rotations and colours).
// MeshRenderer draws meshes; templates and the game describe fish, obstacles and ground as shapes.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct MeshVertex {
  Vector3 position;
  Vector3 normal;
  Vector2 uv;
  Color color;
};

struct Mesh {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint16_t> indices;  // three per triangle; each triangle winds so that
                                       // Cross(b - a, c - a) points out of the surface
  Vector3 boundsCenter;
  float boundsRadius = 0;

  int TriangleCount() const { return static_cast<int>(indices.size() / 3); }
  void ComputeBounds();
};

enum class ShapeKind { Ellipsoid, Box, Cone, Cylinder, Fan, Plane, Composite };

// Parses "ellipsoid", "box", "cone", "cylinder", "fan", "plane", "composite" (any case).
bool ParseShapeKind(std::string_view name, ShapeKind& out);

// One shape. Sizes are full extents along x, y, z. Cones and cylinders stand along +y (a cone's
// tip at the top); fans are flat in the x-y plane, opening upwards, visible from both sides;
// planes lie in the x-z plane facing +y with `segments` x `rings` cells and UVs 0..uvScale.
struct Shape {
  ShapeKind kind = ShapeKind::Box;
  Vector3 size{1, 1, 1};
  int segments = 8;       // around (ellipsoid, cone, cylinder, fan); cells along x (plane)
  int rings = 4;          // latitude bands (ellipsoid); cells along z (plane)
  float angle = 180.0f;   // fan: opening in degrees
  bool capped = true;     // cylinder, cone: closed ends; false: an open band (a stripe round a body)
  Vector2 uvScale{1, 1};  // plane: texture repeats across the plane
  Color color = Color::White();
  Vector3 offset;         // placement inside the parent composite (or the object)
  Vector3 rotation;       // Euler degrees, applied before the offset
  std::vector<Shape> parts;  // composite: its parts (their colours are multiplied by color)
};

// Builds the mesh of a shape (a composite merges its parts). Never empty for a valid shape;
// counts are clamped to sensible minimums (3 segments, 2 rings).
std::shared_ptr<Mesh> BuildMesh(const Shape& shape);

}  // namespace engine
