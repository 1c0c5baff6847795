/*
 * Keeps typed values in a map and writes the whole map, sealed, to one file when it changes.
 * Opening goes in a fixed order: folders, lock, key, leftover temporary files, then Load; a
 * failure on the way leaves persistent_ false, and Write then refuses. Setters pass through Put to
 * Write, which replaces the file itself or hands the sealed bytes to writer_. Outcomes reach
 * unsaved_ and problem_ through NoteWrite, for background writes only once a later call collects
 * them. Closing flushes, drops the writer and releases the lock last.
 */
#include "engine/prefs/SecurePrefs.h"

#include <sodium.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <stdexcept>

#include "engine/core/BoundedRead.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/prefs/BackgroundFileWriter.h"
#include "engine/prefs/DurableFile.h"
#include "engine/prefs/ProfileLock.h"

namespace engine {
namespace {

Engine& CurrentEngine() {
  Engine* engine = Engine::Current();
  if (!engine) throw std::logic_error("prefs: there is no engine, so no default preference store");
  return *engine;
}

std::filesystem::path WithSuffix(const std::filesystem::path& path, std::string_view suffix) {
  std::filesystem::path out = path;
  out += std::string(suffix);
  return out;
}

// Resolution is one second, so two calls can return the same text; MoveAside adds a counter for
// that case.
std::string UtcStamp() {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
  return text;
}

// The player's side of a failed file operation.
PrefsProblem ProblemOf(int errorNumber) {
  // An exhausted quota counts as a full disk. Error number 0, meaning no system error was
  // recorded, ends up as NotSaved.
  switch (errorNumber) {
    case EROFS:
    case EACCES:
    case EPERM: return PrefsProblem::ReadOnly;
    case ENOSPC:
    case EDQUOT: return PrefsProblem::Full;
    default: return PrefsProblem::NotSaved;
  }
}

}  // namespace

SecurePrefs::SecurePrefs(std::filesystem::path path, std::string_view keyText) : path_(std::move(path)) {
  if (sodium_init() < 0) {
    Log::Error("prefs: libsodium cannot be initialised; preferences are kept in memory only");
    problem_ = PrefsProblem::Unusable;
    return;
  }
  // An empty path is a choice, not a fault: the store stays in memory with problem_ None, and no
  // lock or key is sought.
  if (path_.empty()) return;

  // The folders come first because the lock file and the key file are created inside them.
  if (IoResult made = CreateFoldersDurably(FolderOf(path_)); !made) {
    Log::Error("prefs: {}; preferences are kept in memory only", made.error);
    problem_ = ProblemOf(made.errorNumber);
    return;
  }
  lock_ = std::make_unique<ProfileLock>(WithSuffix(path_, ".lock"));
  // Without the lock, opening still goes on: the key and the stored values are read if possible,
  // so the session starts from the saved state but cannot write it.
  switch (lock_->GetState()) {
    case ProfileLock::State::Held: break;
    case ProfileLock::State::HeldByAnother:
      Log::Error("prefs: the profile {} is in use by another game; this session's progress is kept in memory only "
                 "and will not be saved",
                 path_.string());
      problem_ = PrefsProblem::Locked;
      break;
    case ProfileLock::State::Failed:
      Log::Error("prefs: {}; preferences are kept in memory only", lock_->Error());
      problem_ = ProblemOf(lock_->ErrorNumber());
      break;
  }
  const bool mayWrite = lock_->Held();

  if (!keyText.empty()) {
    // A configured text that does not parse leaves key_ empty; the key file is not tried in its
    // place.
    key_ = PrefsKey::Parse(keyText);
    if (!key_)
      Log::Error("prefs: the setting {} is not a 32-byte key (64 hex digits or Base64); preferences are kept "
                 "in memory only and {} is left as it is",
                 kKeySetting, path_.string());
  } else if (mayWrite) {
    key_ = LoadOrCreateKeyFile(WithSuffix(path_, ".key"));
    if (!key_) Log::Error("prefs: no usable key; preferences are kept in memory only");
  } else if (::access(WithSuffix(path_, ".key").c_str(), F_OK) == 0) {
    key_ = LoadOrCreateKeyFile(WithSuffix(path_, ".key"));  // reads it; never creates one here
  }
  if (!key_) {
    // A problem already found with the lock is the earlier cause and is kept.
    if (problem_ == PrefsProblem::None) problem_ = PrefsProblem::Unusable;
    return;
  }
  // Set before Load, which turns it off again when the file cannot be read or a damaged one cannot
  // be moved aside.
  persistent_ = mayWrite;
  // Only the lock holder writes, so none of the temporary files left belongs to a live writer.
  if (mayWrite) RemoveTempFilesOf(path_);
  Load(mayWrite);
}

// Leaves persistent_ false and lock_ and writer_ empty, so the copy's setters change memory only
// and its destructor has nothing to flush. Load(false) keeps it from moving a damaged file.
SecurePrefs::SecurePrefs(ReadBackTag, const SecurePrefs& live) : path_(live.path_), key_(live.key_) {
  if (key_ && !path_.empty()) Load(false);
}

SecurePrefs::~SecurePrefs() {
  FinalFlush();
  writer_.reset();
  lock_.reset();  // after the last write
}

// A memory-only store answers true, since nothing was due to be written. Close and the destructor
// both come through here; lossLogged_ keeps the second from repeating the message.
bool SecurePrefs::FinalFlush() {
  if (!persistent_ || Flush()) return true;
  if (!lossLogged_)
    Log::Error("prefs: the last changes to the profile {} were not saved; they are lost when the game ends",
               path_.string());
  lossLogged_ = true;
  return false;
}

std::unique_ptr<SecurePrefs> SecurePrefs::ReadBack() const {
  if (path_.empty() || !key_) return nullptr;
  std::unique_ptr<SecurePrefs> copy(new SecurePrefs(ReadBackTag{}, *this));
  // A missing file is no problem to Load, so it gives an empty copy rather than nullptr.
  return copy->problem_ == PrefsProblem::None ? std::move(copy) : nullptr;
}

bool SecurePrefs::CloseDefault() {
  Engine* engine = Engine::Current();
  return !engine || engine->ClosePrefs();
}

bool SecurePrefs::Close() { return FinalFlush(); }

// Fills entries_ from the file and tells three cases apart. A missing file is a normal first start
// and leaves the store writable. A file that cannot be read ends persistence, because the next set
// would otherwise replace contents nobody has seen. A file that was read but is damaged is moved
// aside by the lock holder and left alone by others.
void SecurePrefs::Load(bool mayWrite) {
  std::vector<std::uint8_t> file;
  std::string error;
  switch (ReadBoundedFile(path_, read_limit::kStore, file, error)) {
    case ReadStatus::Missing: return;
    case ReadStatus::Failed:
      Log::Error("prefs: {}; preferences are kept in memory only", error);
      persistent_ = false;
      if (problem_ == PrefsProblem::None) problem_ = PrefsProblem::Unusable;
      return;
    case ReadStatus::Ok: break;
  }
  std::vector<std::uint8_t> payload;
  const char* damage = nullptr;
  // Decoding starts only after authentication has succeeded, so altered bytes never reach the
  // parser.
  if (UnsealPrefsFile(file, *key_, payload) != UnsealStatus::Ok) {
    damage = "fails authentication";
  } else {
    bool parsed = DecodePrefEntries(payload, entries_);
    sodium_memzero(payload.data(), payload.size());
    if (!parsed) damage = "does not parse";
  }
  if (!damage) return;
  // Drops whatever a failed decode may have left in the map, so a damaged store does not start
  // half filled.
  entries_.clear();
  if (mayWrite) return MoveAside(damage);
  // Not ours to move: another game holds the profile, or this is a read-back copy.
  Log::Error("prefs: the store {} {}; it is left as it is", path_.string(), damage);
  if (problem_ == PrefsProblem::None) problem_ = PrefsProblem::Unusable;
}

void SecurePrefs::MoveAside(std::string_view why) {
  std::filesystem::path aside = WithSuffix(path_, ".corrupt-" + UtcStamp());
  // rename would silently replace an existing file, so a free name is sought first: the plain
  // stamp, then the stamp with -2, -3 and so on. An earlier damaged store is thus kept.
  for (int n = 2; ::access(aside.c_str(), F_OK) == 0; ++n)
    aside = WithSuffix(path_, ".corrupt-" + UtcStamp() + "-" + std::to_string(n));
  if (::rename(path_.c_str(), aside.c_str()) != 0) {
    Log::Error("prefs: the store {} {} and cannot be moved aside ({}); preferences are kept in memory only",
               path_.string(), why, std::strerror(errno));
    // The damaged file still stands at path_, and the next write would overwrite it; ending
    // persistence preserves it.
    persistent_ = false;
    problem_ = PrefsProblem::Unusable;
    return;
  }
  movedAside_ = aside;
  if (IoResult synced = SyncFolder(FolderOf(path_)); !synced) Log::Error("prefs: {}", synced.error);
  Log::Error("prefs: the store {} {}; moved aside to {}; starting from an empty store", path_.string(), why,
             aside.filename().string());
}

// A current problem outranks the notice about a store moved aside, which shows again once the
// problem clears.
PrefsProblem SecurePrefs::Problem() {
  CollectBackgroundErrors();
  if (problem_ != PrefsProblem::None) return problem_;
  return movedAside_.empty() ? PrefsProblem::None : PrefsProblem::MovedAside;
}

std::unique_ptr<SecurePrefs> SecurePrefs::FromSettings(const Settings& settings) {
  std::string path = settings.String(kPathSetting);
  // A key of another type is still the key the player gave: it fails as a key (memory only, the
  // file untouched) instead of falling back to the key file, which would set the profile aside.
  const nlohmann::json* key = settings.Find(kKeySetting);
  // dump() gives the JSON text of a value that is not a string: the number 123 becomes "123",
  // which is not empty and which Parse refuses.
  const std::string keyText = !key ? std::string() : key->is_string() ? key->get<std::string>() : key->dump();
  return std::make_unique<SecurePrefs>(path.empty() ? DefaultPath(settings) : std::filesystem::path(path), keyText);
}

std::unique_ptr<SecurePrefs> SecurePrefs::OpenDefault() {
  std::unique_ptr<SecurePrefs> store = FromSettings(Settings::Get());
  // Has no effect on a store that opened as memory only.
  store->SetBackgroundWrites(true);
  return store;
}

SecurePrefs& SecurePrefs::Default() { return CurrentEngine().Prefs(); }

void SecurePrefs::SetDefault(std::unique_ptr<SecurePrefs> store) {
  if (Engine* engine = Engine::Current()) engine->SetPrefs(std::move(store));
  else if (store) throw std::logic_error("prefs: there is no engine to take the default preference store");
}

std::filesystem::path SecurePrefs::DefaultPath(const Settings& settings) {
  std::filesystem::path base;
  // An empty variable counts as unset. With only HOME=/root and the folder mygame, the result is
  // /root/.local/share/mygame/prefs.bin.
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) base = data;
  else if (const char* home = std::getenv("HOME"); home && *home) base = std::filesystem::path(home) / ".local/share";
  else base = ".";
  std::string folder = settings.String(kFolderSetting);
  // A folder name, never a way out of the data folder.
  if (folder.empty() || folder == "." || folder == ".." || folder.find('/') != std::string::npos) {
    if (!folder.empty()) Log::Warning("prefs: the setting {} is not a folder name; the program's name is used", kFolderSetting);
    std::error_code ec;
    // /proc/self/exe is Linux's link to the running program; where it cannot be read, the folder
    // is "game".
    folder = std::filesystem::read_symlink("/proc/self/exe", ec).filename().string();
    if (ec || folder.empty()) folder = "game";
  }
  return base / folder / "prefs.bin";
}

