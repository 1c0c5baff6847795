#pragma once
// Ranking replies as the server sends them, for the ranking panel's tests on the booted game and
// on the menu scene: one row, and a reply of n rows (ranks 1..n) with the player's own row.
#include <string>

namespace uitest {

inline std::string Entry(int rank, const std::string& name, int time) {
  return R"({"rank":)" + std::to_string(rank) + R"(,"nickName":")" + name + R"(","clearTime":)" +
         std::to_string(time) + "}";
}

inline std::string Reply(int n, const std::string& mine, int result = 1) {
  std::string top;
  for (int i = 1; i <= n; ++i) top += (i > 1 ? "," : "") + Entry(i, "Fish" + std::to_string(i), 200 - i);
  return R"({"result":)" + std::to_string(result) + R"(,"topTen":[)" + top + R"(],"myRank":)" + mine + "}";
}

}  // namespace uitest
