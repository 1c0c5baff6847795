/*
 * Checks an object pool that keeps inactive copies of a prefab, activates one per New and takes it
 * back with Remove. The tests follow copies through use, return and reuse, then through Clear, a
 * second Create and Dispose.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Engine.h"
#include "framework/gmObjectPool.h"

namespace {

class PoolTest : public ::testing::Test {
 protected:
  // Declaration order matters: the prefab is created from the engine, and the pool, declared last,
  // is destroyed first, while the engine still exists.
  engine::Engine engine;
  engine::GameObject* prefab = engine.GetScene().CreateObject("Spark");
  reef::gmObjectPool pool;
};

TEST_F(PoolTest, HandsOutCopiesInOrderGrowsWhenBusyAndReusesRemoved) {
  pool.Create(prefab, 3);
  ASSERT_EQ(pool.Objects().size(), 3u);
  for (auto* o : pool.Objects()) EXPECT_FALSE(o->ActiveSelf());
  auto* a = pool.New();
  auto* b = pool.New();
  auto* c = pool.New();
  EXPECT_EQ((std::vector<engine::GameObject*>{a, b, c}), pool.Objects());
  // All three copies are busy, so the pool adds a fourth instead of returning null.
  auto* d = pool.New();
  EXPECT_EQ(pool.Objects().size(), 4u);
  EXPECT_TRUE(d->ActiveSelf());
  auto* holder = engine.GetScene().CreateObject("holder");
  b->GetTransform().SetParent(&holder->GetTransform());
  b->GetTransform().SetLocalPosition({3, 4, 5});
  pool.Remove(b);
  EXPECT_EQ(b->GetTransform().Parent(), nullptr);
  EXPECT_EQ(b->GetTransform().LocalPosition(), (engine::Vector3{}));
  // Only b is free, so it comes back, with its parent and position already reset.
  EXPECT_EQ(pool.New(), b);
  pool.Remove(holder);  // not the pool's: ignored
  EXPECT_TRUE(holder->ActiveSelf());
}

TEST_F(PoolTest, EnumerationYieldsCopiesInUseInOrderAndClearFreesAll) {
  pool.Create(prefab, 3);
  auto* first = pool.New();
  auto* second = pool.New();
  auto* third = pool.New();
  pool.Remove(second);
  EXPECT_EQ(pool.InUse(), (std::vector<engine::GameObject*>{first, third}));
  pool.Clear();
  EXPECT_TRUE(pool.InUse().empty());
}

TEST_F(PoolTest, CreateTwiceDestroysTheFirstSetAndDisposeIsFinal) {
  pool.Create(prefab, 2);
  // A copy of the list, because the next Create replaces the pool's own.
  auto first = pool.Objects();
  pool.Create(prefab, 1);
  for (auto* o : first) EXPECT_TRUE(o->IsDestroyed());
  EXPECT_EQ(pool.Objects().size(), 1u);
  pool.Dispose();
  pool.Dispose();
  EXPECT_TRUE(pool.Disposed());
  EXPECT_EQ(pool.New(), nullptr);
  // Destroyed copies leave the scene's list by the end of a frame.
  engine.Frame(1.0 / 60);
  EXPECT_EQ(engine.GetScene().Objects().size(), 1u);  // only the prefab is left
}

}  // namespace