// The pointer leads into the map: it stays valid while other keys come and go, until this entry is
// deleted or the map is cleared.
const PrefValue* SecurePrefs::Find(std::string_view key) const {
  auto it = entries_.find(key);
  return it == entries_.end() ? nullptr : &it->second;
}

template <typename T>
const T* SecurePrefs::FindAs(std::string_view key) const {
  // Types are matched exactly and never converted: an int 3 read with GetFloat gives the fallback.
  const PrefValue* v = Find(key);
  return v ? std::get_if<T>(v) : nullptr;
}

int SecurePrefs::GetInt(std::string_view key, int fallback) const {
  const int* v = FindAs<int>(key);
  return v ? *v : fallback;
}

float SecurePrefs::GetFloat(std::string_view key, float fallback) const {
  const float* v = FindAs<float>(key);
  return v ? *v : fallback;
}

bool SecurePrefs::GetBool(std::string_view key, bool fallback) const {
  const bool* v = FindAs<bool>(key);
  return v ? *v : fallback;
}

std::string SecurePrefs::GetString(std::string_view key, std::string fallback) const {
  const std::string* v = FindAs<std::string>(key);
  return v ? *v : std::move(fallback);
}

bool SecurePrefs::HasKey(std::string_view key) const { return entries_.find(key) != entries_.end(); }

