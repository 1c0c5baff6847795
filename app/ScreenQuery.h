#pragma once
// ScreenQuery: what a player can see and press on the screen right now, for the bot and the tour
// (they act only on what is shown, never on the game's state).
#include <SDL2/SDL_rect.h>

#include <optional>
#include <string_view>

namespace engine {
class GameObject;
class UIButton;
}  // namespace engine

namespace reef::app {

// The registered panel of that name (shown or not), or nullptr.
engine::GameObject* Panel(std::string_view name);
bool Shown(const engine::GameObject* o);
bool Shown(std::string_view panel);
// The object at `path` below `o`, or nullptr.
engine::GameObject* Below(engine::GameObject* o, std::string_view path);
// The button at `path` below `root` when a player could press it now.
engine::UIButton* Pressable(engine::GameObject* root, std::string_view path);
// The window pixel at the middle of the button, where a player would click it (none without a
// widget under an interface root to place it).
std::optional<SDL_Point> ClickPoint(const engine::UIButton& button);

}  // namespace reef::app
