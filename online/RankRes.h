#pragma once
// RankRes and RankInfo: the ranking server's reply to a ranking request and its entries, mapped
// from JSON by field name. The ranking panel reads them from the reply text.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace reef {

struct RankInfo {
  std::string nickName;
  int clearTime = 0;
  int rank = 0;  // 1-based; 0 marks an empty entry
  // Given by a server that verifies runs: whose entry it is, and whether its run can be watched.
  std::string userId;
  bool replay = false;
};

struct RankRes {
  int result = 0;  // 1 when the server succeeded
  std::vector<RankInfo> topTen;
  RankInfo myRank;

  // Maps a JSON object onto a new RankRes: keys match field names exactly, missing keys keep
  // the defaults, unknown keys are ignored. Nothing (with the reason in `error`) when the text
  // is not a JSON object or a known key holds a value of the wrong kind.
  static std::optional<RankRes> CreateFromJSON(std::string_view jsonString, std::string* error = nullptr);
};

}  // namespace reef
