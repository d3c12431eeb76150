#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "service/ServiceControl.h"

namespace fs = std::filesystem;
using namespace pv::service;

namespace {

// Records every systemctl call and answers from a script; nothing reaches the real systemd.
// The system manager gives the same answer as the user's unless `system` says otherwise.
struct FakeSystemctl {
  std::vector<std::string> calls;
  std::string answer;
  int exitCode = 0;
  bool startFails = false;
  std::optional<pv::process::Captured> system;
  std::string failOn;  // when set, only the calls that name it get exitCode and answer

  SystemdUserServices::Runner Runner() {
    return [this](const std::string& program, const std::vector<std::string>& args)
               -> std::optional<pv::process::Captured> {
      std::string line = program;
      for (const auto& a : args) line += " " + a;
      calls.push_back(line);
      if (startFails) return std::nullopt;
      if (system && (args.empty() || args.front() != "--user")) return system;
      if (!failOn.empty() && line.find(failOn) == std::string::npos) return pv::process::Captured{0, ""};
      return pv::process::Captured{exitCode, answer};
    };
  }
};

class ServiceUnits : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("pv_service_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  fs::path dir_;
};

UnitSpec Safestow(const fs::path& exe) {
  return {"SafestowService", "Утилита резервного корирования базы данных Valmeris", exe, {}};
}

}  // namespace

TEST(ServiceControl, UnitNames) {
  EXPECT_EQ(UnitName("SafestowService"), "SafestowService.service");
  EXPECT_EQ(UnitName("db.service"), "db.service");
}

TEST(ServiceControl, StateComesFromTheActiveState) {
  struct Case {
    const char* answer;
    int exitCode;
    int state;
  };
  const Case cases[] = {
      {"active\n", 0, kServiceRunning},       {"reloading\n", 0, kServiceRunning},
      {"activating\n", 0, kServiceStartPending}, {"deactivating\n", 0, kServiceStopPending},
      {"inactive\n", 0, kServiceStopped},     {"failed\n", 0, kServiceStopped},
      {"", 1, kServiceStopped},
      // The answer comes with what systemctl says on stderr, before or after it.
      {"Warning: something to say\nactive\n", 0, kServiceRunning},
      {"activating\nWarning: something to say\n", 0, kServiceStartPending},
      {"Warning: active units are listed\ninactive\n", 0, kServiceStopped},
  };
  for (const Case& c : cases) {
    FakeSystemctl fake;
    fake.answer = c.answer;
    fake.exitCode = c.exitCode;
    SystemdUserServices services("/nonexistent", fake.Runner());
    EXPECT_EQ(services.QueryServiceState("OracleServiceORCL"), c.state) << c.answer;
    std::vector<std::string> asked{"systemctl show --property=ActiveState --value OracleServiceORCL.service"};
    if (c.state != kServiceRunning) {
      asked.push_back("systemctl --user show --property=ActiveState --value OracleServiceORCL.service");
    }
    EXPECT_EQ(fake.calls, asked) << c.answer;
  }
  FakeSystemctl missing;
  missing.startFails = true;
  EXPECT_EQ(SystemdUserServices("/nonexistent", missing.Runner()).QueryServiceState("x"), kServiceStopped);
}

