#pragma once
// TweenLink: a small component the tween runner attaches to the target object of its tweens.
// When the object is deleted (with its components) the link's destructor ends those tweens, so a
// tween never touches an object that is gone.
#include "engine/core/Component.h"

namespace engine {

class TweenRunner;

class TweenLink final : public Component {
 public:
  explicit TweenLink(TweenRunner& runner) : runner_(&runner) {}
  // Like Transform, a link is never copied with its object: a copy has tweens of its own.
  std::unique_ptr<Component> Clone() const override { return nullptr; }
  const char* TypeName() const override { return "TweenLink"; }
  ~TweenLink() override;

 private:
  TweenRunner* runner_;
};

}  // namespace engine
