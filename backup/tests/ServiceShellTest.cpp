/*
 * Tests the service shell: how command-line switches are parsed, how install and uninstall report
 * through a callback, how ClaimFolder keeps one running copy per folder using a lock beside the
 * install and one in a runtime directory, which tray balloon each state gives, and how a stop is
 * confirmed first. FakeServices records each service call as text, so tests compare call lists
 * rather than touching a real service manager. RecordingEventLog collects the warnings and errors
 * the code logs.
 */
#include <gtest/gtest.h>

#include "ServiceShell.h"
#include "TestSupport.h"

using namespace safestow;
using namespace safestow::test;

// Matching ignores case and needs exactly one leading "/" or "-". So "--silent" and "/INSTALLX"
// match nothing, and without a recognised switch the command stays Run.
TEST(ServiceShell, CommandLineSwitches) {
  struct Case {
    std::vector<std::string> args;
    ServiceCommand command;
    bool silent;
  };
  const Case cases[] = {
      {{}, ServiceCommand::Run, false},
      {{"/INSTALL"}, ServiceCommand::Install, false},
      {{"-install", "/Silent"}, ServiceCommand::Install, true},
      {{"/uninstall", "-SILENT"}, ServiceCommand::Uninstall, true},
      {{"INSTALL"}, ServiceCommand::Run, false},  // a switch needs its "/" or "-"
      {{"/INSTALLX", "--silent"}, ServiceCommand::Run, false},
  };
  for (const Case& c : cases) {
    const CommandLine line = ParseCommandLine(c.args);
    EXPECT_EQ(line.command, c.command);
    EXPECT_EQ(line.silent, c.silent);
  }
}

// RunServiceCommand returns 0 on success and 1 on failure. The report callback gets the text and
// an ok flag, and it is not called for a silent command, which is why the silent uninstall adds no
// line.
TEST(ServiceShell, InstallAndUninstallReportUnlessSilent) {
  FakeServices services;
  std::vector<std::string> reports;
  const auto report = [&](const std::string& text, bool ok) { reports.push_back((ok ? "ok " : "failed ") + text); };

  EXPECT_EQ(RunServiceCommand({ServiceCommand::Install, false}, services, "/opt/safestow/safestow", report), 0);
  EXPECT_EQ(RunServiceCommand({ServiceCommand::Uninstall, true}, services, "/opt/safestow/safestow", report), 0);
  services.failInstall = true;
  EXPECT_EQ(RunServiceCommand({ServiceCommand::Install, false}, services, "/x", report), 1);
  // The failing install is still passed to the fake, so it shows in the call list, and its
  // "denied" reason ends up in the failed report.
  EXPECT_EQ(services.calls, (std::vector<std::string>{"install SafestowService /opt/safestow/safestow",
                                                      "uninstall SafestowService", "install SafestowService /x"}));
  EXPECT_EQ(reports, (std::vector<std::string>{"ok Service installed successfully",
                                               "failed Service could not be installed: denied"}));
  // Only the unit's description text is checked here.
  const auto unit = SafestowUnit("/opt/safestow/safestow");
  EXPECT_EQ(unit.description, "Утилита резервного корирования базы данных Valmeris");
}

// Two copies started from one folder: the second is told and gets no lock; once the first
// has gone, a copy runs again. Another folder is another service.
TEST(ServiceShell, OneCopyPerFolder) {
  TempDir dir;
  fs::create_directories(dir.path() / "other");
  fs::create_directories(dir.path() / "run");
  RecordingEventLog log;
  std::vector<std::string> said;
  const auto report = [&](const std::string& text) { said.push_back(text); };
  // ClaimFolder returns an owning pointer holding two locks: beside, for the install folder, and
  // runtime, for the runtime directory. Both are Held when both can be taken; nullptr means
  // another copy owns the folder.
  auto first = ClaimFolder(dir.path(), report, dir.path() / "run");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->beside->GetState(), pv::service::InstanceLock::State::Held);
  EXPECT_EQ(first->runtime->GetState(), pv::service::InstanceLock::State::Held);
  // Each refused claim sends the same text to the report callback and to the warning log, so two
  // refusals give two equal entries in each.
  EXPECT_EQ(ClaimFolder(dir.path(), report, dir.path() / "run"), nullptr);
  EXPECT_EQ(ClaimFolder(dir.path(), report), nullptr);  // without a runtime directory too
  const std::string text = "Service is already running from " + dir.path().string();
  EXPECT_EQ(said, (std::vector<std::string>{text, text}));
  EXPECT_EQ(log.warnings, (std::vector<std::string>{text, text}));
  // Locks are per folder, so a sibling folder can be claimed while the first is held. Resetting
  // the pointer releases the locks, and the first folder can then be claimed again.
  EXPECT_NE(ClaimFolder(dir.path() / "other", report, dir.path() / "run"), nullptr);
  first.reset();
  EXPECT_NE(ClaimFolder(dir.path(), report, dir.path() / "run"), nullptr);
  EXPECT_EQ(said.size(), 2u);
  EXPECT_TRUE(log.errors.empty());
}