// A database server runs as a system unit, as its packages install it, or in the user's
// session: the system manager is asked first, and a unit that runs under either counts.
TEST(ServiceControl, StateOfASystemUnitOrAUserUnit) {
  struct Case {
    const char* name;
    pv::process::Captured system;
    pv::process::Captured user;
    int state;
    std::size_t calls;
  };
  const Case cases[] = {
      {"system unit runs", {0, "active\n"}, {0, "inactive\n"}, kServiceRunning, 1},
      {"user unit runs", {0, "inactive\n"}, {0, "active\n"}, kServiceRunning, 2},
      {"no systemd as init", {1, "System has not been booted with systemd"}, {0, "active\n"}, kServiceRunning, 2},
      {"no user manager", {0, "active\n"}, {1, "Failed to connect to bus: No medium found"}, kServiceRunning, 1},
      {"system unit starts", {0, "activating\n"}, {0, "inactive\n"}, kServiceStartPending, 2},
      {"user unit stops", {0, "inactive\n"}, {0, "deactivating\n"}, kServiceStopPending, 2},
      {"neither runs it", {0, "inactive\n"}, {1, "Failed to connect to bus"}, kServiceStopped, 2},
  };
  for (const Case& c : cases) {
    FakeSystemctl fake;
    fake.system = c.system;
    fake.answer = c.user.output;
    fake.exitCode = c.user.exitCode;
    SystemdUserServices services("/nonexistent", fake.Runner());
    EXPECT_EQ(services.QueryServiceState("postgresql"), c.state) << c.name;
    ASSERT_EQ(fake.calls.size(), c.calls) << c.name;
    EXPECT_EQ(fake.calls[0], "systemctl show --property=ActiveState --value postgresql.service") << c.name;
  }
}

TEST_F(ServiceUnits, InstallWritesEnablesAndUninstallRemoves) {
  FakeSystemctl fake;
  SystemdUserServices services(dir_ / "systemd" / "user", fake.Runner());
  std::string error;
  ASSERT_TRUE(services.Install(Safestow("/opt/safestow/safestow"), &error)) << error;
  const fs::path unit = dir_ / "systemd" / "user" / "SafestowService.service";
  const std::string text = Read(unit);
  EXPECT_NE(text.find("Description=Утилита резервного корирования базы данных Valmeris\n"), std::string::npos);
  EXPECT_NE(text.find("ExecStart=:\"/opt/safestow/safestow\"\n"), std::string::npos);
  EXPECT_EQ(fake.calls, (std::vector<std::string>{"systemctl --user daemon-reload",
                                                  "systemctl --user enable SafestowService.service"}));

  fake.calls.clear();
  ASSERT_TRUE(services.Uninstall("SafestowService", &error)) << error;
  EXPECT_FALSE(fs::exists(unit));
  EXPECT_EQ(fake.calls, (std::vector<std::string>{"systemctl --user disable SafestowService.service",
                                                  "systemctl --user daemon-reload"}));
  EXPECT_FALSE(services.Uninstall("SafestowService", &error));
  EXPECT_NE(error.find("not installed"), std::string::npos);
}

TEST_F(ServiceUnits, FailuresAreReported) {
  FakeSystemctl fake;
  fake.exitCode = 1;
  fake.answer = "Failed to connect to bus";
  std::string error;
  SystemdUserServices services(dir_, fake.Runner());
  EXPECT_FALSE(services.Install(Safestow("/bin/true"), &error));
  EXPECT_NE(error.find("Failed to connect to bus"), std::string::npos);

  fs::create_directories(dir_ / "blocked");
  std::ofstream(dir_ / "blocked" / "file") << "x";
  SystemdUserServices blocked(dir_ / "blocked" / "file", fake.Runner());  // the unit folder is a file
  EXPECT_FALSE(blocked.Install(Safestow("/bin/true"), &error));
  EXPECT_NE(error.find("cannot write"), std::string::npos);
}

