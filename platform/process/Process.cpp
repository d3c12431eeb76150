#include "Process.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>

#include "ProcessRunner.h"

extern char** environ;

namespace pv::process {
namespace {

int ExitCodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

std::vector<char*> ArgvOf(const std::string& program, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.reserve(args.size() + 2);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return argv;
}

// Starts the program with /dev/null as its input and, when output is a descriptor, that as its
// standard output and error. Returns posix_spawnp's result.
int SpawnProcess(const std::string& program, const std::vector<std::string>& args, int output, pid_t& pid) {
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (output >= 0) {
    posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output, STDERR_FILENO);
  }
  std::vector<char*> argv = ArgvOf(program, args);
  const int rc = posix_spawnp(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  return rc;
}

// Starts the program as the leader of a process group of its own, killed when this process
// ends however it ends (a group of its own is out of reach of the terminal's and the
// session's signals). posix_spawn cannot ask for that, so this forks: between fork and exec
// the child calls only async-signal-safe functions, and our signal handlers never run in it.
// Returns 0 or the errno of the failed start.
int SpawnTied(const std::string& program, const std::vector<std::string>& args, pid_t& pid) {
  std::vector<char*> argv = ArgvOf(program, args);
  const char* file = program.c_str();
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return errno;
  const pid_t parent = ::getpid();
  sigset_t all, previous;
  sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &previous);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(report[0]);
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; ++sig) ::sigaction(sig, &dfl, nullptr);
    ::setpgid(0, 0);
    int failure = 0;
    // The parent may have ended before the request took hold: then nobody waits for us.
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent) failure = ECHILD;
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    if (failure == 0) {
      const int in = ::open("/dev/null", O_RDONLY);
      if (in > STDIN_FILENO) {
        ::dup2(in, STDIN_FILENO);
        ::close(in);
      }
      ::execvp(file, argv.data());
      failure = errno;
    }
    (void)!::write(report[1], &failure, sizeof failure);
    ::_exit(127);
  }
  const int forkError = child < 0 ? errno : 0;
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  ::close(report[1]);
  if (forkError != 0) {
    ::close(report[0]);
    return forkError;
  }
  // Set here too, so that the group exists before anyone looks for it.
  ::setpgid(child, child);
  int failure = 0;
  ssize_t n;
  do {
    n = ::read(report[0], &failure, sizeof failure);
  } while (n < 0 && errno == EINTR);
  ::close(report[0]);
  if (n == static_cast<ssize_t>(sizeof failure)) {
    WaitBlocking(child);
    return failure;
  }
  pid = child;
  return 0;
}

void SetError(std::string* error, const std::string& program, int code) {
  if (error) *error = program + ": " + std::strerror(code);
}

// Empty when unreadable. A process that ends while its /proc files are read makes the read
// fail with "No such process", which the stream library throws: it is taken as gone.
std::string ReadSmallFile(const std::string& path) {
  try {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  } catch (const std::exception&) {
    return {};
  }
}

