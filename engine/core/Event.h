#pragma once
// Event<Args...>: a multicast callback. Handlers run in subscription order; unsubscribing
// (itself or another) while the event is being raised is safe: a removed handler is not called.
#include <cstdint>
#include <functional>
#include <utility>
#include <deque>

namespace engine {

using EventToken = std::uint64_t;

template <typename... Args>
class Event {
 public:
  EventToken Subscribe(std::function<void(Args...)> handler) {
    EventToken token = ++lastToken_;
    handlers_.push_back({token, std::move(handler)});
    return token;
  }

  void Unsubscribe(EventToken token) {
    for (auto& h : handlers_) {
      if (h.token == token) {
        h.token = 0;
        if (raising_ == 0) Compact();
        return;
      }
    }
  }

  void Raise(Args... args) {
    ++raising_;
    // Handlers subscribed while raising wait for the next raise.
    const size_t count = handlers_.size();
    for (size_t i = 0; i < count; ++i) {
      if (handlers_[i].token == 0) continue;
      // A deque keeps the running handler in place when another subscribes meanwhile.
      handlers_[i].fn(args...);
    }
    if (--raising_ == 0) Compact();
  }

  void Clear() {
    for (auto& h : handlers_) h.token = 0;
    if (raising_ == 0) Compact();
  }
  size_t Count() const {
    size_t n = 0;
    for (auto& h : handlers_) n += h.token != 0;
    return n;
  }

 private:
  struct Handler {
    EventToken token;
    std::function<void(Args...)> fn;
  };
  void Compact() {
    std::erase_if(handlers_, [](const Handler& h) { return h.token == 0; });
  }
  std::deque<Handler> handlers_;
  EventToken lastToken_ = 0;
  int raising_ = 0;
};

}  // namespace engine
