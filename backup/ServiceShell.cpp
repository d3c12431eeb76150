/*
 * Decides what the service shell does, apart from any window. The parsed command line picks
 * between running and installing or removing the systemd unit; `RunServiceCommand` does the latter
 * two through `ServiceControl` and turns the outcome into a text and an exit code. `ClaimFolder`
 * takes the lock beside the program and, when there is a runtime directory, the lock named by
 * `RuntimeLockName`; the running copy must hold what it returns until it ends. The tray balloon
 * and the stop command are small decisions kept here so tests can drive them.
 */
#include "ServiceShell.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "BackupRun.h"
#include "Texts.h"
#include "service/EventLog.h"
#include "tray/TrayShell.h"

namespace safestow {
namespace {

bool SameSwitch(std::string_view arg, std::string_view name) {
  // The size test runs first, so an empty argument is rejected before `front()` is read. `name` is
  // upper case, so "-silent" matches "SILENT", while "/installx" fails on length.
  if (arg.size() != name.size() + 1 || (arg.front() != '/' && arg.front() != '-')) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(arg[i + 1])) != name[i]) return false;
  }
  return true;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  // The last command switch wins: "/INSTALL /UNINSTALL" gives Uninstall. `/SILENT` is kept
  // whatever its position.
  for (const std::string& a : args) {
    if (SameSwitch(a, "INSTALL")) line.command = ServiceCommand::Install;
    else if (SameSwitch(a, "UNINSTALL")) line.command = ServiceCommand::Uninstall;
    else if (SameSwitch(a, "SILENT")) line.silent = true;
  }
  return line;
}

pv::service::UnitSpec SafestowUnit(const std::string& executable) {
  return {texts::kServiceName, texts::kServiceDescription, executable, {}};
}

int RunServiceCommand(const CommandLine& line, pv::service::ServiceControl& services, const std::string& executable,
                      const std::function<void(const std::string&, bool)>& report) {
  std::string error;
  bool ok = false;
  std::string text;
  if (line.command == ServiceCommand::Install) {
    ok = services.Install(SafestowUnit(executable), &error);
    text = ok ? texts::kInstalled : texts::kInstallFailed + error;
  } else if (line.command == ServiceCommand::Uninstall) {
    ok = services.Uninstall(texts::kServiceName, &error);
    text = ok ? texts::kUninstalled : texts::kUninstallFailed + error;
  } else {
    // A plain run installs nothing and reports nothing.
    return 0;
  }
  // Silent only hides the text; the exit code still says whether it worked.
  if (!line.silent && report) report(text, ok);
  return ok ? 0 : 1;
}

std::string RuntimeLockName(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::path real = std::filesystem::canonical(dir, ec);
  // When `canonical` fails (for example, the folder cannot be resolved), the absolute path
  // normalized by text is hashed, so links are then not followed.
  if (ec) real = std::filesystem::absolute(dir, ec).lexically_normal();
  // FNV-1a: a path can be longer than a file name may be.
  std::uint64_t hash = 14695981039346656037ull;
  for (const unsigned char c : real.string()) hash = (hash ^ c) * 1099511628211ull;
  char name[48];
  // The name is always 30 characters: "safestow-", 16 hex digits and ".lock".
  std::snprintf(name, sizeof name, "safestow-%016llx.lock", static_cast<unsigned long long>(hash));
  return name;
}

std::filesystem::path UserRuntimeDirectory() {
  const char* dir = std::getenv("XDG_RUNTIME_DIR");
  // A relative or empty value counts as no runtime directory, so only the lock beside the program
  // is tried.
  return dir && *dir == '/' ? std::filesystem::path(dir) : std::filesystem::path();
}

std::unique_ptr<FolderLock> ClaimFolder(const std::filesystem::path& dir,
                                        const std::function<void(const std::string&)>& report,
                                        const std::filesystem::path& runtimeDir) {
  using pv::service::InstanceLock;
  using pv::service::EventKind;
  auto lock = std::make_unique<FolderLock>();
  const auto refuse = [&](EventKind kind, const std::string& text) {
    pv::service::CurrentEventLog().Write(kind, text);
    if (report) report(text);
    return nullptr;
  };
  // Both locks, in this order, so that two copies can never each hold one of them.
  lock->beside = std::make_unique<InstanceLock>(dir / kLockFile);
  // When the lock beside the program is already taken, another copy runs, and the runtime lock is
  // not opened at all.
  if (lock->beside->GetState() != InstanceLock::State::Taken && !runtimeDir.empty()) {
    lock->runtime = std::make_unique<InstanceLock>(runtimeDir / RuntimeLockName(dir));
  }
  std::vector<const InstanceLock*> unusable;
  bool held = false;
  // Any lock that is taken refuses at once. Otherwise one held lock is enough, and the unusable
  // ones are gathered for the texts below.
  for (const InstanceLock* one : {lock->beside.get(), lock->runtime.get()}) {
    if (!one) continue;
    if (one->GetState() == InstanceLock::State::Taken) {
      return refuse(EventKind::Warning, texts::kAlreadyRunning + dir.string());
    }
    if (one->GetState() == InstanceLock::State::Unusable) unusable.push_back(one);
    held = held || one->GetState() == InstanceLock::State::Held;
  }
  if (!held) {
    std::string text = texts::kNoLockHead + dir.string() + texts::kNoLockTail;
    // The reasons are joined with "; ", the first without a separator.
    for (const InstanceLock* one : unusable) text += (one == unusable.front() ? "" : "; ") + one->Error();
    if (runtimeDir.empty()) text += texts::kNoRuntimeDirectory;
    return refuse(EventKind::Error, text);
  }
  // Held where it could be: what could not be used is only noted.
  for (const InstanceLock* one : unusable) pv::service::CurrentEventLog().Write(EventKind::Warning, one->Error());
  return lock;
}

BalloonText TrayClickBalloon(int databaseState, const std::string& runState) {
  // A database that is not running outranks whatever the run state says.
  if (databaseState != pv::service::kServiceRunning) return {texts::kBalloonCannotRun, pv::tray::NIIF_ERROR};
  return {runState == kRunStateRunning ? texts::kBalloonRunning : texts::kBalloonWaiting, pv::tray::NIIF_INFO};
}

bool StopServiceCommand(const std::function<bool(const std::string&, const std::string&)>& confirm,
                        pv::service::ServiceControl& services, bool runsAsUnit, const std::function<void()>& quit) {
  // A "no" changes nothing and leaves the program running.
  if (!confirm(texts::kStopQuestion, texts::kStopCaption)) return false;
  // Under systemd the stop job ends us; the quit below only makes the exit prompt either way.
  if (runsAsUnit) services.StopWithoutWaiting(texts::kServiceName, nullptr);
  quit();
  return true;
}

}  // namespace safestow
