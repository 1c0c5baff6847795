#pragma once
// RingQueue<T>: a first-in first-out queue over one growing ring buffer. Unlike std::deque it
// allocates only when it grows past its largest size so far, so steady use allocates nothing.
#include <cstddef>
#include <utility>
#include <vector>

namespace engine {

template <typename T>
class RingQueue {
 public:
  bool empty() const { return count_ == 0; }
  size_t size() const { return count_; }
  T& front() { return buffer_[head_]; }
  void push_back(T value) {
    if (count_ == buffer_.size()) Grow();
    buffer_[(head_ + count_) % buffer_.size()] = std::move(value);
    ++count_;
  }
  void pop_front() {
    buffer_[head_] = T{};
    head_ = (head_ + 1) % buffer_.size();
    --count_;
  }
  void clear() {
    buffer_.assign(buffer_.size(), T{});
    head_ = count_ = 0;
  }

 private:
  void Grow() {
    std::vector<T> bigger(buffer_.empty() ? 16 : buffer_.size() * 2);
    for (size_t i = 0; i < count_; ++i) bigger[i] = std::move(buffer_[(head_ + i) % buffer_.size()]);
    buffer_ = std::move(bigger);
    head_ = 0;
  }
  std::vector<T> buffer_;
  size_t head_ = 0;
  size_t count_ = 0;
};

}  // namespace engine