bool SecurePrefs::SetInt(std::string_view key, int value) { return Put(key, value); }
bool SecurePrefs::SetFloat(std::string_view key, float value) { return Put(key, value); }
bool SecurePrefs::SetBool(std::string_view key, bool value) { return Put(key, value); }
bool SecurePrefs::SetString(std::string_view key, std::string_view value) { return Put(key, std::string(value)); }

// Changes memory first and then writes, so the value holds for the session even when the write
// fails or the store is memory only.
bool SecurePrefs::Put(std::string_view key, PrefValue value) {
  CollectBackgroundErrors();
  auto it = entries_.find(key);
  if (it == entries_.end()) {
    entries_.emplace(std::string(key), std::move(value));
  } else {
    // Floats compare by their bits, so that a NaN or a sign change of zero is still stored.
    bool same = it->second.index() == value.index() &&
                (std::holds_alternative<float>(value)
                     ? std::bit_cast<std::uint32_t>(std::get<float>(value)) ==
                           std::bit_cast<std::uint32_t>(std::get<float>(it->second))
                     : it->second == value);
    // Setting 5 over 5 costs no write. After a failed write unsaved_ is true, and then even an
    // unchanged value goes on to Write, which tries the whole state again.
    if (same && !unsaved_) return persistent_;
    it->second = std::move(value);
  }
  return Write();
}

