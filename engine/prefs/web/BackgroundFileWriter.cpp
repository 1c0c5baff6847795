// The browser's file writer: the page keeps the store's folder in IndexedDB (mounted by the page
// before the game starts). A content is written into the folder at once; it counts as written
// (WriteCount, Flush) only once the browser reports the folder saved to IndexedDB. One save runs
// at a time; contents submitted meanwhile are carried by the next save, which starts when it ends.
#include <emscripten.h>

#include <cerrno>
#include <unordered_map>
#include <utility>

#include "engine/prefs/BackgroundFileWriter.h"
#include "engine/prefs/DurableFile.h"

namespace engine {
namespace {

struct SaveState {
  BackgroundFileWriter* writer = nullptr;
  bool saving = false;
  std::uint64_t savingUpTo = 0;  // the newest submission the running save carries
  std::uint64_t written = 0;     // the newest submission written into the folder
};

// Live writers by their token: a save that ends after its writer is gone finds nothing.
std::unordered_map<int, SaveState>& Writers() {
  static std::unordered_map<int, SaveState> writers;
  return writers;
}

int TokenOf(const BackgroundFileWriter* writer) {
  for (auto& [token, state] : Writers())
    if (state.writer == writer) return token;
  return 0;
}

void StartSave(int token, SaveState& state) {
  state.saving = true;
  state.savingUpTo = state.written;
  EM_ASM(
      {
        FS.syncfs(false, function(err) {
          if (!err) Module["reefSavedFolders"] = (Module["reefSavedFolders"] || 0) + 1;
          _reef_folder_saved($0, err ? 0 : 1);
        });
      },
      token);
}

}  // namespace

// Called by the page when a save to IndexedDB has ended.
extern "C" EMSCRIPTEN_KEEPALIVE void reef_folder_saved(int token, int ok);

class BackgroundFileWriterSaves {
 public:
  static void Saved(int token, bool ok) {
    auto it = Writers().find(token);
    if (it == Writers().end()) return;
    SaveState& state = it->second;
    BackgroundFileWriter& w = *state.writer;
    state.saving = false;
    if (ok) {
      ++w.writes_;
    } else {
      w.errors_.push_back(IoResult::Fail("cannot save " + w.path_.string() + " to the browser's storage", EIO));
    }
    w.lastOk_ = ok;
    w.finished_ = state.savingUpTo;
    if (state.written > state.savingUpTo) StartSave(token, state);
  }
};

extern "C" void reef_folder_saved(int token, int ok) { BackgroundFileWriterSaves::Saved(token, ok != 0); }

BackgroundFileWriter::BackgroundFileWriter(std::filesystem::path path, mode_t mode)
    : path_(std::move(path)), mode_(mode) {
  static int nextToken = 1;
  Writers()[nextToken++] = SaveState{this};
}

BackgroundFileWriter::~BackgroundFileWriter() {
  // A save still running goes on in the browser; nothing waits for it here.
  Writers().erase(TokenOf(this));
}

void BackgroundFileWriter::Submit(std::vector<std::uint8_t> content) {
  const int token = TokenOf(this);
  SaveState& state = Writers()[token];
  const std::uint64_t sequence = ++submitted_;
  IoResult written = ReplaceFileDurably(path_, content, mode_);
  if (!written) {
    errors_.push_back(written);
    lastOk_ = false;
    if (!state.saving) finished_ = sequence;
    return;
  }
  state.written = sequence;
  if (!state.saving) StartSave(token, state);
}

// The browser's storage cannot be waited for on the page's only thread: true when everything
// submitted so far is saved and the last save succeeded.
bool BackgroundFileWriter::Flush() { return finished_ >= submitted_ && lastOk_; }

std::vector<IoResult> BackgroundFileWriter::TakeErrors() { return std::exchange(errors_, {}); }

std::uint64_t BackgroundFileWriter::WriteCount() const { return writes_; }

void BackgroundFileWriter::Run() {}  // no thread in the browser

}  // namespace engine
