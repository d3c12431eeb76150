/*
 * Checks the process helpers against real children and against a prepared /proc folder: starting
 * without a shell, exit codes and reaping, captured output, lookup by exact name, reading the
 * start time out of a stat, and the lifetime of a program started in its own group. The
 * ProcessFiles fixture gives each test a temporary folder of its own, where scripts are written,
 * made executable and started directly. The same folder also serves as a fake procRoot, so the
 * lookup rules can be tested without depending on what happens to be running.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>

#include "process/Process.h"
#include "process/ProcessRunner.h"

namespace fs = std::filesystem;
using namespace pv::process;

namespace {

class ProcessFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder name holds our pid and the test's name, so tests running side by side never share
    // one; a folder left behind by an earlier run is cleared first.
    dir_ = fs::temp_directory_path() /
           ("pv_process_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path Script(const std::string& name, const std::string& body) {
    const fs::path p = dir_ / name;
    std::ofstream(p) << "#!/bin/sh\n" << body << "\n";
    // Executable by its owner so that Spawn can start the script itself; its #! line picks the
    // interpreter.
    fs::permissions(p, fs::perms::owner_all);
    return p;
  }
  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  fs::path dir_;
};

}  // namespace

TEST_F(ProcessFiles, ArgumentsArriveExactlyAsGivenWithoutAShell) {
  const fs::path out = dir_ / "args.txt";
  // Each argument is written bracketed on its own line, so an empty argument shows as [] and a
  // split or expanded argument shows as extra or changed lines.
  const fs::path script = Script("show", "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > '" + out.string() + "'");
  // Slashes, a blank, $HOME, *, an empty string and quotes: a shell would split, expand or strip
  // each of these.
  const pid_t pid = Spawn(script.string(), {"userid=A/B", "file=/x y/$HOME*", "", "'q'"});
  ASSERT_GT(pid, 0);
  EXPECT_EQ(WaitBlocking(pid), 0);
  EXPECT_EQ(Read(out), "[userid=A/B]\n[file=/x y/$HOME*]\n[]\n['q']\n");
}

TEST_F(ProcessFiles, ExitCodesAndSignals) {
  const pid_t fails = Spawn("/bin/sh", {"-c", "exit 7"});
  ASSERT_GT(fails, 0);
  EXPECT_EQ(WaitBlocking(fails), 7);

  const pid_t sleeper = Spawn("sleep", {"30"});
  ASSERT_GT(sleeper, 0);
  EXPECT_FALSE(TryReap(sleeper).has_value());
  ::kill(sleeper, SIGKILL);
  // A child ended by SIGKILL (9) reads as 128 + 9 = 137.
  EXPECT_EQ(WaitBlocking(sleeper), 128 + SIGKILL);
  EXPECT_EQ(TryReap(sleeper), -1);  // already reaped: no longer our child
}

TEST_F(ProcessFiles, MissingProgramIsAnErrorNotACrash) {
  std::string error;
  // A name without a slash is looked up on PATH; here nothing is found, so Spawn returns -1 and
  // the reason names the program.
  EXPECT_EQ(Spawn("pv-no-such-program", {}, &error), -1);
  EXPECT_NE(error.find("pv-no-such-program"), std::string::npos);
  EXPECT_FALSE(RunAndCapture("pv-no-such-program", {}, &error).has_value());
}

TEST_F(ProcessFiles, RunAndCaptureCollectsBothStreams) {
  const auto r = RunAndCapture("/bin/sh", {"-c", "echo out; echo err >&2; exit 3"});
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->exitCode, 3);
  // Both streams go to one capture, so the lines arrive in the order the shell wrote them.
  EXPECT_EQ(r->output, "out\nerr\n");
}

TEST_F(ProcessFiles, FindsARunningProcessByItsExactName) {
  // Names of our own, so processes of tests running beside this one cannot match.
  const std::string name = "pve" + std::to_string(::getpid());
  const pid_t exact = Spawn(Script(name, "while :; do sleep 0.05; done").string(), {});
  const pid_t longer = Spawn(Script(name + "x", "while :; do sleep 0.05; done").string(), {});
  ASSERT_GT(exact, 0);
  ASSERT_GT(longer, 0);
  // The scripts' interpreters have set their names once /proc shows them; on a busy machine that
  // may take long, so the wait is for both names (up to a minute), not for a fixed time.
  for (int i = 0; i < 6000 && (FindProcesses(name).empty() || FindProcesses(name + "x").empty()); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }

  EXPECT_EQ(FindProcesses(name), std::vector<pid_t>{exact});
  EXPECT_EQ(FindProcesses(name + "x"), std::vector<pid_t>{longer});
  // Dropping the last digit of the name leaves a prefix, which must find nothing.
  EXPECT_TRUE(FindProcesses(name.substr(0, name.size() - 1)).empty());
  EXPECT_FALSE(IsProcessRunning(""));

  ::kill(exact, SIGKILL);
  ::kill(longer, SIGKILL);
  // Both children are reaped before the last check.
  WaitBlocking(exact);
  WaitBlocking(longer);
  EXPECT_FALSE(IsProcessRunning(name));
}

TEST_F(ProcessFiles, LookupRulesOnAPreparedProcTable) {
  struct Entry {
    const char* pid;
    const char* comm;
    char state;
    std::string cmdline;
    const char* exe;
  };
  // pid 10 matches through its cmdline and exe; 11 is a corpse; 12 has another name; 13's comm is
  // cut to 15 characters; 14 has exp only in its second argument and dash as its exe, so it does
  // not match.
  const Entry entries[] = {
      {"10", "exp", 'S', std::string("/opt/db/bin/exp\0userid=x\0", 25), "/opt/db/bin/exp"},
      {"11", "exp", 'Z', "", ""},                                        // unreaped corpse
      {"12", "expdp", 'S', std::string("expdp\0", 6), "/opt/db/bin/expdp"},
      {"13", "averyveryverylo", 'R', std::string("/bin/averyveryverylong\0", 23), "/bin/averyveryverylong"},
      {"14", "sh", 'S', std::string("/bin/sh\0/usr/local/bin/exp\0", 27), "/usr/bin/dash"},
  };
  for (const Entry& e : entries) {
    const fs::path p = dir_ / e.pid;
    fs::create_directories(p);
    std::ofstream(p / "comm") << e.comm << "\n";
    // Only the start of a stat is written: enough to read the state after the closing parenthesis.
    std::ofstream(p / "stat") << e.pid << " (" << e.comm << ") " << e.state << " 1 1";
    std::ofstream(p / "cmdline", std::ios::binary) << e.cmdline;
    if (*e.exe) fs::create_symlink(e.exe, p / "exe");
  }
  // A folder whose name is not a number, which the lookup must pass over.
  fs::create_directories(dir_ / "self");

  EXPECT_EQ(FindProcesses("exp", dir_.string()), std::vector<pid_t>{10});
  EXPECT_EQ(FindProcesses("expdp", dir_.string()), std::vector<pid_t>{12});
  // The kernel's command name is cut short, so the full name can only match through the exe link
  // or cmdline.
  EXPECT_TRUE(FindProcesses("averyveryverylo", dir_.string()).empty());  // cut name, not the real one
  EXPECT_EQ(FindProcesses("averyveryverylong", dir_.string()), std::vector<pid_t>{13});
  // A procRoot that does not exist gives an empty result, not an error.
  EXPECT_TRUE(FindProcesses("exp", (dir_ / "missing").string()).empty());
}

TEST_F(ProcessFiles, BlockingRunnerStartsAndWaits) {
  BlockingProcessRunner runner;
  std::string error;
  const pid_t pid = runner.Start("/bin/sh", {"-c", "exit 4"}, &error);
  ASSERT_GT(pid, 0) << error;
  EXPECT_EQ(runner.WaitForExit(pid), 4);
}

TEST(ProcessStat, StartTimeIsTheTwentySecondField) {
  // Fields 3 to 21 are the same in each row; the command names hold what would mislead a
  // reader that splits at the first parenthesis or blank.
  const std::string middle = " 1 1 1 0 -1 4194560 100 0 0 0 5 3 0 0 20 0 1 0 ";
  const struct {
    const char* what;
    std::string stat;
    std::optional<unsigned long long> started;
  } cases[] = {
      {"plain", "4242 (exp) S" + middle + "987654 12345 678", 987654ull},
      {"blanks and parentheses in the name", "4242 (a) b (c) R" + middle + "55 1 2", 55ull},
      {"an unreaped corpse", "4242 (exp) Z" + middle + "987654 0 0", std::nullopt},
      {"cut short", "4242 (exp) S 1 1 1", std::nullopt},
      {"not a number", "4242 (exp) S" + middle + "12x 1 2", std::nullopt},
      {"empty", "", std::nullopt},
  };
  // For example, in "4242 (a) b (c) R" the name runs to the last ')', R is field 3, the 18 middle
  // fields are 4 to 21, and so 55 is field 22.
  for (const auto& c : cases) {
    EXPECT_EQ(StartTimeOfStat(c.stat), c.started) << c.what;
  }
  // A live process's start time reads the same each time.
  EXPECT_EQ(ProcessStartTime(::getpid()), ProcessStartTime(::getpid()));
  EXPECT_TRUE(ProcessStartTime(::getpid()).has_value());
  EXPECT_FALSE(BootId().empty());
}

TEST(SpawnInOwnGroup, TheProgramDoesNotOutliveItsStarter) {
  // A starter that ends at once, however abruptly, after starting a long program.
  int report[2];
  // The pipe carries the pid the starter spawned back to this process.
  ASSERT_EQ(::pipe(report), 0);
  const pid_t starter = ::fork();
  ASSERT_GE(starter, 0);
  if (starter == 0) {
    // The starter puts sleep in a group of its own and then ends at once with _exit.
    const pid_t started = Spawn("sleep", {"600"}, nullptr, /*ownGroup=*/true);
    (void)!::write(report[1], &started, sizeof started);
    ::_exit(0);
  }
  ::close(report[1]);
  pid_t started = -1;
  ASSERT_EQ(::read(report[0], &started, sizeof started), static_cast<ssize_t>(sizeof started));
  ::close(report[0]);
  ASSERT_GT(started, 0);
  ::waitpid(starter, nullptr, 0);
  // The bound only stops a program that would run its full ten minutes.
  int polls = 0;
  // Polls every 100 ms for at most 300 s; ProcessStartTime gives nothing once the program is gone
  // or only a corpse remains.
  while (ProcessStartTime(started) && polls < 3000) {
    ::usleep(100 * 1000);
    ++polls;
  }
  const bool outlived = ProcessStartTime(started).has_value();
  // A program that outlived its starter is killed, so that the failed test leaves no ten-minute
  // sleep running.
  if (outlived) ::kill(started, SIGKILL);
  EXPECT_FALSE(outlived);
}
