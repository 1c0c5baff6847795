#pragma once
// UICommand: one queued show or hide of a panel, handed to the panel queue (PanelQueue::Command,
// the UI system) and carried out by its late-frame queue pass. eUICmd says what it does.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace reef {

enum class eUICmd : std::int32_t {
  None = 0,  // dequeued and dropped
  Show = 1,
  Hide = 2,
};

class UICommand {
 public:
  using Callback = std::function<void(const UICommand&)>;

  UICommand() = default;
  UICommand(std::string name_, eUICmd cmd_, float cmdValue_, float delay_, Callback callback_ = {})
      : name(std::move(name_)), cmd(cmd_), cmdValue(cmdValue_), delay(delay_), callback(std::move(callback_)) {}

  // The registered panel name the command is for.
  std::string name;
  eUICmd cmd = eUICmd::None;
  // Handed to the panel's Show / Hide: the fade's length in seconds (0: at once).
  float cmdValue = 0;
  // Seconds of real time the command waits at the head of its queue; the queue counts it down
  // in place.
  float delay = 0;
  // Called with the command once it is complete.
  Callback callback;
};

}  // namespace reef
