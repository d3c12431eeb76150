#include "EventLoopProcessRunner.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include "Process.h"

namespace pv::process {
namespace {

// The runners that exist now. Never freed: it is read at exit, after static destructors
// may have run.
std::vector<EventLoopProcessRunner*>& LiveRunners() {
  static auto* runners = new std::vector<EventLoopProcessRunner*>();
  return *runners;
}

}  // namespace

// One process being watched: a notifier on its pidfd, or where the kernel has none a timer
// that looks every 50 ms. Once the process has ended the watch goes quiet for good; it is
// dropped later, outside its own notifier's signal.
class EventLoopProcessRunner::Watch {
 public:
  Watch(pid_t pid, std::function<void(int)> onExit) : pid(pid), onExit(std::move(onExit)) {}
  ~Watch() {
    notifier.reset();
    CloseFd();
  }
  void Quiet() {
    if (notifier) notifier->setEnabled(false);
    if (poll) poll->stop();
    CloseFd();
  }

  const pid_t pid;
  std::function<void(int)> onExit;
  int fd = -1;
  std::unique_ptr<QSocketNotifier> notifier;
  std::unique_ptr<QTimer> poll;
  bool ended = false;
  bool calling = false;  // its callback runs now

 private:
  void CloseFd() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
};

EventLoopProcessRunner::EventLoopProcessRunner() : quitContext_(std::make_unique<QObject>()) {
  LiveRunners().push_back(this);
}

EventLoopProcessRunner::~EventLoopProcessRunner() {
  std::erase(LiveRunners(), this);
  // Nobody waits any more for what is still watched: the program is ending, and so do they.
  for (const std::unique_ptr<Watch>& watch : watches_) {
    if (!watch->ended) Terminate(watch->pid, graceMs);
  }
}

pid_t EventLoopProcessRunner::Start(const std::string& program, const std::vector<std::string>& args,
                                    std::string* error) {
  return Spawn(program, args, error, /*ownGroup=*/true);
}

std::optional<int> EventLoopProcessRunner::Look(pid_t pid) {
  ++looks_;
  return TryReap(pid);
}

void EventLoopProcessRunner::WhenExited(pid_t pid, std::function<void(int exitCode)> onExit) {
  if (pid <= 0) return onExit(-1);  // no process; waitpid would take any child for it
  if (const std::optional<int> code = Look(pid)) return onExit(*code);
  if (stopping_) return onExit(Terminate(pid, graceMs));
  WatchQuit();
  static const bool atExitRegistered = std::atexit(&EventLoopProcessRunner::StopAllAtExit) == 0;
  (void)atExitRegistered;

  auto owned = std::make_unique<Watch>(pid, std::move(onExit));
  Watch& watch = *owned;
  // A pidfd stays readable after the process is reaped, and a second reap would read -1 over
  // the real exit code: the first end found stands and the watch goes quiet.
  const auto check = [this, &watch] {
    if (watch.ended) return;
    if (const std::optional<int> code = Look(watch.pid)) Ended(watch, *code);
  };
  watch.fd = OpenPidFd(pid);
  if (watch.fd >= 0) {
    watch.notifier = std::make_unique<QSocketNotifier>(static_cast<qintptr>(watch.fd), QSocketNotifier::Read);
    QObject::connect(watch.notifier.get(), &QSocketNotifier::activated, quitContext_.get(), check);
  } else {
    watch.poll = std::make_unique<QTimer>();
    QObject::connect(watch.poll.get(), &QTimer::timeout, quitContext_.get(), check);
    watch.poll->start(50);
  }
  watches_.push_back(std::move(owned));
}

void EventLoopProcessRunner::Ended(Watch& watch, int exitCode) {
  watch.ended = true;
  watch.Quiet();
  QTimer::singleShot(0, quitContext_.get(), [this] { DropEnded(); });
  watch.calling = true;
  struct Called {
    Watch& watch;
    ~Called() { watch.calling = false; }
  } called{watch};
  const std::function<void(int)> onExit = std::move(watch.onExit);
  if (onExit) onExit(exitCode);
}

void EventLoopProcessRunner::DropEnded() {
  std::erase_if(watches_, [](const std::unique_ptr<Watch>& watch) { return watch->ended && !watch->calling; });
}

void EventLoopProcessRunner::WatchQuit() {
  if (quitWatched_ || !QCoreApplication::instance()) return;
  QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, quitContext_.get(),
                   [this] { StopAll(); });
  quitWatched_ = true;
}

void EventLoopProcessRunner::StopAll() {
  stopping_ = true;
  // By index: a callback may ask for another watch (which then ends at once, as stopping_ is set).
  for (std::size_t i = 0; i < watches_.size(); ++i) {
    Watch& watch = *watches_[i];
    if (!watch.ended) Ended(watch, Terminate(watch.pid, graceMs));
  }
}

void EventLoopProcessRunner::StopAllAtExit() {
  for (EventLoopProcessRunner* runner : std::vector(LiveRunners())) {
    // exit() from another thread races the loop's own thread: the processes then end with
    // this one, as they are tied to it, and their leftovers are judged by the next run.
    if (runner->thread_ != std::this_thread::get_id()) continue;
    runner->StopAll();
  }
}

int EventLoopProcessRunner::WaitForExit(pid_t pid) {
  std::optional<int> code;
  QEventLoop loop;
  WhenExited(pid, [&](int exitCode) {
    code = exitCode;
    loop.quit();
  });
  if (code) return *code;
  // The loop ends by itself only when the process has ended. Any other return is an
  // application-wide quit: every nested loop then returns at once, so waiting on would spin.
  loop.exec();
  if (!code) StopAll();
  return code.value_or(-1);
}

}  // namespace pv::process
