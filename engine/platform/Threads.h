#pragma once
// What the platform offers for work off the main thread. The desktop runs background work on
// threads; the browser build has none, so that work runs on the main thread when collected.
// Used by the asset store's asynchronous loads.
#include <future>

namespace engine {

#ifdef __EMSCRIPTEN__
inline constexpr std::launch kAsyncReadLaunch = std::launch::deferred;
#else
inline constexpr std::launch kAsyncReadLaunch = std::launch::async;
#endif

}  // namespace engine
