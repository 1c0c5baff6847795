#pragma once
// StopSignals: SIGINT and SIGTERM asking a headless game to stop. The handler only records the
// signal; the frame loop sees it and quits the engine the ordinary way (quit hooks run, the
// profile is flushed). A window gets the same from SDL as a quit event.

namespace engine {

// Installs the handlers (once; later calls do nothing).
void InstallStopSignals();
// True once SIGINT or SIGTERM has arrived since the handlers were installed.
bool StopSignalled();
// Forgets an earlier signal (tests).
void ClearStopSignal();

}  // namespace engine
