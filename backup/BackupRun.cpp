#include "BackupRun.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <filesystem>

#include "Retention.h"
#include "Texts.h"
#include "UnfinishedDumps.h"
#include "service/EventLog.h"
#include "tray/TrayShell.h"

namespace safestow {
namespace fs = std::filesystem;
namespace {

constexpr int kBalloonSeconds = 10;

// The dump an export with this stamp writes, in either spelling of the extension.
std::optional<fs::path> DumpOf(const fs::path& folder, const std::string& stamp) {
  for (const char* ext : {".DMP", ".dmp"}) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(folder / (stamp + ext), ec))) return folder / (stamp + ext);
  }
  return std::nullopt;
}

// The dump the export left: a plain file under either spelling that holds something. An
// empty file is no backup, whatever the export's exit code says.
std::optional<fs::path> FilledDumpOf(const fs::path& folder, const std::string& stamp) {
  for (const char* ext : {".DMP", ".dmp"}) {
    std::error_code ec;
    const fs::path dump = folder / (stamp + ext);
    if (fs::is_regular_file(fs::symlink_status(dump, ec)) && fs::file_size(dump, ec) > 0 && !ec) return dump;
  }
  return std::nullopt;
}

// Makes the (empty) dump file for the export to write, only if no file has that name: the
// file system, not a check beforehand, decides which run gets the name.
std::error_code ReserveDump(const fs::path& dump) {
  const int fd = ::open(dump.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return {errno, std::generic_category()};
  ::close(fd);
  return {};
}

// A balloon's text on one line, for the event log.
std::string OneLine(std::string text) {
  for (char& c : text) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return text;
}

std::error_code RemoveDumpFile(const fs::path& dump) {
  std::error_code ec;
  if (!fs::remove(dump, ec) && !ec) ec = std::make_error_code(std::errc::no_such_file_or_directory);
  return ec;
}

// What a failed export left under its name is not a backup: it would count as one in the
// retention and push good dumps out. Only this run's: the run made the name itself, and the
// other spelling was free when it began.
void RemoveLeftover(const fs::path& folder, const std::string& stamp) {
  while (const auto leftover = DumpOf(folder, stamp)) {
    if (!RemoveFile(*leftover)) return;
  }
  // Kept while the leftover stays, so that it never counts.
  RemoveMarker(folder, stamp);
}

// What runs cut short without a word (SIGKILL, a power cut) left: said, so that a missing
// night is found.
void RemoveAbandonedDumps(const fs::path& folder) {
  const AbandonedDumps abandoned = RemoveAbandoned(folder);
  for (const fs::path& dump : abandoned.removed) {
    pv::service::CurrentEventLog().Write(pv::service::EventKind::Warning, texts::kAbandonedRemoved + dump.string());
  }
  for (const std::string& why : abandoned.failed) {
    pv::service::CurrentEventLog().Write(pv::service::EventKind::Error, texts::kFailDelete + why);
  }
}

}  // namespace

std::optional<long long> ParseLimit(const std::string& text) {
  std::size_t b = text.find_first_not_of(' ');
  std::size_t e = text.find_last_not_of(' ');
  if (b == std::string::npos) return std::nullopt;
  long long value = 0;
  const char* first = text.data() + b;
  const char* last = text.data() + e + 1;
  const auto [ptr, ec] = std::from_chars(first, last, value);
  if (ec != std::errc() || ptr != last) return std::nullopt;
  return value;
}

std::vector<std::string> ExportArguments(const ConsoleSettings& settings, const std::string& stamp) {
  return {"userid=" + settings.userId, "file=" + WithTrailingSlash(settings.pathBackup) + stamp};
}

TBackupRunner::TBackupRunner(const Clock& clock, pv::service::ServiceControl& services,
                             pv::process::ProcessRunner& processes, BackupView& view)
    : RemoveOldDump(RemoveDumpFile), clock_(clock), services_(services), processes_(processes), view_(view) {}

