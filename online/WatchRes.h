#pragma once
// WatchRes: a ranking server's answer to "103", the verified run of a ranked player: who played
// it, what it gave and the replay file's bytes. The ranking panel reads it from the reply text
// before it plays the run.
#include <optional>
#include <string>
#include <string_view>

namespace reef {

struct WatchRes {
  std::string userId;
  std::string nickName;
  int clearTime = 0;
  int points = 0;
  std::string contentHash;
  std::string replay;  // the file's bytes, decoded from base64url

  // Nothing (with the reason in `error`) unless the text is a JSON object with "result" 1 and a
  // "replay" of base64url text; a refusal's "error" is the reason then.
  static std::optional<WatchRes> CreateFromJSON(std::string_view jsonString, std::string* error = nullptr);
};

}  // namespace reef
