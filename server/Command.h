#pragma once
// The ranking protocol's commands as the parser reads them once from "CMD", with their wire
// text; Other stands for requests that never reached a known command (metrics label "other").
#include <cstddef>
#include <string_view>

namespace rankd {

enum class Command { Submit, Rank, Replay, Watch, Other, Count };

inline constexpr std::size_t kCommandCount = static_cast<std::size_t>(Command::Count);

// "100" to "103", or "other".
inline constexpr std::string_view CommandText(Command c) {
  switch (c) {
    case Command::Submit: return "100";
    case Command::Rank: return "101";
    case Command::Replay: return "102";
    case Command::Watch: return "103";
    default: return "other";
  }
}

}  // namespace rankd