void TBackupRunner::RunBackup(int count) {
  Ask(count);
  RunPending();
}

void TBackupRunner::RunPending() {
  if (running_ || exporting_) return;
  running_ = true;
  // A run that throws (its handler logs it) must not leave the runner busy for good.
  struct EndRun {
    bool& running;
    ~EndRun() { running = false; }
  } endRun{running_};
  // An export whose end comes later stops the loop here; its end starts the next run.
  while (pending_ > 0 && !exporting_) {
    if (processes_.Stopping()) {
      pending_ = 0;  // the program is ending: nothing more starts
      break;
    }
    const DateTime now = clock_.Now();
    const std::string stamp = FormatDateTime(kStampFormat, now);
    // A stamp names the dump file: never one used before, nor one a dump already has (the
    // clock may have been set back onto it). The run waits for a free second instead.
    if (stamp == lastStamp_ || DumpOf(view_.CurrentSettings().pathBackup, stamp)) break;
    --pending_;
    lastStamp_ = stamp;
    runStarted_ = now;
    if (!RunOne(stamp)) {
      ++pending_;  // another run took the name meanwhile
      break;
    }
  }
}

void TBackupRunner::Fail(const std::string& reason) { Failed(texts::kBalloonFailedHead + reason); }

void TBackupRunner::Failed(const std::string& balloon, bool logged) {
  lastSucceeded_ = false;
  view_.SetStateText(texts::kStateError);
  view_.ShowBalloon(texts::kBalloonTitle, balloon, pv::tray::NIIF_ERROR, kBalloonSeconds);
  if (logged) pv::service::CurrentEventLog().Write(pv::service::EventKind::Error, OneLine(balloon));
}

// Old dumps make room only for a good one, and the new dump neither counts nor goes. A dump
// that cannot be deleted is logged with the reason and the pruning goes on without it.
void TBackupRunner::Prune(const fs::path& folder, const std::optional<long long>& limit, int keep,
                          const std::string& justMade) {
  const FileRemover remove = [&](const fs::path& dump) {
    const std::error_code why = RemoveOldDump(dump);
    if (why) {
      pv::service::CurrentEventLog().Write(pv::service::EventKind::Error,
                                           texts::kFailDelete + dump.string() + ": " + why.message());
    }
    return !why;
  };
  if (limit) {
    RetainBySize(folder, static_cast<double>(*limit), remove, justMade);
  } else {
    RetainByCount(folder, keep, remove, justMade);
  }
}

bool TBackupRunner::RunOne(const std::string& stamp) {
  // Asked first: a view that reads its settings file again changes the settings below.
  const std::string settingsNotRead = view_.SettingsNotRead();
  const ConsoleSettings settings = view_.CurrentSettings();
  const fs::path folder = settings.pathBackup;

  std::optional<long long> limit;
  if (settings.typeSizeBackup != 0) {
    limit = ParseLimit(settings.sizeDirBackup);
    if (!limit) {
      Fail(texts::kFailBadSize + settings.sizeDirBackup);
      return true;
    }
  }

  if (services_.QueryServiceState(settings.databaseService) != pv::service::kServiceRunning) {
    Failed(texts::kBalloonServiceDown);
    return true;
  }

  std::error_code ec;
  fs::create_directories(folder, ec);
  RemoveAbandonedDumps(folder);
  // Two runs on one name (two copies of the program, or copies installed apart that write
  // into one folder) would write one file, and the one that failed would remove the other's
  // good dump as its leftover.
  const fs::path reserved = folder / (stamp + ".DMP");
  if (const std::error_code taken = ReserveDump(reserved)) {
    if (taken == std::errc::file_exists) return false;
    Fail(texts::kFailCreate + reserved.string() + ": " + taken.message());
    return true;
  }
  // The name under the other spelling is the same dump name: taken once the check before the
  // run (on the settings it read then) has passed, it is not this run's to write or remove.
  if (std::error_code otherEc; fs::exists(fs::symlink_status(folder / (stamp + ".dmp"), otherEc))) {
    fs::remove(reserved, otherEc);
    return false;
  }
  // Until the run ends well its dump does not count, even if the program never gets to say so.
  if (std::string why; !MarkUnfinished(folder, stamp, &why)) {
    fs::remove(reserved, ec);
    Fail(texts::kFailCreate + why);
    return true;
  }
  std::string error;
  const pid_t pid = processes_.Start(texts::kExportProgram, ExportArguments(settings, stamp), &error);
  if (pid <= 0) {
    RemoveLeftover(folder, stamp);
    Fail(texts::kFailNotStarted + error);
    return true;
  }
  // Without it the marker names the copy alone, whose end the export does not outlive.
  AddExportToMarker(folder, stamp, pid);

  runState_ = kRunStateRunning;
  view_.SetBackupButtonEnabled(false);
  view_.SetStateText(texts::kStateRunning);
  view_.SetBusyAnimation(true);
  view_.ShowBalloon(texts::kBalloonTitle, texts::kBalloonRunning, pv::tray::NIIF_INFO, kBalloonSeconds);

  exporting_ = true;
  const Export run{stamp, folder, reserved, limit, settings.sizeDayBackup, settingsNotRead};
  processes_.WhenExited(pid, [this, run](int exitCode) { Exported(run, exitCode); });
  return true;
}

