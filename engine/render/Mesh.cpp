/*
 * Turns a shape description into one triangle mesh. BuildMesh calls Append, which walks composites
 * recursively, carrying rotation, offset and colour down to each part. For a simple shape one
 * generator fills a local mesh around the origin through Builder, and Append then places the
 * result in the shared mesh. Indices are 16-bit, so they can address at most 65,536 vertices
 * across all parts together. Bounds are taken last, once every vertex is in place.
 */
#include "engine/render/Mesh.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

namespace engine {
namespace {

// Appends vertices and triangles; a triangle is wound so that its face normal points away from
// `inside` (every generated shape is convex or flat, so this is exact).
struct Builder {
  Mesh& mesh;
  Color color;

  std::uint16_t Vertex(Vector3 p, Vector3 n, Vector2 uv = {}) {
    mesh.vertices.push_back({p, n.Normalized(), uv, color});
    return static_cast<std::uint16_t>(mesh.vertices.size() - 1);
  }
  void Triangle(std::uint16_t a, std::uint16_t b, std::uint16_t c, Vector3 outward) {
    Vector3 pa = mesh.vertices[a].position, pb = mesh.vertices[b].position,
            pc = mesh.vertices[c].position;
    Vector3 n = Vector3::Cross(pb - pa, pc - pa);
    // The squared length of the cross product is tested, so a right triangle with legs of 0.001
    // (1e-12) stays and one with legs of 0.0001 (1e-16) is dropped.
    if (n.SqrLength() < 1e-14f) return;  // degenerate (a pole of a flat ellipsoid)
    // Exchanging two corners reverses the face normal, so callers may pass corners in either
    // order.
    if (Vector3::Dot(n, outward) < 0) std::swap(b, c);
    mesh.indices.insert(mesh.indices.end(), {a, b, c});
  }
  // Takes the direction from `inside` to the triangle's centre as outward, which holds for a
  // convex shape around that point.
  void TriangleAround(std::uint16_t a, std::uint16_t b, std::uint16_t c, Vector3 inside) {
    Vector3 centroid = (mesh.vertices[a].position + mesh.vertices[b].position +
                        mesh.vertices[c].position) / 3.0f;
    Triangle(a, b, c, centroid - inside);
  }
};

void Ellipsoid(Builder& b, const Shape& s) {
  int seg = std::max(3, s.segments), rings = std::max(2, s.rings);
  Vector3 r = s.size * 0.5f;
  // The normal of an ellipsoid is each coordinate divided by its squared radius. With radii 2, 1,
  // 1 the point (1.41, 0.71, 0) gives (0.35, 0.71, 0) before normalising. A flat axis gives 0
  // instead of a division by zero.
  auto inv = [](float v) { return v > 1e-6f ? 1.0f / (v * v) : 0.0f; };
  std::uint16_t first = static_cast<std::uint16_t>(b.mesh.vertices.size());
  for (int i = 0; i <= rings; ++i) {
    float lat = kPi * static_cast<float>(i) / static_cast<float>(rings);  // 0 top .. pi bottom
    for (int j = 0; j < seg; ++j) {
      float lon = 2 * kPi * static_cast<float>(j) / static_cast<float>(seg);
      Vector3 unit{std::sin(lat) * std::cos(lon), std::cos(lat), std::sin(lat) * std::sin(lon)};
      Vector3 p = Vector3::Scale(unit, r);
      b.Vertex(p, {p.x * inv(r.x), p.y * inv(r.y), p.z * inv(r.z)},
               {static_cast<float>(j) / static_cast<float>(seg), static_cast<float>(i) / static_cast<float>(rings)});
      if (i == 0 || i == rings) break;  // one vertex at each pole
    }
  }
  // Maps ring and segment to an index, wrapping j so the last segment joins the first. With 8
  // segments and 4 rings the top pole is 0, the three rings between are 1 to 24 and the bottom
  // pole is 25.
  auto at = [&](int ring, int j) -> std::uint16_t {
    if (ring == 0) return first;
    if (ring == rings) return static_cast<std::uint16_t>(first + 1 + (rings - 1) * seg);
    return static_cast<std::uint16_t>(first + 1 + (ring - 1) * seg + (j % seg));
  };
  for (int i = 0; i < rings; ++i)
    for (int j = 0; j < seg; ++j) {
      std::uint16_t a = at(i, j), c = at(i, j + 1), d = at(i + 1, j), e = at(i + 1, j + 1);
      // In the first band a and c are both the top pole, and in the last d and e are both the
      // bottom one, so each of those bands needs one triangle per segment.
      if (i != 0) b.TriangleAround(a, c, d, {});
      if (i != rings - 1) b.TriangleAround(c, e, d, {});
    }
}

void Box(Builder& b, const Shape& s) {
  Vector3 h = s.size * 0.5f;
  for (int axis = 0; axis < 3; ++axis)
    for (int sign = -1; sign <= 1; sign += 2) {
      Vector3 n;
      n[axis] = static_cast<float>(sign);
      int u = (axis + 1) % 3, v = (axis + 2) % 3;
      std::uint16_t idx[4];
      // Bit 0 of k picks the side along u and bit 1 the side along v; the two triangles share the
      // edge from corner 1 to corner 2. Each face has its own four vertices so that its normal
      // stays flat, 24 for the box.
      for (int k = 0; k < 4; ++k) {
        Vector3 p;
        p[axis] = h[axis] * static_cast<float>(sign);
        p[u] = h[u] * ((k & 1) ? 1.0f : -1.0f);
        p[v] = h[v] * ((k & 2) ? 1.0f : -1.0f);
        idx[k] = b.Vertex(p, n, {(k & 1) ? 1.0f : 0.0f, (k & 2) ? 1.0f : 0.0f});
      }
      b.Triangle(idx[0], idx[1], idx[2], n);
      b.Triangle(idx[1], idx[3], idx[2], n);
    }
}

// Cone (topRadius 0) or cylinder along y, with a bottom cap (and a top cap for a cylinder) unless
// the shape is an open band.
void Round(Builder& b, const Shape& s, bool cone) {
  int seg = std::max(3, s.segments);
  float rx = s.size.x * 0.5f, rz = s.size.z * 0.5f, hy = s.size.y * 0.5f;
  // A cone's side normal tilts up by radius over height: radius 1 and height 2 give 0.5. An
  // elliptical base uses its larger radius for the whole side.
  float slope = cone && hy > 0 ? std::max(rx, rz) / (2 * hy) : 0.0f;
  std::vector<std::uint16_t> bottom, top;
  for (int j = 0; j < seg; ++j) {
    float a = 2 * kPi * static_cast<float>(j) / static_cast<float>(seg);
    Vector3 ring{std::cos(a) * rx, 0, std::sin(a) * rz};
    Vector3 n{std::cos(a), slope, std::sin(a)};
    float u = static_cast<float>(j) / static_cast<float>(seg);
    bottom.push_back(b.Vertex(ring + Vector3{0, -hy, 0}, n, {u, 0}));
    // A cone gets one tip vertex per segment, all at the same point, so each can carry the normal
    // of its own side.
    top.push_back(b.Vertex(cone ? Vector3{0, hy, 0} : ring + Vector3{0, hy, 0}, n, {u, 1}));
  }
  for (int j = 0; j < seg; ++j) {
    int k = (j + 1) % seg;
    b.TriangleAround(bottom[j], bottom[k], top[j], {});
    if (!cone) b.TriangleAround(bottom[k], top[k], top[j], {});
  }
  auto cap = [&](float y, Vector3 n, bool ringOnTop) {
    std::uint16_t centre = b.Vertex({0, y, 0}, n, {0.5f, 0.5f});
    std::vector<std::uint16_t> rim;
    for (int j = 0; j < seg; ++j) {
      // The rim is duplicated because the cap needs its own normal and UVs. The position is copied
      // out first, since adding a vertex may reallocate the array it comes from.
      Vector3 p = b.mesh.vertices[ringOnTop ? top[j] : bottom[j]].position;
      rim.push_back(b.Vertex(p, n, {0.5f + p.x / (2 * rx + 1e-6f), 0.5f + p.z / (2 * rz + 1e-6f)}));
    }
    for (int j = 0; j < seg; ++j) b.Triangle(centre, rim[j], rim[(j + 1) % seg], n);
  };
  if (!s.capped) return;
  cap(-hy, {0, -1, 0}, false);
  if (!cone) cap(hy, {0, 1, 0}, true);
}

void Fan(Builder& b, const Shape& s) {
  int seg = std::max(3, s.segments);
  float rx = s.size.x * 0.5f, ry = s.size.y * 0.5f;
  float open = std::clamp(s.angle, 1.0f, 360.0f) * kDeg2Rad;
  // Each side has its own vertices with opposite normals, so the fan is lit and wound correctly
  // from front and back.
  for (int side = 0; side < 2; ++side) {
    Vector3 n{0, 0, side == 0 ? -1.0f : 1.0f};
    std::uint16_t centre = b.Vertex({0, 0, 0}, n, {0.5f, 0});
    std::vector<std::uint16_t> rim;
    for (int j = 0; j <= seg; ++j) {
      // The arc is centred on +y: an opening of 90 degrees runs from 45 to 135. It has seg + 1 rim
      // points because it does not wrap round.
      float a = kPi / 2 - open / 2 + open * static_cast<float>(j) / static_cast<float>(seg);
      rim.push_back(b.Vertex({std::cos(a) * rx, std::sin(a) * ry, 0}, n,
                             {0.5f + 0.5f * std::cos(a), std::sin(a)}));
    }
    for (int j = 0; j < seg; ++j) b.Triangle(centre, rim[j], rim[j + 1], n);
  }
}

void Plane(Builder& b, const Shape& s) {
  int nx = std::max(1, s.segments), nz = std::max(1, s.rings);
  Vector3 n{0, 1, 0};
  std::uint16_t first = static_cast<std::uint16_t>(b.mesh.vertices.size());
  for (int i = 0; i <= nz; ++i)
    for (int j = 0; j <= nx; ++j) {
      float fu = static_cast<float>(j) / static_cast<float>(nx);
      float fv = static_cast<float>(i) / static_cast<float>(nz);
      b.Vertex({(fu - 0.5f) * s.size.x, 0, (fv - 0.5f) * s.size.z}, n,
               {fu * s.uvScale.x, fv * s.uvScale.y});
    }
  // Rows follow one another with nx + 1 vertices each: with 2 cells along x, row 1 starts at index
  // 3.
  auto at = [&](int i, int j) { return static_cast<std::uint16_t>(first + i * (nx + 1) + j); };
  for (int i = 0; i < nz; ++i)
    for (int j = 0; j < nx; ++j) {
      b.Triangle(at(i, j), at(i, j + 1), at(i + 1, j), n);
      b.Triangle(at(i, j + 1), at(i + 1, j + 1), at(i + 1, j), n);
    }
}

void Append(Mesh& mesh, const Shape& s, Color tint, Vector3 offset, Quaternion rotation) {
  Quaternion rot = rotation * Quaternion::Euler(s.rotation);
  // The part's offset is turned by the parent's rotation but not by its own: an offset of 1 along
  // x under a parent turned 180 degrees about y lands at -1.
  Vector3 off = offset + rotation * s.offset;
  Color color = s.color * tint;
  if (s.kind == ShapeKind::Composite) {
    // Only the composite's colour, offset and rotation reach its parts; its size is not applied to
    // them.
    for (const Shape& part : s.parts) Append(mesh, part, color, off, rot);
    return;
  }
  Mesh local;
  Builder b{local, color};
  switch (s.kind) {
    case ShapeKind::Ellipsoid: Ellipsoid(b, s); break;
    case ShapeKind::Box: Box(b, s); break;
    case ShapeKind::Cone: Round(b, s, true); break;
    case ShapeKind::Cylinder: Round(b, s, false); break;
    case ShapeKind::Fan: Fan(b, s); break;
    case ShapeKind::Plane: Plane(b, s); break;
    case ShapeKind::Composite: break;
  }
  // Taken before the vertices are appended, to shift local indices: with 24 vertices present,
  // local index 2 becomes 26.
  auto base = static_cast<std::uint16_t>(mesh.vertices.size());
  for (MeshVertex v : local.vertices) {
    v.position = rot * v.position + off;
    v.normal = rot * v.normal;
    mesh.vertices.push_back(v);
  }
  for (std::uint16_t i : local.indices) mesh.indices.push_back(static_cast<std::uint16_t>(base + i));
}

}  // namespace

// Centres the sphere on the bounding box, then takes the farthest vertex as its radius: a unit
// cube gives about 0.87. The result is stored, so it must be computed again after vertices change.
void Mesh::ComputeBounds() {
  if (vertices.empty()) {
    boundsCenter = {};
    boundsRadius = 0;
    return;
  }
  Vector3 lo = vertices[0].position, hi = lo;
  for (const MeshVertex& v : vertices)
    for (int k = 0; k < 3; ++k) {
      lo[k] = std::min(lo[k], v.position[k]);
      hi[k] = std::max(hi[k], v.position[k]);
    }
  boundsCenter = (lo + hi) * 0.5f;
  float r2 = 0;
  for (const MeshVertex& v : vertices) r2 = std::max(r2, (v.position - boundsCenter).SqrLength());
  boundsRadius = std::sqrt(r2);
}

// An unknown name returns false and leaves `out` untouched.
bool ParseShapeKind(std::string_view name, ShapeKind& out) {
  std::string lower(name);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  static const std::pair<const char*, ShapeKind> kinds[] = {
      {"ellipsoid", ShapeKind::Ellipsoid}, {"box", ShapeKind::Box},   {"cone", ShapeKind::Cone},
      {"cylinder", ShapeKind::Cylinder},   {"fan", ShapeKind::Fan},   {"plane", ShapeKind::Plane},
      {"composite", ShapeKind::Composite}};
  for (auto& [n, k] : kinds)
    if (lower == n) {
      out = k;
      return true;
    }
  return false;
}

std::shared_ptr<Mesh> BuildMesh(const Shape& shape) {
  auto mesh = std::make_shared<Mesh>();
  Append(*mesh, shape, Color::White(), {}, Quaternion::Identity());
  mesh->ComputeBounds();
  return mesh;
}

}  // namespace engine