// A unit file its user marked read-only is not replaced, not even by root: the install is
// refused before the manager is asked, and the file stays byte for byte and mode for mode.
TEST_F(ServiceUnits, AReadOnlyUnitFileIsRefusedAndKept) {
  const fs::path unit = dir_ / "SafestowService.service";
  const std::string earlier = "[Unit]\nDescription=kept by its user\n";
  std::ofstream(unit, std::ios::binary) << earlier;
  fs::permissions(unit, fs::perms(0444));
  FakeSystemctl manager;
  std::string error;
  EXPECT_FALSE(SystemdUserServices(dir_, manager.Runner()).Install(Safestow("/bin/true"), &error));
  EXPECT_EQ(error, "cannot write " + unit.string() + ": Permission denied");
  EXPECT_TRUE(manager.calls.empty());
  EXPECT_EQ(Read(unit), earlier);
  EXPECT_EQ(fs::status(unit).permissions(), fs::perms(0444));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

// An install the user's manager does not take (none runs outside a desktop session, or it
// refuses the unit) leaves no unit file behind, or the earlier one as it was; a later install
// with the manager there works.
TEST_F(ServiceUnits, AnInstallTheManagerDoesNotTakeLeavesNothingBehind) {
  struct Case {
    const char* name;
    bool cannotStart;
    const char* failOn;
    const char* earlier;  // an earlier install's unit file, or null
    const char* said;
  };
  const Case cases[] = {
      {"no user manager", false, "", nullptr, "the unit file was removed"},
      {"no systemctl", true, "", nullptr, "the unit file was removed"},
      {"enable refused", false, "enable", nullptr, "the unit file was removed"},
      {"no manager, earlier unit", false, "", "[Unit]\nDescription=earlier\n", "put back as it was"},
  };
  const fs::path unit = dir_ / "SafestowService.service";
  for (const Case& c : cases) {
    fs::remove(unit);
    if (c.earlier) std::ofstream(unit, std::ios::binary) << c.earlier;
    FakeSystemctl noManager;
    noManager.exitCode = 1;
    noManager.answer = "Failed to connect to bus: No medium found\n";
    noManager.startFails = c.cannotStart;
    noManager.failOn = c.failOn;
    std::string error;
    EXPECT_FALSE(SystemdUserServices(dir_, noManager.Runner()).Install(Safestow("/bin/true"), &error)) << c.name;
    EXPECT_NE(error.find(c.cannotStart ? "could not be started" : "Failed to connect to bus"), std::string::npos)
        << error;
    EXPECT_NE(error.find("service manager must be running"), std::string::npos) << error;
    EXPECT_NE(error.find(c.said), std::string::npos) << error;
    if (c.earlier) {
      EXPECT_EQ(Read(unit), c.earlier) << c.name;
    } else {
      EXPECT_FALSE(fs::exists(unit)) << c.name;
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), c.earlier ? 1 : 0) << c.name;

    FakeSystemctl manager;
    ASSERT_TRUE(SystemdUserServices(dir_, manager.Runner()).Install(Safestow("/bin/true"), &error)) << error;
    EXPECT_NE(Read(unit).find("ExecStart=:\"/bin/true\""), std::string::npos) << c.name;
    EXPECT_EQ(manager.calls, (std::vector<std::string>{"systemctl --user daemon-reload",
                                                       "systemctl --user enable SafestowService.service"}));
  }
}

// Once the unit's file is removed the service is uninstalled, whether or not a user manager
// answers the disable and the reload (none runs outside a desktop session).
TEST_F(ServiceUnits, UninstallWithoutAUserManagerRemovesTheUnitAndSucceeds) {
  for (bool cannotStart : {false, true}) {
    FakeSystemctl installer;
    SystemdUserServices services(dir_, installer.Runner());
    std::string error;
    ASSERT_TRUE(services.Install(Safestow("/bin/true"), &error)) << error;
    FakeSystemctl noManager;
    noManager.exitCode = 1;
    noManager.answer = "Failed to connect to bus: No medium found";
    noManager.startFails = cannotStart;
    SystemdUserServices without(dir_, noManager.Runner());
    error.clear();
    EXPECT_TRUE(without.Uninstall("SafestowService", &error)) << error;
    EXPECT_FALSE(fs::exists(dir_ / "SafestowService.service"));
    EXPECT_EQ(noManager.calls, (std::vector<std::string>{"systemctl --user disable SafestowService.service",
                                                         "systemctl --user daemon-reload"}));
  }
}

TEST_F(ServiceUnits, StopDoesNotWait) {
  FakeSystemctl fake;
  SystemdUserServices services(dir_, fake.Runner());
  EXPECT_TRUE(services.StopWithoutWaiting("SafestowService", nullptr));
  EXPECT_EQ(fake.calls, std::vector<std::string>{"systemctl --user stop --no-block SafestowService.service"});
}

