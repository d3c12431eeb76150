#pragma once
// One backup: run the database's export utility into a dated dump file, take its end when it
// comes (the program answers meanwhile, and the end is not held back by any window left open),
// prune the older dumps once the new one is there, and report the result. An export that
// leaves no dump or an empty one has failed. A failed export's leftover
// is removed, so only good dumps count and none is deleted for a failed run. Runs never
// overlap: a run asked for while one is going waits for it, and a run never takes the stamp
// (and so the dump file name) of an earlier one or of a file in the folder: it makes the dump
// file itself before the export starts, only if the name is free, so no two runs (of one copy
// or of copies installed apart that share the folder) ever write one file, and the leftover
// it removes after a failure is always its own. The dump counts only once its run has ended
// well (UnfinishedDumps.h): what a run cut short without a word left (SIGKILL, a power cut)
// never counts, and the next run removes it and says so, never touching a dump that another
// running copy writes. A failed run and an old dump that cannot be deleted are written to the
// event log with the reason, so that a failed night is found the next morning. Old dumps are
// kept while the settings could not be read: the defaults may not be the user's limits.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>

#include "ConsoleSettings.h"
#include "DateTime.h"
#include "process/ProcessRunner.h"
#include "service/ServiceControl.h"

namespace safestow {

inline constexpr char kStampFormat[] = "dd-mm-yyyy-hh-nn-ss";
inline constexpr char kRunStateRunning[] = "RUN";
inline constexpr char kRunStateStopped[] = "STOP";

// What a run shows; the console window and the tray icon implement it.
class BackupView {
 public:
  virtual ~BackupView() = default;
  virtual ConsoleSettings CurrentSettings() const = 0;
  virtual void SetStateText(const std::string& text) = 0;
  virtual void SetBackupButtonEnabled(bool enabled) = 0;
  virtual void RefreshDumpList() = 0;  // the dump list and the archive size
  virtual void SetBusyAnimation(bool running) = 0;
  // Shows a tray balloon and hides it 10 s after the last one.
  virtual void ShowBalloon(const std::string& title, const std::string& text, int iconKind, int seconds) = 0;
  // Why the settings are not the user's (the settings file could not be read, so they are
  // the defaults); empty once they were read. A view may try the file again when asked.
  virtual std::string SettingsNotRead() { return {}; }
};

// The folder size limit as typed in the settings (spaces around it allowed); nothing when it
// is not a whole number.
std::optional<long long> ParseLimit(const std::string& text);

// The export utility's arguments: "userid=<user id>" and "file=<folder><stamp>".
std::vector<std::string> ExportArguments(const ConsoleSettings& settings, const std::string& stamp);

class TBackupRunner {
 public:
  TBackupRunner(const Clock& clock, pv::service::ServiceControl& services, pv::process::ProcessRunner& processes,
                BackupView& view);

  // Asks for `count` backups. They start now, one after the other as each export ends, unless
  // a run is going (then they wait for it) or the last run had the same stamp (then they wait
  // for the next second). Returns once the first export has started: a process runner of a
  // windowed program reports its end later, from the event loop.
  void RunBackup(int count = 1);
  // Asks for backups without starting them: for callers that must return at once.
  void Ask(int count) {
    if (count > 0) pending_ += count;
  }
  // Starts the backups asked for when they can run.
  void RunPending();

  // "" before the first export, "RUN" while one runs, "STOP" after.
  const std::string& RunState() const { return runState_; }
  // True from the start of a run to the end of its report, the export's wait included.
  bool Running() const { return running_ || exporting_; }
  // When the export that runs now was started; nothing while none runs.
  std::optional<DateTime> ExportStarted() const {
    return runState_ == kRunStateRunning ? std::optional(runStarted_) : std::nullopt;
  }
  int Pending() const { return pending_; }
  // True when the last run left its dump; false after a failure.
  bool LastRunSucceeded() const { return lastSucceeded_; }

  // Deletes an old dump; the error when it could not. Tests stand in for a disk that refuses.
  std::function<std::error_code(const std::filesystem::path& dump)> RemoveOldDump;

 private:
  // What the end of a started export needs of its run.
  struct Export {
    std::string stamp;
    std::filesystem::path folder;
    std::filesystem::path reserved;  // the dump file the run made for the export
    std::optional<long long> limit;  // by size when set, else by count
    int keep = 0;
    std::string settingsNotRead;
  };

  // False when the dump's name was taken by another run before this one could make it: the
  // run did not start and waits for the next second.
  bool RunOne(const std::string& stamp);
  // The export's end: the runs waiting behind it start unless it came while they were started.
  void Exported(const Export& run, int exitCode);
  void Finish(const Export& run, int exitCode);
  void Prune(const std::filesystem::path& folder, const std::optional<long long>& limit, int keep,
             const std::string& justMade);
  void Fail(const std::string& reason);
  void Failed(const std::string& balloon, bool logged = true);

  const Clock& clock_;
  pv::service::ServiceControl& services_;
  pv::process::ProcessRunner& processes_;
  BackupView& view_;
  std::string runState_;
  bool running_ = false;    // RunPending is starting runs
  bool exporting_ = false;  // an export runs; its end is to come
  int pending_ = 0;
  std::string lastStamp_;
  DateTime runStarted_;
  bool lastSucceeded_ = false;
};

}  // namespace safestow
