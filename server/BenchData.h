#pragma once
// Synthetic players for benchmarks and load runs: deterministic ids (a valid player-id form),
// times with many ties, and a fast bulk fill of a store.
#include <cstdint>
#include <string>
#include <vector>

#include "server/RankTypes.h"

namespace rankd {

// The id of synthetic player i: base64url of a 32-byte hash of i.
std::string SyntheticUserId(std::uint64_t i);
// n players with clear times 1..maxTime (many ties), seqs 1..n in a shuffled order.
std::vector<PlayerRecord> SyntheticPlayers(std::uint64_t n, std::uint32_t maxTime = 3600,
                                           std::uint32_t seed = 1);

}  // namespace rankd
