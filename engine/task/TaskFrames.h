#pragma once
// TaskFrames: where the frames of task coroutines live. A frame that ends goes back to a small
// list kept per size, and the next task of that size takes it: a task started again and again
// (a near-miss label's, an effect's watch) allocates nothing in steady play. Used by
// Task::promise_type only. Kept frames are poisoned for AddressSanitizer, so a use after the
// end is still caught.
#include <cstddef>

namespace engine::TaskFrames {

void* Allocate(std::size_t size);
void Release(void* frame, std::size_t size) noexcept;

}  // namespace engine::TaskFrames