bool SecurePrefs::DeleteKey(std::string_view key) {
  CollectBackgroundErrors();
  auto it = entries_.find(key);
  // Deleting an absent key changes nothing, but it too retries a state that an earlier write
  // failed to store.
  if (it == entries_.end()) return !unsaved_ ? persistent_ : Write();
  entries_.erase(it);
  return Write();
}

bool SecurePrefs::DeleteAll() {
  entries_.clear();
  return Write();
}

// The persistent_ check also guards *key_ below: persistence is switched on only after a key was
// obtained.
bool SecurePrefs::Write() {
  if (!persistent_) return false;
  std::vector<std::uint8_t> payload = EncodePrefEntries(entries_);
  std::vector<std::uint8_t> file = SealPrefsPayload(payload, *key_);
  // The encoded payload holds every value in plain form, so it is wiped as soon as the sealed copy
  // exists.
  sodium_memzero(payload.data(), payload.size());
  if (writer_) {
    writer_->Submit(std::move(file));
    // Cleared on handing over, before the outcome is known; NoteWrite sets it again if an error is
    // collected later.
    unsaved_ = false;
    return true;
  }
  IoResult written = ReplaceFileDurably(path_, file, 0600);
  NoteWrite(written);
  if (written) ++syncWrites_;
  return written.ok;
}

void SecurePrefs::SetBackgroundWrites(bool on) {
  if (on && !writer_ && persistent_) {
    writer_ = std::make_unique<BackgroundFileWriter>(path_, 0600);
  } else if (!on && writer_) {
    Flush();
    // Carries the writer's count over before it goes, so WriteCount does not drop: 2 direct and 5
    // background writes stay 7. The flush comes first so that its writes are counted.
    syncWrites_ += writer_->WriteCount();
    writer_.reset();
  }
}

void SecurePrefs::NoteWrite(const IoResult& written) {
  unsaved_ = !written.ok;  // after a failure the next set writes the whole state again
  if (written) {
    // Locked and Unusable were settled at opening and say that the session is not saved; a
    // successful write does not lift them.
    if (problem_ != PrefsProblem::Locked && problem_ != PrefsProblem::Unusable) problem_ = PrefsProblem::None;
    return;
  }
  Log::Error("prefs: the preferences were not saved ({}); the values stay set for this session", written.error);
  problem_ = ProblemOf(written.errorNumber);
}

void SecurePrefs::CollectBackgroundErrors() {
  if (!writer_) return;
  // Runs on the caller's thread, so problem_ and unsaved_ are changed only by the thread that uses
  // the store and need no lock.
  for (const IoResult& error : writer_->TakeErrors()) NoteWrite(error);
}

bool SecurePrefs::Flush() {
  // Without a writer each write has finished before its setter returned, so there is nothing to
  // wait for and the recorded state is the answer.
  if (!writer_) return persistent_ && !unsaved_;
  bool ok = writer_->Flush();
  // Errors are collected before the flags are settled: an older failed write marks the state
  // unsaved and sets problem_, but if the newest write succeeded, the lines below clear both.
  CollectBackgroundErrors();
  unsaved_ = !ok;  // the newest write holds the whole current state
  if (ok && problem_ != PrefsProblem::Locked && problem_ != PrefsProblem::Unusable) problem_ = PrefsProblem::None;
  return ok;
}

// syncWrites_ holds the direct writes plus those of writers already shut down; the present
// writer's are added on top.
std::uint64_t SecurePrefs::WriteCount() const { return syncWrites_ + (writer_ ? writer_->WriteCount() : 0); }

}  // namespace engine
