/*
 * Turns SIGINT and SIGTERM into a flag that ordinary code polls later.
 */
#include "engine/platform/StopSignals.h"

#include <csignal>

namespace engine {
namespace {

// A signal handler may write this type; volatile makes each poll read it again.
volatile std::sig_atomic_t gStop = 0;
bool gInstalled = false;

extern "C" void OnStopSignal(int) { gStop = 1; }

}  // namespace

void InstallStopSignals() {
  if (gInstalled) return;
  gInstalled = true;
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

bool StopSignalled() { return gStop != 0; }

void ClearStopSignal() { gStop = 0; }

}  // namespace engine
