#pragma once
// GoldenImage: a software-rendered frame compared with a committed PNG of the source tree, for
// the render, widget and panel golden tests; a failing frame is written out for a look, and
// REEF_UPDATE_GOLDEN=1 rewrites the golden image from the frame instead.
#include <SDL2/SDL_surface.h>

#include <string>

namespace reef::test {

struct GoldenTolerance {
  int channel = 24;       // levels per channel a pixel may be off and still count as equal
  double share = 0.002;   // of the pixels that may differ
};

// `golden` is relative to the source tree ("tests/ui/golden/menu.png"). The frame is the
// caller's to free.
void ExpectMatchesGolden(SDL_Surface* frame, const std::string& golden, GoldenTolerance tolerance = {});

// The share of pixels whose colour channels differ by more than `tolerance` (sizes must agree).
double DifferingShare(SDL_Surface* a, SDL_Surface* b, int tolerance);

}  // namespace reef::test
