#pragma once
// ClickOn: a player's click on the middle of a widget through an engine's input injector, for the
// booted game and the panel scene. It checks that the press landed on that widget, so a test that
// clicks a button and sees nothing happen knows the button was reached.
#include <gtest/gtest.h>

namespace engine {
class Engine;
class InputInjector;
class UIWidget;
}  // namespace engine

namespace reef::test {

// Hovers, presses and releases at the widget's centre (no frame runs). Fails when the widget is
// under no interface root or the press went to another widget (one that covers it) or to none.
::testing::AssertionResult ClickOn(engine::Engine& engine, engine::InputInjector& hand, const engine::UIWidget& w);

}  // namespace reef::test
