#pragma once
// gmUtility: small generic scene helpers used all over the game: find a component on an object or
// below it by the (case-insensitive) name of its object, get-or-add a component, and the random
// helpers (uniform pick, weighted pick, shuffle) over the engine's shared generator.
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"

namespace reef {

class gmUtility {
 public:
  // The T on go itself (a derived type counts), or a new T added to go.
  template <typename T>
  static T* AddComponent(engine::GameObject* go) {
    if (!go) return nullptr;
    if (T* t = go->GetComponent<T>()) return t;
    return go->AddComponent<T>();
  }

  // The T on go itself; else the first on an active descendant; else nothing.
  template <typename T>
  static T* GetComponent(engine::GameObject* go) {
    if (!go) return nullptr;
    if (T* t = go->GetComponent<T>()) return t;
    return Search<T>(*go, std::nullopt, false, true);
  }

  // The first T in the search of go (go, then descendants depth-first in child order) whose
  // object's name matches name (whole name, ignoring case); any T when name is absent.
  template <typename T>
  static T* GetComponentInChildren(engine::GameObject* go, std::optional<std::string_view> name = std::nullopt,
                                   bool bIncludeDeactive = false) {
    if (!go) return nullptr;
    return Search<T>(*go, name, bIncludeDeactive, false);
  }

  template <typename T>
  static std::vector<T*> GetComponentsInChildren(engine::GameObject* go,
                                                 std::optional<std::string_view> name = std::nullopt,
                                                 bool bIncludeDeactive = false) {
    std::vector<T*> out;
    if (go) Collect<T>(*go, name, bIncludeDeactive, out);
    return out;
  }

  // Reorders in place: each pass takes elements at random into a scratch list, then puts them back.
  template <typename T>
  static void Shuffle(std::vector<T>& listToShuffle, int numberOfTimesToShuffle = 1) {
    std::vector<T> scratch;
    scratch.reserve(listToShuffle.size());
    for (int pass = 0; pass < numberOfTimesToShuffle; ++pass) {
      while (!listToShuffle.empty()) {
        int i = engine::Random::Range(0, static_cast<int>(listToShuffle.size()));
        scratch.push_back(std::move(listToShuffle[static_cast<size_t>(i)]));
        listToShuffle.erase(listToShuffle.begin() + i);
      }
      for (auto& v : scratch) listToShuffle.push_back(std::move(v));
      scratch.clear();
    }
  }

  // Uniform pick; values must not be empty.
  template <typename T>
  static T GetRandomValue(const std::vector<T>& values) {
    return values[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(values.size())))];
  }

  // Weighted pick; falls back to index 0 when nothing can be picked; the element type's default
  // when values has no element at the picked index.
  template <typename T, typename W>
  static T GetRandomValue(const std::vector<T>& values, const std::vector<W>& ratios) {
    int index = GetRandomIndex(ratios);
    if (index < 0) index = 0;
    if (static_cast<size_t>(index) >= values.size()) return T{};
    return values[static_cast<size_t>(index)];
  }

  // An index picked with the given weights (rounded to whole numbers, ties to even), or -1.
  template <typename W>
  static int GetRandomIndex(const std::vector<W>& ratios) {
    long long sum = 0;
    for (const W& w : ratios) sum += Whole(w);
    if (sum <= 0) return -1;
    long long r = RandomBelow(sum);
    for (size_t i = 0; i < ratios.size(); ++i) {
      r -= Whole(ratios[i]);
      if (r < 0) return static_cast<int>(i);
    }
    return -1;
  }

  static bool NameMatches(std::string_view objectName, std::string_view name);

 private:
  template <typename W>
  static long long Whole(const W& w) {
    if constexpr (std::is_integral_v<W>) {
      return static_cast<long long>(w);
    } else {
      return static_cast<long long>(std::nearbyint(static_cast<double>(w)));  // ties to even
    }
  }
  static long long RandomBelow(long long bound);

  template <typename T>
  static T* Search(engine::GameObject& go, std::optional<std::string_view> name, bool includeInactive,
                   bool skipSelf) {
    if (!includeInactive && !go.ActiveInHierarchy()) return nullptr;
    if (!skipSelf && (!name || NameMatches(go.Name(), *name)))
      if (T* t = go.GetComponent<T>()) return t;
    for (engine::Transform* child : go.GetTransform().Children())
      if (T* t = Search<T>(child->GetGameObject(), name, includeInactive, false)) return t;
    return nullptr;
  }
  template <typename T>
  static void Collect(engine::GameObject& go, std::optional<std::string_view> name, bool includeInactive,
                      std::vector<T*>& out) {
    if (!includeInactive && !go.ActiveInHierarchy()) return;
    if (!name || NameMatches(go.Name(), *name)) go.GetComponents(out);
    for (engine::Transform* child : go.GetTransform().Children())
      Collect<T>(child->GetGameObject(), name, includeInactive, out);
  }
};

}  // namespace reef
