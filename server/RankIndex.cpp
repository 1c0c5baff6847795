#include "server/RankIndex.h"

#include <algorithm>

namespace rankd {

void RankIndex::Put(const PlayerRecord& r) {
  auto [it, inserted] = players_.try_emplace(r.userId, r);
  if (!inserted) {
    if (!it->second.hidden) order_.erase(KeyOf(*it));
    it->second = r;
  }
  if (!r.hidden) order_.insert(KeyOf(*it));
  maxSeq_ = std::max(maxSeq_, r.reachedSeq);
}

bool RankIndex::Remove(const std::string& userId) {
  auto it = players_.find(userId);
  if (it == players_.end()) return false;
  if (!it->second.hidden) order_.erase(KeyOf(*it));
  players_.erase(it);
  return true;
}

void RankIndex::Clear() {
  order_.clear();
  players_.clear();
  maxSeq_ = 0;
}

const PlayerRecord* RankIndex::Find(const std::string& userId) const {
  auto it = players_.find(userId);
  return it == players_.end() ? nullptr : &it->second;
}

std::uint64_t RankIndex::RankOf(const std::string& userId) const {
  auto it = players_.find(userId);
  if (it == players_.end() || it->second.hidden) return 0;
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
  auto me = players_.find(userId);
  if (me != players_.end() && !me->second.hidden) {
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
