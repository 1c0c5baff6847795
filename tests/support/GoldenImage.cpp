/*
 * Compares a frame with a stored PNG pixel by pixel and fails the test when too large a share
 * differs. An update run saves the frame first, then loads it back through the same comparison.
 */
#include "tests/support/GoldenImage.h"

#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace reef::test {

double DifferingShare(SDL_Surface* a, SDL_Surface* b, int tolerance) {
  // One common byte order, so that the inputs' own formats may differ; the copies are freed below.
  SDL_Surface* ca = SDL_ConvertSurfaceFormat(a, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_Surface* cb = SDL_ConvertSurfaceFormat(b, SDL_PIXELFORMAT_RGBA32, 0);
  long differing = 0;
  for (int y = 0; y < ca->h; ++y)
    for (int x = 0; x < ca->w; ++x) {
      // Rows advance by each surface's own pitch, which may exceed 4 * w.
      const auto* pa = static_cast<const Uint8*>(ca->pixels) + y * ca->pitch + x * 4;
      const auto* pb = static_cast<const Uint8*>(cb->pixels) + y * cb->pitch + x * 4;
      for (int k = 0; k < 3; ++k)
        if (std::abs(pa[k] - pb[k]) > tolerance) {
          // A pixel counts once, however many channels are off; alpha is not compared.
          ++differing;
          break;
        }
    }
  const double share = static_cast<double>(differing) / (ca->w * ca->h);
  SDL_FreeSurface(ca);
  SDL_FreeSurface(cb);
  return share;
}

void ExpectMatchesGolden(SDL_Surface* frame, const std::string& golden, GoldenTolerance tolerance) {
  ASSERT_NE(frame, nullptr) << "no frame to compare with " << golden;
  const char* src = std::getenv("REEF_SOURCE_DIR");
  const std::filesystem::path path = std::filesystem::path(src ? src : ".") / golden;
  const char* update = std::getenv("REEF_UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    std::filesystem::create_directories(path.parent_path());
    ASSERT_EQ(IMG_SavePNG(frame, path.c_str()), 0) << "could not rewrite " << path;
  }
  SDL_Surface* expected = IMG_Load(path.c_str());
  ASSERT_NE(expected, nullptr) << "no golden image " << path << "; REEF_UPDATE_GOLDEN=1 makes it";
  const bool sameSize = expected->w == frame->w && expected->h == frame->h;
  EXPECT_TRUE(sameSize) << golden << " is " << expected->w << "x" << expected->h << ", the frame " << frame->w << "x"
                        << frame->h;
  // DifferingShare walks b by a's size, so unequal sizes never reach it and count as wholly
  // different.
  const double share = sameSize ? DifferingShare(frame, expected, tolerance.channel) : 1.0;
  SDL_FreeSurface(expected);
  // At 1280 x 720 the default share of 0.002 lets 1843 of 921600 pixels differ; 1844 fail.
  if (share > tolerance.share) {
    const std::filesystem::path out =
        std::filesystem::temp_directory_path() / (path.stem().string() + "_actual.png");
    IMG_SavePNG(frame, out.c_str());
    ADD_FAILURE() << golden << ": " << share * 100 << " % of the pixels differ by more than " << tolerance.channel
                  << " levels (at most " << tolerance.share * 100 << " % may); this frame is in " << out;
  }
}

}  // namespace reef::test
