#pragma once
// Event<Args...>: a multicast callback. Handlers run in subscription order; unsubscribing
// (itself or another) while the event is being raised is safe: a removed handler is not called.
// Connect returns a Subscription: the handler stays while the subscription lives (the one way to
// attach a frame hook or a listener that must leave with its owner). Subscribe / Unsubscribe
// with a plain token remain for owners that unsubscribe by hand.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <utility>

namespace engine {

using EventToken = std::uint64_t;

// Removes its handler from its event when destroyed or reset (nothing when the event is gone).
class Subscription {
 public:
  Subscription() = default;
  Subscription(std::weak_ptr<void> event, std::function<void()> remove)
      : event_(std::move(event)), remove_(std::move(remove)) {}
  Subscription(Subscription&& o) noexcept = default;
  Subscription& operator=(Subscription&& o) noexcept {
    if (this != &o) {
      Reset();
      event_ = std::move(o.event_);
      remove_ = std::move(o.remove_);
      o.remove_ = nullptr;
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { Reset(); }

  void Reset() {
    if (remove_ && !event_.expired()) remove_();
    remove_ = nullptr;
    event_.reset();
  }
  explicit operator bool() const { return remove_ != nullptr; }

 private:
  std::weak_ptr<void> event_;
  std::function<void()> remove_;
};

template <typename... Args>
class Event {
 public:
  Event() = default;
  // A copy has the same handlers but its own lifetime (subscriptions stay with the original).
  Event(const Event& o) : handlers_(o.handlers_), lastToken_(o.lastToken_) {}
  Event& operator=(const Event& o) {
    handlers_ = o.handlers_;
    lastToken_ = o.lastToken_;
    return *this;
  }

  EventToken Subscribe(std::function<void(Args...)> handler) {
    EventToken token = ++lastToken_;
    handlers_.push_back({token, std::move(handler)});
    return token;
  }
  // The handler stays until the returned subscription goes.
  [[nodiscard]] Subscription Connect(std::function<void(Args...)> handler) {
    EventToken token = Subscribe(std::move(handler));
    return Subscription(alive_, [this, token] { Unsubscribe(token); });
  }

  void Unsubscribe(EventToken token) {
    for (auto& h : handlers_) {
      if (h.token == token) {
        h.token = 0;
        if (raising_ == 0)
          Compact();
        else
          dirty_ = true;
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
    if (--raising_ == 0 && dirty_) Compact();
  }

  void Clear() {
    for (auto& h : handlers_) h.token = 0;
    if (raising_ == 0)
      Compact();
    else
      dirty_ = true;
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
    dirty_ = false;
  }
  std::deque<Handler> handlers_;
  EventToken lastToken_ = 0;
  int raising_ = 0;
  bool dirty_ = false;
  // Expires with the event: a subscription that outlives it does nothing.
  std::shared_ptr<void> alive_ = std::make_shared<char>(0);
};

}  // namespace engine
