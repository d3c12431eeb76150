#include "EventLog.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace pv::service {
namespace {

EventLog* gInstalled = nullptr;

int Priority(EventKind kind) {
  switch (kind) {
    case EventKind::Error: return LOG_ERR;
    case EventKind::Warning: return LOG_WARNING;
    case EventKind::Information: return LOG_INFO;
  }
  return LOG_ERR;
}

const char* KindWord(EventKind kind) {
  switch (kind) {
    case EventKind::Error: return "error";
    case EventKind::Warning: return "warning";
    case EventKind::Information: return "information";
  }
  return "error";
}

// One entry is one line, wherever it goes.
std::string OneLine(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

// Puts all of `size` bytes through `put` (a write or a send), going on after interruptions
// and short writes.
template <class Put>
bool PutAll(const char* data, std::size_t size, Put put) {
  while (size > 0) {
    const ssize_t n = put(data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

class Socket {
 public:
  // Never waits: a listener whose queue is full (a hung daemon) refuses at once.
  explicit Socket(int type) : fd_(::socket(AF_UNIX, type | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)) {}
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

SyslogEventLog::SyslogEventLog(std::string ident, std::string socketPath)
    : ident_(std::move(ident)), socketPath_(std::move(socketPath)) {}

// A fresh connection per entry: entries are few, and a listener that was restarted in the
// meantime is found again.
bool SyslogEventLog::Send(const std::string& entry) const {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (socketPath_.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, socketPath_.c_str(), socketPath_.size() + 1);
  for (const int type : {SOCK_DGRAM, SOCK_STREAM}) {
    Socket socket(type);
    if (socket.fd() < 0) return false;
    if (::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      if (errno == EPROTOTYPE) continue;  // a listener that takes streams only
      return false;
    }
    // A listener that has fallen behind (its queue full) must not stop the program: the
    // entry goes to stderr instead. A stream's connect does not wait for it either.
    if (type == SOCK_DGRAM) return ::send(socket.fd(), entry.data(), entry.size(), MSG_NOSIGNAL | MSG_DONTWAIT) ==
                                   static_cast<ssize_t>(entry.size());
    // On a stream a NUL ends each entry.
    const std::string framed = entry + '\0';
    return PutAll(framed.data(), framed.size(),
                  [&](const char* data, std::size_t size) {
                    return ::send(socket.fd(), data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
                  });
  }
  return false;
}

void SyslogEventLog::Write(EventKind kind, const std::string& text) {
  const std::string line = OneLine(text);
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  // The syslog time stamp, "Dec  9 02:05:09", with English month names whatever the locale.
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char stamp[32] = "";
  std::snprintf(stamp, sizeof stamp, "%s %2d %02d:%02d:%02d", kMonths[local.tm_mon % 12], local.tm_mday,
                local.tm_hour, local.tm_min, local.tm_sec);
  const std::string entry = "<" + std::to_string(LOG_USER | Priority(kind)) + ">" + stamp + " " + ident_ + "[" +
                            std::to_string(::getpid()) + "]: " + line;
  if (Send(entry)) return;
  const std::string fallback = ident_ + ": " + KindWord(kind) + ": " + line + "\n";
  PutAll(fallback.data(), fallback.size(),
         [](const char* data, std::size_t size) { return ::write(STDERR_FILENO, data, size); });
}

EventLog& CurrentEventLog() {
  if (gInstalled) return *gInstalled;
  static SyslogEventLog system("safestow");
  return system;
}

EventLog* SetEventLog(EventLog* log) { return std::exchange(gInstalled, log); }

void LogHandlerException(const char* where, std::exception_ptr error) {
  std::string what;
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
    what = "unknown exception";
  }
  // Logging must not throw in turn: the guard is the last stop.
  try {
    CurrentEventLog().Write(EventKind::Error, std::string(where) + ": " + what);
  } catch (...) {
  }
}

}  // namespace pv::service
