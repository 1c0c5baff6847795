/*
 * Makes reproducible fake players: ids are hashes of an index, while times and sequence numbers
 * come from one seeded generator.
 */
#include "server/BenchData.h"

#include <sodium.h>

#include <algorithm>
#include <numeric>
#include <random>

#include "ranking/RequestSigning.h"

namespace rankd {

std::string SyntheticUserId(std::uint64_t i) {
  InitCrypto();
  unsigned char out[32];
  crypto_generichash(out, sizeof out, reinterpret_cast<const unsigned char*>(&i), sizeof i, nullptr, 0);
  return Base64UrlEncode(std::string_view(reinterpret_cast<const char*>(out), sizeof out));
}

std::vector<PlayerRecord> SyntheticPlayers(std::uint64_t n, std::uint32_t maxTime,
                                           std::uint32_t seed) {
  std::mt19937_64 rng(seed);
  std::uniform_int_distribution<std::uint32_t> time(1, maxTime);
  std::vector<std::uint64_t> seqs(n);
  std::iota(seqs.begin(), seqs.end(), 1);
  // The shuffle draws from rng before the times do, so swapping the two steps changes the data a
  // seed gives.
  std::shuffle(seqs.begin(), seqs.end(), rng);
  std::vector<PlayerRecord> v;
  v.reserve(n);
  for (std::uint64_t i = 0; i < n; ++i) {
    PlayerRecord p;
    p.userId = SyntheticUserId(i);
    p.nickName = "Fish " + std::to_string(i);
    p.clearTime = time(rng);
    p.reachedSeq = seqs[i];
    // Follows the sequence number, so both orders agree: seq 5 gets a time ending in 005, seq 6
    // one ending in 006.
    p.reachedAtMs = 1'700'000'000'000 + static_cast<std::int64_t>(seqs[i]);
    v.push_back(std::move(p));
  }
  return v;
}

}  // namespace rankd