void TBackupRunner::Exported(const Export& run, int exitCode) {
  exporting_ = false;
  pv::service::GuardHandler("RunBackup", [&] { Finish(run, exitCode); });
  // Ended while RunPending was starting it (a runner that waits): that loop goes on by itself.
  if (!running_) pv::service::GuardHandler("RunBackup", [this] { RunPending(); });
}

void TBackupRunner::Finish(const Export& run, int exitCode) {
  const bool stopped = processes_.Stopping();
  // The run holds the name, so a dump under it now is this run's.
  const std::optional<fs::path> dump = FilledDumpOf(run.folder, run.stamp);
  std::string notFinished;
  const bool succeeded = exitCode == 0 && !stopped && dump && MarkFinished(run.folder, run.stamp, *dump, &notFinished);
  if (!succeeded) {
    RemoveLeftover(run.folder, run.stamp);
  } else {
    // An export that wrote the other spelling leaves the name's empty placeholder behind.
    if (*dump != run.reserved) {
      std::error_code removeEc;
      if (fs::file_size(run.reserved, removeEc) == 0 && !removeEc) fs::remove(run.reserved, removeEc);
    }
    if (run.settingsNotRead.empty()) {
      Prune(run.folder, run.limit, run.keep, dump->filename().string());
    } else {
      pv::service::CurrentEventLog().Write(pv::service::EventKind::Warning,
                                           texts::kPruneSkipped + run.settingsNotRead);
    }
  }

  runState_ = kRunStateStopped;
  view_.SetBackupButtonEnabled(true);
  view_.RefreshDumpList();
  view_.SetStateText(texts::kStateWaiting);
  view_.SetBusyAnimation(false);
  if (stopped) {
    // The program is ending, not failing: a warning of its own says which dump was cut short.
    Failed(texts::kBalloonFailedHead + std::string(texts::kFailStopped), false);
    pv::service::CurrentEventLog().Write(pv::service::EventKind::Warning,
                                         texts::kFailStopped + std::string(": ") + run.stamp + ".DMP");
  } else if (exitCode != 0) {
    Fail(texts::kFailExitCode + std::to_string(exitCode));
  } else if (!dump) {
    Fail(texts::kFailNoDump + run.stamp + ".DMP");
  } else if (!succeeded) {
    Fail(texts::kFailNotFinished + notFinished);
  } else {
    lastSucceeded_ = true;
    view_.ShowBalloon(texts::kBalloonTitle, texts::kBalloonDone + run.stamp + ".DMP", pv::tray::NIIF_INFO,
                      kBalloonSeconds);
  }
}

}  // namespace safestow
