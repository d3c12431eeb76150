// Where the event log's entries go: to the syslog socket when a listener takes them, and to
// stderr, one line each, when none does (no /dev/log in a container, a socket nobody serves),
// so that no failure is lost.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "service/EventLog.h"

namespace fs = std::filesystem;
using namespace pv::service;

namespace {

// Takes what is written to file descriptor 2 for the life of the object.
class StderrCapture {
 public:
  explicit StderrCapture(const fs::path& file) : file_(file) {
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ::dup2(fd, STDERR_FILENO);
    ::close(fd);
  }
  ~StderrCapture() { Restore(); }
  // Gives stderr back and returns what was written to it.
  std::string Text() {
    Restore();
    std::ifstream in(file_, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

 private:
  void Restore() {
    if (saved_ < 0) return;
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    saved_ = -1;
  }
  fs::path file_;
  int saved_ = -1;
};

sockaddr_un Address(const fs::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  return address;
}

// A socket bound at `path`; -1 when that fails.
int Bind(const fs::path& path, int type) {
  const int fd = ::socket(AF_UNIX, type | SOCK_CLOEXEC, 0);
  const sockaddr_un address = Address(path);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

class EventLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("pv_eventlog_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

}  // namespace

TEST_F(EventLogTest, EntriesGoToStderrWhenNoSyslogListenerTakesThem) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& socket)> setUp;
  };
  const Case cases[] = {
      {"no socket", [](const fs::path&) {}},
      {"a plain file", [](const fs::path& socket) { std::ofstream(socket) << "not a socket"; }},
      {"a socket nobody serves", [](const fs::path& socket) { ::close(Bind(socket, SOCK_DGRAM)); }},
      {"a folder", [](const fs::path& socket) { fs::create_directories(socket); }},
  };
  for (const Case& c : cases) {
    const fs::path socket = dir_ / "log";
    fs::remove_all(socket);
    c.setUp(socket);
    SyslogEventLog log("safestow", socket.string());
    StderrCapture captured(dir_ / "stderr");
    log.Write(EventKind::Error, "exp завершился с кодом 1");
    log.Write(EventKind::Warning, "two\nlines");
    log.Write(EventKind::Information, "note");
    EXPECT_EQ(captured.Text(),
              "safestow: error: exp завершился с кодом 1\n"
              "safestow: warning: two lines\n"
              "safestow: information: note\n")
        << c.name;
  }
}

// A listener that takes datagrams (the journal's /dev/log) and one that takes streams only get
// the same syslog entry, and nothing goes to stderr.
TEST_F(EventLogTest, ASyslogListenerGetsTheEntries) {
  const std::regex entry("<11>[A-Z][a-z]{2} [ 123][0-9] [0-2][0-9]:[0-5][0-9]:[0-6][0-9] safestow\\[" +
                         std::to_string(::getpid()) + "\\]: exp завершился с кодом 1");
  for (const int type : {SOCK_DGRAM, SOCK_STREAM}) {
    const fs::path socket = dir_ / "log";
    fs::remove_all(socket);
    const int listener = Bind(socket, type);
    ASSERT_GE(listener, 0);
    if (type == SOCK_STREAM) {
      ASSERT_EQ(::listen(listener, 4), 0);
    }
    SyslogEventLog log("safestow", socket.string());
    StderrCapture captured(dir_ / "stderr");
    log.Write(EventKind::Error, "exp завершился с кодом 1");
    EXPECT_EQ(captured.Text(), "") << type;

    std::string got;
    char buffer[1024];
    if (type == SOCK_DGRAM) {
      const ssize_t n = ::recv(listener, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n > 0) got.assign(buffer, static_cast<std::size_t>(n));
    } else {
      const int peer = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      ASSERT_GE(peer, 0);
      ssize_t n = 0;
      while ((n = ::recv(peer, buffer, sizeof buffer, 0)) > 0) got.append(buffer, static_cast<std::size_t>(n));
      ::close(peer);
      ASSERT_FALSE(got.empty());
      EXPECT_EQ(got.back(), '\0');  // the end of an entry on a stream
      got.pop_back();
    }
    ::close(listener);
    EXPECT_TRUE(std::regex_match(got, entry)) << type << ": " << got;
  }
}

// A listener that takes no more (a hung daemon whose queue is full) must not hold the program
// up: the entry goes to stderr at once. A hang here ends the test through the alarm.
TEST_F(EventLogTest, AListenerThatTakesNoMoreDoesNotHoldTheProgramUp) {
  for (const int type : {SOCK_DGRAM, SOCK_STREAM}) {
    const fs::path socket = dir_ / "log";
    fs::remove_all(socket);
    const int listener = Bind(socket, type);
    ASSERT_GE(listener, 0);
    if (type == SOCK_STREAM) ASSERT_EQ(::listen(listener, 0), 0);
    // Fill the listener's queue: datagrams, or connections it never accepts.
    const sockaddr_un address = Address(socket);
    std::vector<int> fillers;
    for (int i = 0; i < 10000; ++i) {
      const int fd = ::socket(AF_UNIX, type | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
      fillers.push_back(fd);
      if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) break;
      if (type == SOCK_DGRAM) {
        while (::send(fd, "x", 1, MSG_DONTWAIT) == 1) {
        }
        break;
      }
    }
    ASSERT_TRUE(errno == EAGAIN || errno == EWOULDBLOCK) << type << ": " << std::strerror(errno);
    SyslogEventLog log("safestow", socket.string());
    StderrCapture captured(dir_ / "stderr");
    ::alarm(30);
    log.Write(EventKind::Error, "exp завершился с кодом 1");
    ::alarm(0);
    EXPECT_EQ(captured.Text(), "safestow: error: exp завершился с кодом 1\n") << type;
    for (const int fd : fillers) ::close(fd);
    ::close(listener);
  }
}