// An install folder where no lock file can be made (a read-only install; here its lock file
// is a link into a folder that is not there, which root cannot open either): the copy locks
// the folder in the user's runtime directory instead, under the folder's real path, so
// another path to the same folder finds it. Only when no lock at all can be held does the
// copy refuse to run, and it says why.
TEST(ServiceShell, AReadOnlyInstallLocksInTheRuntimeDirectoryOrRunsNot) {
  TempDir dir;
  const fs::path install = dir.path() / "install";
  fs::create_directories(install);
  // The lock file is a link into a missing folder, so the beside lock cannot be opened and is
  // Unusable. The claim then rests on the runtime lock alone and logs one warning naming the
  // beside lock file.
  fs::create_symlink(dir.path() / "gone" / "Safestow.lock", install / "Safestow.lock");
  fs::create_directory_symlink(install, dir.path() / "alias");
  fs::create_directories(dir.path() / "run");
  RecordingEventLog log;
  std::vector<std::string> said;
  const auto report = [&](const std::string& text) { said.push_back(text); };

  auto first = ClaimFolder(install, report, dir.path() / "run");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->beside->GetState(), pv::service::InstanceLock::State::Unusable);
  EXPECT_EQ(first->runtime->GetState(), pv::service::InstanceLock::State::Held);
  EXPECT_TRUE(said.empty());
  ASSERT_EQ(log.warnings.size(), 1u);  // noted: the lock is held elsewhere
  EXPECT_NE(log.warnings[0].find("install/Safestow.lock"), std::string::npos) << log.warnings[0];

  // The alias links to install, and the runtime lock is keyed by the folder's real path, so this
  // claim collides with the first. The message still names the path it was given.
  EXPECT_EQ(ClaimFolder(dir.path() / "alias", report, dir.path() / "run"), nullptr);
  EXPECT_EQ(said, std::vector<std::string>{"Service is already running from " + (dir.path() / "alias").string()});
  first.reset();

  const struct {
    const char* what;
    fs::path runtimeDir;
    std::string reason;
  } cases[] = {
      {"no runtime directory", {}, "no runtime directory"},
      {"a runtime directory that is not there", dir.path() / "norun", "norun/safestow-"},
  };
  for (const auto& c : cases) {
    said.clear();
    log.errors.clear();
    // Here neither lock can be held, so the claim returns nullptr. It sends one message, starting
    // "Service does not run from", that carries both the beside lock's failure and the runtime
    // reason; the same text goes to the error log.
    EXPECT_EQ(ClaimFolder(install, report, c.runtimeDir), nullptr) << c.what;
    ASSERT_EQ(said.size(), 1u) << c.what;
    EXPECT_EQ(said[0].rfind("Service does not run from " + install.string() + ": ", 0), 0u) << said[0];
    EXPECT_NE(said[0].find("install/Safestow.lock: No such file"), std::string::npos) << said[0];
    EXPECT_NE(said[0].find(c.reason), std::string::npos) << said[0];
    EXPECT_EQ(log.errors, said) << c.what;
  }
}

TEST(ServiceShell, TrayClickBalloonTable) {
  struct Case {
    int state;
    std::string run;
    std::string text;
    int kind;
  };
  // Only state 4 gives icon kind 1, and there the run text "RUN" picks the working message over
  // the waiting one. "RUN" with another state still gives the kind 3 message.
  const Case cases[] = {
      {4, "", "Служба Backup Valmeris запущена\rОжидается выполнение задания...", 1},
      {4, "STOP", "Служба Backup Valmeris запущена\rОжидается выполнение задания...", 1},
      {4, "RUN", "Выполняется резервное копирование!\rОперация может занять несколько минут...", 1},
      {1, "RUN", "Выполнение резервного копирования не возможно!\rНе запущена служба OracleServiceORCL", 3},
      {2, "", "Выполнение резервного копирования не возможно!\rНе запущена служба OracleServiceORCL", 3},
  };
  for (const Case& c : cases) {
    const BalloonText b = TrayClickBalloon(c.state, c.run);
    EXPECT_EQ(b.text, c.text) << c.state << " " << c.run;
    EXPECT_EQ(b.iconKind, c.kind);
  }
}

// StopServiceCommand asks through the callback first; a refusal returns false with no service call
// and no quit.
TEST(ServiceShell, StopAsksFirstAndNeverWaitsOnItself) {
  FakeServices services;
  int quits = 0;
  std::string asked;
  const auto no = [&](const std::string& q, const std::string& caption) {
    asked = q + "|" + caption;
    return false;
  };
  EXPECT_FALSE(StopServiceCommand(no, services, true, [&] { ++quits; }));
  EXPECT_EQ(asked, "Вы действительно хотите останоить сервис и выйти?|Запрос подтверждения");
  EXPECT_TRUE(services.calls.empty());
  EXPECT_EQ(quits, 0);

  const auto yes = [](const std::string&, const std::string&) { return true; };
  EXPECT_TRUE(StopServiceCommand(yes, services, true, [&] { ++quits; }));
  EXPECT_EQ(services.calls, std::vector<std::string>{"stop SafestowService"});
  EXPECT_EQ(quits, 1);
  // With the third argument false (started by hand), no stop is sent, but the quit callback still
  // runs and true is returned.
  EXPECT_TRUE(StopServiceCommand(yes, services, false, [&] { ++quits; }));  // started by hand
  EXPECT_EQ(services.calls.size(), 1u);
  EXPECT_EQ(quits, 2);
}