std::string_view BaseName(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

pid_t Spawn(const std::string& program, const std::vector<std::string>& args, std::string* error, bool ownGroup) {
  pid_t pid = -1;
  const int rc = ownGroup ? SpawnTied(program, args, pid) : SpawnProcess(program, args, -1, pid);
  if (rc != 0) {
    SetError(error, program, rc);
    return -1;
  }
  return pid;
}

std::optional<int> TryReap(pid_t pid) {
  int status = 0;
  pid_t r;
  do {
    r = ::waitpid(pid, &status, WNOHANG);
  } while (r < 0 && errno == EINTR);
  if (r == 0) return std::nullopt;
  if (r < 0) return -1;
  return ExitCodeOf(status);
}

int WaitBlocking(pid_t pid) {
  int status = 0;
  pid_t r;
  do {
    r = ::waitpid(pid, &status, 0);
  } while (r < 0 && errno == EINTR);
  return r < 0 ? -1 : ExitCodeOf(status);
}

int Terminate(pid_t pid, int graceMs) {
  if (pid <= 0) return -1;
  if (const std::optional<int> code = TryReap(pid)) return *code;
  const pid_t target = ::getpgid(pid) == pid ? -pid : pid;
  ::kill(target, SIGTERM);
  constexpr int kStepMs = 20;
  for (int waited = 0; waited < graceMs; waited += kStepMs) {
    if (const std::optional<int> code = TryReap(pid)) return *code;
    ::usleep(kStepMs * 1000);
  }
  ::kill(target, SIGKILL);
  return WaitBlocking(pid);
}

int OpenPidFd(pid_t pid) {
#ifdef SYS_pidfd_open
  const long fd = ::syscall(SYS_pidfd_open, pid, 0);
  if (fd >= 0) {
    ::fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
    return static_cast<int>(fd);
  }
#else
  (void)pid;
#endif
  return -1;
}

std::optional<Captured> RunAndCapture(const std::string& program, const std::vector<std::string>& args,
                                      std::string* error) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    SetError(error, program, errno);
    return std::nullopt;
  }
  pid_t pid = -1;
  const int rc = SpawnProcess(program, args, fds[1], pid);
  ::close(fds[1]);
  if (rc != 0) {
    ::close(fds[0]);
    SetError(error, program, rc);
    return std::nullopt;
  }
  Captured result;
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(fds[0], buf, sizeof buf);
    if (n > 0) {
      result.output.append(buf, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(fds[0]);
  result.exitCode = WaitBlocking(pid);
  return result;
}

std::optional<unsigned long long> StartTimeOfStat(std::string_view stat) {
  if (!ProcStatIsLive(stat)) return std::nullopt;
  // After the command name: the state (field 3), then fields 4 to 21, then the start time.
  std::string_view rest = stat.substr(stat.rfind(')') + 1);
  for (int field = 3; field <= 22; ++field) {
    const std::size_t begin = rest.find_first_not_of(' ');
    if (begin == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(begin);
    const std::size_t end = std::min(rest.find(' '), rest.size());
    if (field == 22) {
      unsigned long long ticks = 0;
      const auto [ptr, ec] = std::from_chars(rest.data(), rest.data() + end, ticks);
      if (ec != std::errc() || ptr != rest.data() + end) return std::nullopt;
      return ticks;
    }
    rest.remove_prefix(end);
  }
  return std::nullopt;
}

std::optional<unsigned long long> ProcessStartTime(pid_t pid, const std::string& procRoot) {
  if (pid <= 0) return std::nullopt;
  return StartTimeOfStat(ReadSmallFile(procRoot + "/" + std::to_string(pid) + "/stat"));
}

std::string BootId(const std::string& procRoot) {
  std::string id = ReadSmallFile(procRoot + "/sys/kernel/random/boot_id");
  while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
  return id;
}

bool ProcStatIsLive(std::string_view stat) {
  // The state follows the command name's closing parenthesis; Z is an unreaped corpse.
  const std::size_t close = stat.rfind(')');
  return close != std::string_view::npos && !(close + 2 < stat.size() && stat[close + 2] == 'Z');
}

bool ProcessGoesBy(std::string_view name, std::string_view comm, std::string_view cmdline, std::string_view exePath) {
  if (name.empty()) return false;
  if (!comm.empty() && comm.back() == '\n') comm.remove_suffix(1);
  const std::string_view argv0 = cmdline.substr(0, cmdline.find('\0'));
  const std::string_view exeName = exePath.empty() ? "" : BaseName(exePath);
  // The kernel cuts command names to 15 characters, so a 15-character one may be a prefix.
  const bool commMatches = comm.size() < 15 && comm == name;
  return commMatches || BaseName(argv0) == name || exeName == name;
}

std::vector<pid_t> FindProcesses(std::string_view name, const std::string& procRoot) {
  std::vector<pid_t> found;
  if (name.empty()) return found;
  DIR* dir = ::opendir(procRoot.c_str());
  if (!dir) return found;
  while (const dirent* entry = ::readdir(dir)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    if (pid <= 0 || *end != '\0') continue;
    const std::string base = procRoot + "/" + entry->d_name;

    const std::string stat = ReadSmallFile(base + "/stat");
    if (!ProcStatIsLive(stat)) continue;
    const std::string comm = ReadSmallFile(base + "/comm");
    const std::string cmdline = ReadSmallFile(base + "/cmdline");
    char exe[4096];
    const ssize_t n = ::readlink((base + "/exe").c_str(), exe, sizeof exe - 1);
    const std::string_view exePath = n > 0 ? std::string_view(exe, static_cast<std::size_t>(n)) : "";
    if (ProcessGoesBy(name, comm, cmdline, exePath)) found.push_back(static_cast<pid_t>(pid));
  }
  ::closedir(dir);
  return found;
}

bool IsProcessRunning(std::string_view name, const std::string& procRoot) {
  return !FindProcesses(name, procRoot).empty();
}

pid_t BlockingProcessRunner::Start(const std::string& program, const std::vector<std::string>& args,
                                   std::string* error) {
  return Spawn(program, args, error);
}

int BlockingProcessRunner::WaitForExit(pid_t pid) { return WaitBlocking(pid); }

}  // namespace pv::process
