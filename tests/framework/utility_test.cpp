/*
 * Covers the helpers of gmUtility: finding components below an object by name, picking at random
 * by weight, and shuffling. The lookups run on a small object tree in an engine of their own; the
 * random helpers need no engine and are judged by counts over many draws or by properties that
 * hold for every draw.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "framework/gmUtility.h"

namespace {

class Label : public engine::Behaviour {
  ENGINE_COMPONENT(Label)
};

using reef::gmUtility;

TEST(gmUtility, FindsByWholeNameIgnoringCaseAndRespectsInactive) {
  engine::Engine e;
  auto& s = e.GetScene();
  auto* root = s.CreateObject("Panel");
  // The searched name is only the start of this one, and it comes first in the tree, so a prefix
  // match would return it instead of the next child.
  auto* near = s.CreateObject("lbPointMax", &root->GetTransform());
  auto* hit = s.CreateObject("LbPoint", &root->GetTransform());
  auto* hidden = s.CreateObject("btnHidden", &root->GetTransform(), false);
  auto* a = near->AddComponent<Label>();
  auto* b = hit->AddComponent<Label>();
  auto* c = hidden->AddComponent<Label>();
  EXPECT_EQ(gmUtility::GetComponentInChildren<Label>(root, "lbPoint"), b);
  // Without a name, the first active match in child order wins.
  EXPECT_EQ(gmUtility::GetComponentInChildren<Label>(root), a);
  EXPECT_EQ(gmUtility::GetComponentInChildren<Label>(root, "btnHidden"), nullptr);
  EXPECT_EQ(gmUtility::GetComponentInChildren<Label>(root, "btnHidden", true), c);
  EXPECT_EQ(gmUtility::GetComponentsInChildren<Label>(root).size(), 2u);
  EXPECT_EQ(gmUtility::GetComponentsInChildren<Label>(root, std::nullopt, true).size(), 3u);
  auto* own = root->AddComponent<Label>();
  EXPECT_EQ(gmUtility::GetComponentInChildren<Label>(root), own);  // the object itself first
  // An existing component is returned, not doubled.
  EXPECT_EQ(gmUtility::AddComponent<Label>(root), own);
  EXPECT_EQ(gmUtility::AddComponent<Label>(root), own);
}

TEST(gmUtility, WeightedPickFollowsTheCumulativeWeights) {
  // For weights 1, 0, 3 the pick for r = 0..3 is 0, 2, 2, 2; checked over many draws.
  std::vector<int> counts(3, 0);
  // A fixed seed makes the draws repeatable.
  engine::Random::Seed(1);
  const std::vector<int> weights{1, 0, 3};
  for (int i = 0; i < 4000; ++i) {
    int pick = gmUtility::GetRandomIndex(weights);
    ASSERT_TRUE(pick == 0 || pick == 2) << pick;
    ++counts[pick == 0 ? 0 : 2];
  }
  EXPECT_EQ(counts[1], 0);
  // Weight 1 of 4 means about 1000 of 4000 draws; the tolerance allows 160 either way.
  EXPECT_NEAR(counts[0] / 4000.0, 0.25, 0.04);
  // With a total weight of zero there is nothing to pick, so the index is -1.
  EXPECT_EQ(gmUtility::GetRandomIndex(std::vector<int>{0, 0}), -1);
  EXPECT_EQ(gmUtility::GetRandomIndex(std::vector<int>{}), -1);
  // For that same -1 the value lookup falls back to the first element.
  EXPECT_EQ(gmUtility::GetRandomValue(std::vector<std::string>{"a", "b"}, std::vector<int>{0, 0}), "a");
  // Weights rounded to whole numbers, ties to even: 0.5 counts as 0, 2.5 as 2.
  for (int i = 0; i < 200; ++i) EXPECT_EQ(gmUtility::GetRandomIndex(std::vector<float>{0.5f, 2.5f}), 1);
  // Index 2 picked with only two values: the element type's default.
  bool sawDefault = false;
  // The default, 0, is neither 7 nor 8, so seeing it proves that index 2 was drawn; at one chance
  // in three, 300 draws are ample.
  for (int i = 0; i < 300; ++i)
    sawDefault |= gmUtility::GetRandomValue(std::vector<int>{7, 8}, std::vector<int>{1, 1, 1}) == 0;
  EXPECT_TRUE(sawDefault);
}

TEST(gmUtility, ShuffleKeepsElements) {
  std::vector<int> v{1, 2, 3};
  // A count of 0 leaves the order as it was.
  gmUtility::Shuffle(v, 0);
  EXPECT_EQ(v, (std::vector<int>{1, 2, 3}));
  gmUtility::Shuffle(v, 3);
  // The shuffled order is random, so the elements are sorted before comparing.
  std::sort(v.begin(), v.end());
  EXPECT_EQ(v, (std::vector<int>{1, 2, 3}));
  std::vector<int> empty;
  gmUtility::Shuffle(empty);
  EXPECT_TRUE(empty.empty());
}

}  // namespace
