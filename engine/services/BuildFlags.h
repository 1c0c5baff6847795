#pragma once
// BuildFlags: whether this is a development build (setting "development", by default what the
// build was configured as) and whether the game runs under the editor stand-in (setting
// "editor", false). The game uses them for development-only messages and test identities.
namespace engine {

class BuildFlags {
 public:
  static bool Development();
  static bool Editor();
};

}  // namespace engine
