#pragma once
// SecurePrefs: the game's preference store. Typed values (int, float, bool, string) under string
// keys, kept in one file authenticated-encrypted under a 32-byte key, and written through on
// every change. The game uses SecurePrefs::Default(), the current engine's store (the program
// opens the player's with OpenDefault and gives it to its engine); tests open stores at their
// own paths. Main thread only.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/prefs/PrefsFile.h"
#include "engine/prefs/PrefsKey.h"

namespace engine {

class Settings;
class BackgroundFileWriter;
class ProfileLock;
struct IoResult;

// Why the profile is not being saved, for a notice to the player (the log says more).
enum class PrefsProblem {
  None,
  Locked,      // another game has the profile open: this session is not saved
  ReadOnly,    // the store's folder or file cannot be written
  Full,        // the disk is full
  NotSaved,    // another write error (the log names it)
  Unusable,    // the key or the file cannot be used: this session is not saved
  MovedAside,  // the damaged store was set aside (MovedAsideTo) and a new one started
};

class SecurePrefs {
 public:
  static constexpr std::string_view kPathSetting = "prefs.path";
  static constexpr std::string_view kKeySetting = "prefs.key";
  static constexpr std::string_view kFolderSetting = "prefs.folder";

  // Opens the store at `path` and reads what it holds. `keyText` is the key as 64 hex digits or
  // Base64; when empty, the key comes from the key file beside the store (`<path>.key`), created
  // on first use. An empty path keeps the store in memory only.
  //
  // The folders of the path are created durably, and the profile is locked for the life of the
  // store (`<path>.lock`): a profile another store holds is read but never written (error
  // logged, Problem() Locked). A file that fails authentication or does not parse is moved aside
  // to `<path>.corrupt-<time>` (error logged) and the store starts empty. A configured key that
  // is not a key, a key file that cannot be used, or a store file that cannot be read are logged
  // as errors and the store runs in memory only, so that nothing on disk is overwritten.
  explicit SecurePrefs(std::filesystem::path path, std::string_view keyText = {});
  SecurePrefs(const SecurePrefs&) = delete;
  SecurePrefs& operator=(const SecurePrefs&) = delete;
  // Writes what is still waiting in the background (see SetBackgroundWrites) and logs every
  // write that failed; then releases the profile.
  ~SecurePrefs();

  // A store opened from the settings "prefs.path" (default: DefaultPath) and "prefs.key".
  static std::unique_ptr<SecurePrefs> FromSettings(const Settings& settings);
  // The player's store: opened from the global settings, with background writes on.
  static std::unique_ptr<SecurePrefs> OpenDefault();
  // The store the game uses: the current engine's (Engine::Prefs); a program fault
  // (std::logic_error) when there is no engine.
  static SecurePrefs& Default();
  // Replaces the current engine's store (tests: a store in a temporary folder; nullptr: an
  // empty store in memory). Without an engine only nullptr is accepted (it does nothing).
  static void SetDefault(std::unique_ptr<SecurePrefs> store);

  // A key that is absent or holds another type answers the fallback.
  int GetInt(std::string_view key, int fallback = 0) const;
  float GetFloat(std::string_view key, float fallback = 0.0f) const;
  bool GetBool(std::string_view key, bool fallback = false) const;
  std::string GetString(std::string_view key, std::string fallback = {}) const;

  // Each set (and delete) is written through before it returns. True when the store on disk
  // holds the new state; a failed write is logged at error level and the value stays set in
  // memory (the next successful write stores it). With background writes on, a set only hands
  // the new state to the writer thread and answers true; a failure is logged by a later call.
  bool SetInt(std::string_view key, int value);
  bool SetFloat(std::string_view key, float value);
  bool SetBool(std::string_view key, bool value);
  bool SetString(std::string_view key, std::string_view value);

  // Background writes: the disk work of each write (temporary file, fsyncs, rename) runs on a
  // thread of the store, so a set costs no disk wait. States reach the disk in order, a waiting
  // state is superseded by a newer one, and a crash leaves the last state completely written
  // (which may be older than the last set). Off by default; turning it off flushes.
  void SetBackgroundWrites(bool on);
  bool BackgroundWrites() const { return writer_ != nullptr; }
  // Waits until every change so far is on disk and logs the writes that failed. True when the
  // file holds the current state (false for a store kept in memory only).
  bool Flush();
  // The store as its file holds it now, read back from the disk (after a Flush): a copy kept in
  // memory only, or nullptr (error logged) when the file cannot be read or opened. The copy
  // takes no lock and writes nothing.
  std::unique_ptr<SecurePrefs> ReadBack() const;
  // At quit: flushes and closes the current engine's store (Engine::ClosePrefs), logging what
  // was not saved. False when the file does not hold the session's last state although it was
  // to be written; true without an engine.
  static bool CloseDefault();
  // Flushes for the last time, logging once what was not saved; false as CloseDefault.
  bool Close();
  // Times the file was put in place since the store was opened.
  std::uint64_t WriteCount() const;

  bool HasKey(std::string_view key) const;
  // The stored value with its type, or nothing.
  const PrefValue* Find(std::string_view key) const;
  bool DeleteKey(std::string_view key);
  bool DeleteAll();

  const std::filesystem::path& Path() const { return path_; }
  // False when the store is kept in memory only (see the constructor).
  bool Persistent() const { return persistent_; }
  // Where a damaged store file was moved at opening; empty when nothing was moved aside.
  const std::filesystem::path& MovedAsideTo() const { return movedAside_; }
  // What keeps the profile from being saved now (a write problem clears once a write succeeds),
  // else MovedAside when the store was set aside at opening, else None. Collects the background
  // writer's errors first.
  PrefsProblem Problem();
  // The default location: $XDG_DATA_HOME/<folder>/prefs.bin, else
  // ~/.local/share/<folder>/prefs.bin, the folder named by the setting "prefs.folder" (the game
  // declares its own; else the program's name).
  static std::filesystem::path DefaultPath(const Settings& settings);

 private:
  struct ReadBackTag {};
  SecurePrefs(ReadBackTag, const SecurePrefs& live);

  bool Put(std::string_view key, PrefValue value);
  bool Write();
  void Load(bool mayWrite);
  void MoveAside(std::string_view why);
  void CollectBackgroundErrors();
  void NoteWrite(const IoResult& written);
  bool FinalFlush();
  template <typename T>
  const T* FindAs(std::string_view key) const;

  std::filesystem::path path_;
  std::filesystem::path movedAside_;
  std::unique_ptr<ProfileLock> lock_;
  PrefsProblem problem_ = PrefsProblem::None;  // Locked, Unusable or the last write's problem
  std::optional<PrefsKey> key_;
  PrefEntries entries_;
  bool persistent_ = false;
  bool unsaved_ = false;  // memory holds changes the file does not
  bool lossLogged_ = false;
  std::uint64_t syncWrites_ = 0;
  std::unique_ptr<BackgroundFileWriter> writer_;
};

}  // namespace engine
