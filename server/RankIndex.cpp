/*
 * Keeps each player in one of many hash tables and, unless hidden, a key in an ordered tree that
 * points back at the table's node. Both must change in step, and a key leaves the tree before the
 * record it was built from is altered or erased.
 */
#include "server/RankIndex.h"

#include <algorithm>

namespace rankd {

void RankIndex::Reserve(std::size_t n) {
  // The even share plus an eighth, as hashing is uneven: 1,024,000 players give 1000 + 125 + 1 =
  // 1126 a part.
  for (Part& part : *players_) part.reserve(n / kParts + n / kParts / 8 + 1);
}

void RankIndex::Put(const PlayerRecord& r) {
  Part& part = PartOf(r.userId);
  const std::size_t buckets = part.bucket_count();
  auto [it, inserted] = part.try_emplace(r.userId, r);
  if (inserted) {
    ++size_;
    if (part.bucket_count() != buckets) largestRehash_ = std::max(largestRehash_, part.size());
  } else {
    // KeyOf reads the stored record, so this must precede the assignment; afterwards it would
    // build the new key and leave the old one in the tree.
    if (!it->second.hidden) order_.erase(KeyOf(*it));
    it->second = r;
  }
  if (!r.hidden) order_.insert(KeyOf(*it));
  // Removing a player does not lower this; only Clear resets it.
  maxSeq_ = std::max(maxSeq_, r.reachedSeq);
}

bool RankIndex::Remove(const std::string& userId) {
  Part& part = PartOf(userId);
  auto it = part.find(userId);
  if (it == part.end()) return false;
  if (!it->second.hidden) order_.erase(KeyOf(*it));
  part.erase(it);
  --size_;
  return true;
}

void RankIndex::Clear() {
  order_.clear();
  for (Part& part : *players_) part.clear();
  size_ = 0;
  maxSeq_ = 0;
}

const PlayerRecord* RankIndex::Find(const std::string& userId) const {
  const Part& part = PartOf(userId);
  auto it = part.find(userId);
  return it == part.end() ? nullptr : &it->second;
}

std::uint64_t RankIndex::RankOf(const std::string& userId) const {
  const Part& part = PartOf(userId);
  auto it = part.find(userId);
  if (it == part.end() || it->second.hidden) return 0;
  // order_of_key counts the keys strictly before this one, so the best player gets 0 + 1.
  return order_.order_of_key(KeyOf(*it)) + 1;
}

RankView RankIndex::View(const std::string& userId, std::size_t top) const {
  RankView v;
  v.topTen.reserve(top);
  std::uint64_t rank = 0;
  for (auto it = order_.begin(); it != order_.end() && v.topTen.size() < top; ++it) {
    const PlayerRecord& r = it->entry->second;
    v.topTen.push_back(RankEntry{r.nickName, r.clearTime, ++rank, it->entry->first});
  }
  const Part& part = PartOf(userId);
  auto me = part.find(userId);
  if (me != part.end() && !me->second.hidden) {
    v.mine = RankEntry{me->second.nickName, me->second.clearTime,
                       order_.order_of_key(KeyOf(*me)) + 1, me->first};
  }
  return v;
}

std::vector<const PlayerRecord*> RankIndex::Ranked() const {
  std::vector<const PlayerRecord*> out;
  out.reserve(order_.size());
  for (const Key& k : order_) out.push_back(&k.entry->second);
  return out;
}

}  // namespace rankd