// The words come back from systemd as written: '%' doubled against specifiers, a quote and a
// backslash escaped, what a unit line cannot hold as it is (a line feed, a byte that is not
// UTF-8) as \xNN, and '$' as it is, for ':' turns off the expansion of variables.
TEST_F(ServiceUnits, CommandWordsAreQuotedForSystemd) {
  const std::string text =
      MakeUnitFile({"s", "100% \"sure\"", "/opt/my dir/a$b", {"-x", "50%", "${HOME} $$", "say \"\\\"", "a\nb\xFF"}});
  EXPECT_NE(text.find("Description=100%% \"sure\"\n"), std::string::npos);
  EXPECT_NE(text.find("ExecStart=:\"/opt/my dir/a$b\" \"-x\" \"50%%\" \"${HOME} $$\" \"say \\\"\\\\\\\"\" "
                      "\"a\\x0ab\\xff\"\n"),
            std::string::npos)
      << text;
}

// Every program path systemd takes: written so that systemd runs that very file, as its own
// check of the unit (systemd-analyze verify: the line parses and names an executable) says.
TEST_F(ServiceUnits, InstalledUnitPassesSystemdVerification) {
  if (!fs::exists("/usr/bin/systemd-analyze")) GTEST_SKIP() << "systemd-analyze is not installed";
  const char* folders[] = {
      "Safe stow 100%", "a$b", "a$$b", "a${HOME}b", "%h%n", "备份", "a#b;c&d`e", "a\xFF\xFE" "b", " lead", "trail ",
  };
  for (const char* folder : folders) {
    const fs::path programDir = dir_ / "programs" / folder;
    fs::create_directories(programDir);
    fs::copy_file("/bin/true", programDir / "safestow");
    FakeSystemctl fake;
    SystemdUserServices services(dir_ / "units", fake.Runner());
    std::string error;
    ASSERT_TRUE(services.Install(Safestow(programDir / "safestow"), &error)) << folder << ": " << error;
    const auto result = pv::process::RunAndCapture(
        "/usr/bin/systemd-analyze", {"verify", "--man=no", services.UnitPath("SafestowService").string()});
    ASSERT_TRUE(result.has_value());
    if (result->output.find("Failed to initialize manager") != std::string::npos) {
      GTEST_SKIP() << "systemd-analyze cannot run here: " << result->output;
    }
    EXPECT_EQ(result->exitCode, 0) << folder << ": " << result->output;
    EXPECT_EQ(result->output.find("ignoring"), std::string::npos) << folder << ": " << result->output;
    EXPECT_EQ(result->output.find("not executable"), std::string::npos) << folder << ": " << result->output;
    fs::remove_all(programDir);
  }
}

// systemd takes no program whose path holds a quote, a backslash or a control character: no
// unit line can name it. The install is refused with the reason before anything is written
// or the manager is asked, and an earlier unit stays as it was.
TEST_F(ServiceUnits, AProgramPathNoUnitCanNameIsRefused) {
  struct Case {
    const char* path;
    const char* said;
  };
  const Case cases[] = {
      {"/opt/a\"b/safestow", "a double quote"},     {"/opt/a'b/safestow", "a single quote"},
      {"/opt/a\\b/safestow", "a backslash"},        {"/opt/a\nb/safestow", "a line feed"},
      {"/opt/a\tb/safestow", "a control character"}, {"safestow", "not absolute"},
  };
  const fs::path unit = dir_ / "SafestowService.service";
  const std::string earlier = "[Unit]\nDescription=earlier\n";
  for (const Case& c : cases) {
    std::ofstream(unit, std::ios::binary) << earlier;
    FakeSystemctl manager;
    std::string error;
    EXPECT_FALSE(SystemdUserServices(dir_, manager.Runner()).Install(Safestow(c.path), &error)) << c.path;
    EXPECT_NE(error.find(c.said), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_EQ(WhyNoUnitCanRun(c.path), error);
    EXPECT_TRUE(manager.calls.empty()) << c.path;
    EXPECT_EQ(Read(unit), earlier) << c.path;
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1) << c.path;
  }
  EXPECT_EQ(WhyNoUnitCanRun("/opt/a$b 100%/备份/safestow"), "");
}
