/*
 * Plays a click through the injector and reports whether the press went to the given widget,
 * naming the one that took it otherwise.
 */
#include "tests/support/WidgetClick.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/InputInjector.h"
#include "engine/widgets/UIInput.h"
#include "engine/widgets/UIWidget.h"
#include "engine/widgets/WidgetSystem.h"

namespace reef::test {

::testing::AssertionResult ClickOn(engine::Engine& engine, engine::InputInjector& hand, const engine::UIWidget& w) {
  const std::optional<SDL_Point> p = w.ScreenCentre();
  if (!p) return ::testing::AssertionFailure() << w.GetGameObject().Name() << " is under no interface root";
  hand.MoveTo(*p);
  hand.Press(*p);
  // Read between press and release, while the press is still held.
  const engine::UIWidget* pressed = engine.Widgets().Input().Pressed();
  hand.Release(*p);
  // The release has already gone out, so a miss leaves nothing pressed for the next click.
  if (pressed == &w) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the click on " << w.GetGameObject().Name() << " landed on "
                                       << (pressed ? pressed->GetGameObject().Name() : std::string("no widget"));
}

}  // namespace reef::test
