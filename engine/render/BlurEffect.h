#pragma once
// BlurEffect: an image effect on a camera's object. While it is enabled (and its object active),
// that camera's image is blurred: the pipeline renders the camera into a texture, halves it
// `Iterations()` times and scales it back up with linear filtering.
#include "engine/core/Behaviour.h"

namespace engine {

class BlurEffect : public Behaviour {
  ENGINE_COMPONENT(BlurEffect)
 public:
  int Iterations() const { return iterations_; }
  void SetIterations(int n) { iterations_ = n < 1 ? 1 : (n > 6 ? 6 : n); }

 private:
  int iterations_ = 3;
};

}  // namespace engine
