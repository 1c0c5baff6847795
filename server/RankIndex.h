#pragma once
// In-memory ranking of the SQLite store: every stored player by id, and the visible ones in an
// order-statistics tree, so that one's own rank costs O(log N) and the top ten O(10 log N).
// Not synchronised: SqliteStore guards it (many readers, one writer).
#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/RankTypes.h"

namespace rankd {

class RankIndex {
 public:
  // Inserts or replaces the player's record (a hidden record is kept but not ranked).
  void Put(const PlayerRecord& r);
  bool Remove(const std::string& userId);
  void Clear();
  void Reserve(std::size_t n);
  void Swap(RankIndex& other) noexcept {
    players_.swap(other.players_);
    order_.swap(other.order_);
    std::swap(size_, other.size_);
    std::swap(maxSeq_, other.maxSeq_);
    std::swap(largestRehash_, other.largestRehash_);
  }

  // nullptr when the player is not stored.
  const PlayerRecord* Find(const std::string& userId) const;
  // 1-based position among the visible players; 0 when not stored or hidden.
  std::uint64_t RankOf(const std::string& userId) const;
  RankView View(const std::string& userId, std::size_t top = 10) const;

  std::size_t Size() const { return size_; }
  std::size_t RankedSize() const { return order_.size(); }
  std::uint64_t MaxSeq() const { return maxSeq_; }
  // The visible players best first (checks and tests).
  std::vector<const PlayerRecord*> Ranked() const;
  // The most players one Put has had to move into a grown table: the index grows a part at a
  // time, so the writer never holds the readers out for a pass over every player.
  std::size_t LargestRehash() const { return largestRehash_; }

 private:
  using Entry = std::pair<const std::string, PlayerRecord>;  // a node of players_: stable
  struct Key {
    std::uint32_t clearTime;
    std::uint64_t seq;
    const Entry* entry;
  };
  struct Before {
    bool operator()(const Key& a, const Key& b) const {
      if (a.clearTime != b.clearTime) return a.clearTime > b.clearTime;
      if (a.seq != b.seq) return a.seq < b.seq;
      return a.entry->first < b.entry->first;
    }
  };
  using Order = __gnu_pbds::tree<Key, __gnu_pbds::null_type, Before, __gnu_pbds::rb_tree_tag,
                                 __gnu_pbds::tree_order_statistics_node_update>;

  static Key KeyOf(const Entry& e) { return Key{e.second.clearTime, e.second.reachedSeq, &e}; }

  // Players by id in many small tables: a table that outgrows its buckets moves only its own
  // players (one big table would move all of them at once, ~0.14 s at 10^6, under the lock).
  static constexpr std::size_t kParts = 1024;
  using Part = std::unordered_map<std::string, PlayerRecord>;
  Part& PartOf(const std::string& userId) { return (*players_)[std::hash<std::string>{}(userId) % kParts]; }
  const Part& PartOf(const std::string& userId) const {
    return (*players_)[std::hash<std::string>{}(userId) % kParts];
  }

  std::unique_ptr<std::array<Part, kParts>> players_ = std::make_unique<std::array<Part, kParts>>();
  Order order_;
  std::size_t size_ = 0;
  std::uint64_t maxSeq_ = 0;
  std::size_t largestRehash_ = 0;
};

}  // namespace rankd
