#pragma once
// The service's event log: entries go to the system log (the syslog socket, which the journal
// serves under systemd) unless a program or a test installs another sink. Where no syslog
// listener answers (containers and minimal systems have no /dev/log), each entry goes to
// stderr instead, so that a failure is always written somewhere. Event handlers run through
// GuardHandler, so that an exception leaving one becomes an error entry instead of ending
// the program.

#include <exception>
#include <memory>
#include <string>
#include <utility>

namespace pv::service {

enum class EventKind { Error, Warning, Information };

class EventLog {
 public:
  virtual ~EventLog() = default;
  virtual void Write(EventKind kind, const std::string& text) = 0;
};

inline constexpr char kSystemLogSocket[] = "/dev/log";

// Syslog entries with the program's name and process id, facility LOG_USER, sent to the
// socket at `socketPath` (datagram, or stream where the listener takes only that). An entry
// the socket does not take (none there, or nobody listening) is written to stderr as
// "<ident>: <kind>: <text>".
class SyslogEventLog : public EventLog {
 public:
  explicit SyslogEventLog(std::string ident, std::string socketPath = kSystemLogSocket);
  void Write(EventKind kind, const std::string& text) override;

 private:
  bool Send(const std::string& entry) const;

  std::string ident_;
  std::string socketPath_;
};

// The sink in use; a SyslogEventLog named "safestow" until another is installed.
EventLog& CurrentEventLog();
// Installs `log` (not owned) and returns the one before; null goes back to the system log.
EventLog* SetEventLog(EventLog* log);

// Writes what an exception that left `where` says, as an error entry.
void LogHandlerException(const char* where, std::exception_ptr error);

// Runs an event handler; an exception leaving it is logged and goes no further.
template <class F>
void GuardHandler(const char* where, F&& handler) noexcept {
  try {
    std::forward<F>(handler)();
  } catch (...) {
    LogHandlerException(where, std::current_exception());
  }
}

// A handler wrapped in GuardHandler, for connecting to signals and callbacks.
template <class F>
auto Guarded(const char* where, F handler) {
  return [where, handler = std::move(handler)]() mutable noexcept { GuardHandler(where, handler); };
}

}  // namespace pv::service
