/*
 * Builds world shapes with their axis-aligned bounds and tests two of them for overlap. The bounds
 * let the sweep reject most distant pairs cheaply before Overlaps runs the exact test. Overlaps
 * puts the pair in kind order and picks one function: pairs with a sphere or capsule compare a
 * squared distance with a squared radius, which avoids roots, while two boxes use separating axes.
 * Shapes that just touch count as overlapping.
 */
#include "engine/physics/Shapes.h"

#include "engine/physics/WorldPose.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {

namespace {

using V = Vector3;

V Min(V p, V q) { return {std::min(p.x, q.x), std::min(p.y, q.y), std::min(p.z, q.z)}; }
V Max(V p, V q) { return {std::max(p.x, q.x), std::max(p.y, q.y), std::max(p.z, q.z)}; }

float PointSegmentSq(V p, V a, V b) {
  V ab = b - a;
  float len = ab.SqrLength();
  // Clamping moves a projection beyond an end back to that end. A zero-length segment, such as the
  // core of a capsule shrunk to a sphere, uses t = 0 instead of dividing by zero.
  float t = len > 0 ? std::clamp(V::Dot(p - a, ab) / len, 0.0f, 1.0f) : 0.0f;
  return (a + ab * t - p).SqrLength();
}

// Squared distance between segments p1q1 and p2q2 (closest points of two segments).
float SegmentSegmentSq(V p1, V q1, V p2, V q2) {
  // Compared with squared lengths, so a segment shorter than about 1e-6 is treated as a point.
  constexpr float kEps = 1e-12f;
  V d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
  float a = V::Dot(d1, d1), e = V::Dot(d2, d2), f = V::Dot(d2, r);
  float s = 0, t = 0;
  if (a <= kEps && e <= kEps) return r.SqrLength();
  if (a <= kEps) {
    t = std::clamp(f / e, 0.0f, 1.0f);
  } else {
    float c = V::Dot(d1, r);
    if (e <= kEps) {
      s = std::clamp(-c / a, 0.0f, 1.0f);
    } else {
      float b = V::Dot(d1, d2), denom = a * e - b * b;
      // denom goes to zero for parallel segments, where s = 0 is as good a start as another; t is
      // then derived from s.
      s = denom > kEps ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
      t = (b * s + f) / e;
      // When t leaves the segment it is fixed at that end, and s must be solved again, since the
      // earlier s belonged to a different t.
      if (t < 0) {
        t = 0;
        s = std::clamp(-c / a, 0.0f, 1.0f);
      } else if (t > 1) {
        t = 1;
        s = std::clamp((b - c) / a, 0.0f, 1.0f);
      }
    }
  }
  return (p1 + d1 * s - (p2 + d2 * t)).SqrLength();
}

// A point in the box's own frame (centre at the origin, axes along x, y, z).
V ToBox(const WorldShape& box, V p) {
  V d = p - box.center;
  return {V::Dot(d, box.axis[0]), V::Dot(d, box.axis[1]), V::Dot(d, box.axis[2])};
}

float PointBoxSq(V local, V half) {
  float sq = 0;
  for (int i = 0; i < 3; ++i) {
    // Only axes on which the point lies outside count: local (3, 0, 1) with half (1, 1, 1) gives
    // 4, and a point inside gives 0.
    float excess = std::fabs(local[i]) - half[i];
    if (excess > 0) sq += excess * excess;
  }
  return sq;
}

// Does the segment pq (box frame) pass through the box? Slab clipping.
bool SegmentHitsBox(V p, V q, V half) {
  // t0 to t1 is the part of the segment inside every slab handled so far. With x from -3 to 3 and
  // half 1 it shrinks to 1/3 to 2/3.
  float t0 = 0, t1 = 1;
  V d = q - p;
  for (int i = 0; i < 3; ++i) {
    // A segment parallel to the slab is inside or outside it along its whole length, and dividing
    // by d[i] would be unusable.
    if (std::fabs(d[i]) < 1e-12f) {
      if (std::fabs(p[i]) > half[i]) return false;
      continue;
    }
    float ta = (-half[i] - p[i]) / d[i], tb = (half[i] - p[i]) / d[i];
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
    if (t0 > t1) return false;
  }
  return true;
}

// Squared distance from the segment pq (box frame) to the box. When the segment misses the
// box, the closest box point lies on an edge, or the closest segment point is an end.
float SegmentBoxSq(V p, V q, V half) {
  if (SegmentHitsBox(p, q, half)) return 0;
  float best = std::min(PointBoxSq(p, half), PointBoxSq(q, half));
  for (int axis = 0; axis < 3; ++axis) {
    int u = (axis + 1) % 3, w = (axis + 2) % 3;
    // The two signs select the four edges parallel to this axis, so the three passes cover all
    // twelve.
    for (int su = -1; su <= 1; su += 2) {
      for (int sw = -1; sw <= 1; sw += 2) {
        V e0, e1;
        e0[axis] = -half[axis];
        e1[axis] = half[axis];
        e0[u] = e1[u] = su * half[u];
        e0[w] = e1[w] = sw * half[w];
        best = std::min(best, SegmentSegmentSq(p, q, e0, e1));
      }
    }
  }
  return best;
}

bool SphereSphere(const WorldShape& s, const WorldShape& t) {
  float r = s.radius + t.radius;
  return (s.center - t.center).SqrLength() <= r * r;
}

bool SphereCapsule(const WorldShape& s, const WorldShape& c) {
  float r = s.radius + c.radius;
  return PointSegmentSq(s.center, c.a, c.b) <= r * r;
}

bool CapsuleCapsule(const WorldShape& c, const WorldShape& d) {
  float r = c.radius + d.radius;
  return SegmentSegmentSq(c.a, c.b, d.a, d.b) <= r * r;
}

bool SphereBox(const WorldShape& s, const WorldShape& box) {
  return PointBoxSq(ToBox(box, s.center), box.half) <= s.radius * s.radius;
}

bool CapsuleBox(const WorldShape& c, const WorldShape& box) {
  // Moving both ends into the box's frame keeps distances unchanged, so the radius needs no
  // conversion.
  return SegmentBoxSq(ToBox(box, c.a), ToBox(box, c.b), box.half) <= c.radius * c.radius;
}

// Separating axis test of two oriented boxes: the 3 + 3 face normals and the 9 edge crossings.
bool BoxBox(const WorldShape& p, const WorldShape& q) {
  constexpr float kEps = 1e-6f;
  float r[3][3], absR[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      r[i][j] = V::Dot(p.axis[i], q.axis[j]);
      // The epsilon guards near-parallel edges, whose cross product is almost zero: rounding could
      // otherwise report a false gap. It tips close cases towards overlap.
      absR[i][j] = std::fabs(r[i][j]) + kEps;
    }
  V d = q.center - p.center;
  float t[3] = {V::Dot(d, p.axis[0]), V::Dot(d, p.axis[1]), V::Dot(d, p.axis[2])};
  const V& a = p.half;
  const V& b = q.half;
  for (int i = 0; i < 3; ++i) {
    float ra = a[i], rb = b[0] * absR[i][0] + b[1] * absR[i][1] + b[2] * absR[i][2];
    if (std::fabs(t[i]) > ra + rb) return false;
  }
  for (int j = 0; j < 3; ++j) {
    float ra = a[0] * absR[0][j] + a[1] * absR[1][j] + a[2] * absR[2][j], rb = b[j];
    // t is held in p's frame, so the centre offset along q's axis j is rebuilt from its three
    // components.
    if (std::fabs(t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j]) > ra + rb) return false;
  }
  for (int i = 0; i < 3; ++i) {
    int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      // The axis is the cross product of p's edge i and q's edge j. Those two edges project to
      // zero on it, so only the other two extents of each box count. It needs no normalizing
      // because both sides of the comparison scale alike.
      float ra = a[i1] * absR[i2][j] + a[i2] * absR[i1][j];
      float rb = b[j1] * absR[i][j2] + b[j2] * absR[i][j1];
      if (std::fabs(t[i2] * r[i1][j] - t[i1] * r[i2][j]) > ra + rb) return false;
    }
  }
  return true;
}

}  // namespace

