#pragma once
// The process runner for windowed programs. It watches a process from the Qt event loop and
// calls back when it ends, so the program keeps answering meanwhile and the end is taken in
// whatever loop runs then, a modal window's too; the thread sleeps between events. An ended
// process is reaped once and its watch stops there. When the application quits, every process
// still watched (with its process group) gets SIGTERM, then SIGKILL after a grace time, and
// its callback gets that end, so that the program can end promptly. The same happens when the
// program is ended by exit() from inside the loop (as the platform does when its display is
// gone): the runs that wait for their processes are ended as a quit ends them, not dropped.

#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "ProcessRunner.h"

class QObject;

namespace pv::process {

class EventLoopProcessRunner : public ProcessRunner {
 public:
  EventLoopProcessRunner();
  ~EventLoopProcessRunner() override;

  pid_t Start(const std::string& program, const std::vector<std::string>& args, std::string* error) override;
  // Runs a nested event loop until the process ends. A modal window opened meanwhile holds the
  // return back until it closes: windowed programs use WhenExited.
  int WaitForExit(pid_t pid) override;
  void WhenExited(pid_t pid, std::function<void(int exitCode)> onExit) override;
  bool Stopping() const override { return stopping_; }

  // How long a process may take to end after SIGTERM when the program quits.
  int graceMs = 3000;
  // How often a process was asked whether it has ended. Once it has, it is not asked again:
  // a count that grows after the end is a loop that spins.
  long Looks() const { return looks_; }

 private:
  class Watch;

  std::optional<int> Look(pid_t pid);
  void Ended(Watch& watch, int exitCode);
  void WatchQuit();
  void StopAll();
  void DropEnded();
  // Registered with atexit once a process is watched, so that it runs before what Qt and the
  // callbacks made earlier is torn down.
  static void StopAllAtExit();

  const std::thread::id thread_ = std::this_thread::get_id();
  bool stopping_ = false;
  bool quitWatched_ = false;
  long looks_ = 0;
  std::vector<std::unique_ptr<Watch>> watches_;
  std::unique_ptr<QObject> quitContext_;  // ties the quit connection to this runner's life
};

}  // namespace pv::process
