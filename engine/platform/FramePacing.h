#pragma once
// FramePacing: the target frame rate the window driver paces its frames to (60 by default; 0 or
// less: as fast as possible). The game sets it at run time; headless runs ignore it.
namespace engine {

class FramePacing {
 public:
  static int TargetFrameRate() { return targetFrameRate_; }
  static void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }

 private:
  static inline int targetFrameRate_ = 60;
};

}  // namespace engine