WorldShape MakeSphere(Vector3 center, float radius) {
  WorldShape s;
  s.kind = ColliderShape::Sphere;
  s.center = center;
  s.radius = radius;
  V r{radius, radius, radius};
  s.min = center - r;
  s.max = center + r;
  return s;
}

WorldShape MakeBox(Vector3 center, Quaternion rotation, Vector3 half) {
  WorldShape s;
  s.kind = ColliderShape::Box;
  s.center = center;
  s.half = half;
  WorldPose::Axes(rotation, s.axis);
  V extent;
  // Each world axis sums the projections of the three half extents: half (1, 1, 1) turned 45
  // degrees about z reaches about 1.41 on x and y, and 1 on z.
  for (int i = 0; i < 3; ++i)
    extent[i] = std::fabs(s.axis[0][i]) * half.x + std::fabs(s.axis[1][i]) * half.y +
                std::fabs(s.axis[2][i]) * half.z;
  s.min = center - extent;
  s.max = center + extent;
  return s;
}

WorldShape MakeCapsule(Vector3 a, Vector3 b, float radius) {
  WorldShape s;
  s.kind = ColliderShape::Capsule;
  s.a = a;
  s.b = b;
  s.center = (a + b) * 0.5f;
  s.radius = radius;
  V r{radius, radius, radius};
  s.min = Min(a, b) - r;
  s.max = Max(a, b) + r;
  return s;
}

bool Overlaps(const WorldShape& s, const WorldShape& t) {
  // Swapping leaves six pairings to handle and depends on the order of the enum values; the
  // swapped call does not swap again.
  if (s.kind > t.kind) return Overlaps(t, s);  // order: sphere < box < capsule
  switch (s.kind) {
    case ColliderShape::Sphere:
      switch (t.kind) {
        case ColliderShape::Sphere: return SphereSphere(s, t);
        case ColliderShape::Box: return SphereBox(s, t);
        case ColliderShape::Capsule: return SphereCapsule(s, t);
      }
      break;
    case ColliderShape::Box:
      // A sphere cannot be t here after the swap, and CapsuleBox takes the capsule first, hence
      // the exchanged arguments.
      return t.kind == ColliderShape::Box ? BoxBox(s, t) : CapsuleBox(t, s);
    case ColliderShape::Capsule:
      return CapsuleCapsule(s, t);
  }
  return false;
}

}  // namespace engine
