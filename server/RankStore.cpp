/*
 * Turns the callback submission into a blocking call: the caller sleeps on a future until done
 * delivers.
 */
#include "server/RankStore.h"

#include <future>

namespace rankd {

SubmitOutcome RankStore::Submit(const Submission& s) {
  std::promise<SubmitOutcome> promise;
  std::future<SubmitOutcome> outcome = promise.get_future();
  SubmitAsync(s, [&promise](SubmitOutcome o, std::int64_t) { promise.set_value(o); });
  return outcome.get();
}

}  // namespace rankd
