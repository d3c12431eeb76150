#include "UnfinishedDumps.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>

#include "process/Process.h"

namespace safestow {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kMarkerSuffix = ".unfinished";

// "<stem>" of "<stem>.DMP" (or any other extension).
std::string_view StemOf(std::string_view dumpName) {
  const std::size_t dot = dumpName.rfind('.');
  return dot == std::string_view::npos ? dumpName : dumpName.substr(0, dot);
}

std::string HostName() {
  char name[256] = "";
  if (::gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

std::string Why(int code) { return std::strerror(code); }

// A process named by pid and start time: the same one while that pair holds.
std::string ProcessLine(const char* role, pid_t pid) {
  const auto started = pv::process::ProcessStartTime(pid);
  return std::string(role) + " " + std::to_string(pid) + " " + std::to_string(started.value_or(0)) + "\n";
}

// 0, or the errno of the failed write.
int WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

// 0 once what fd holds is on disk, or the errno of the failure. Some file systems have no sync
// for a folder (a virtual machine's shared folder, older SMB mounts: EINVAL): there it is as
// durable as they make it. Refused, no backup could ever be made on them; a failing disk still
// fails.
int SyncError(int fd) {
  if (::fsync(fd) == 0) return 0;
  const int code = errno;
  return code == EINVAL || code == EOPNOTSUPP ? 0 : code;
}

// A new or removed name is on disk only once its folder is synced. 0, or the errno.
int SyncFolder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int code = SyncError(fd);
  ::close(fd);
  return code;
}

// Opens a name of the dump folder, where anyone who may write can leave a FIFO, a socket, a
// device or a link under a marker's or a dump's name. Such a one is never opened through a
// link, never waited on (a FIFO with nobody at its other end would hold the thread of the
// schedule, the windows and the signals for good), and never read or written: only a regular
// file is. The descriptor, or -1 with the reason.
int OpenRegularFile(const fs::path& path, int flags, std::string* why) {
  constexpr char kNotRegular[] = "not a regular file";
  const int fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) {
    // A link is refused (ELOOP), and so is a FIFO or a socket that cannot be opened at once.
    const int code = errno;
    if (why) *why = code == ELOOP || code == ENXIO ? kNotRegular : Why(code);
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    if (why) *why = Why(errno);
    ::close(fd);
    return -1;
  }
  if (!S_ISREG(st.st_mode)) {
    if (why) *why = kNotRegular;
    ::close(fd);
    return -1;
  }
  return fd;
}

fs::path MarkerOf(const fs::path& folder, const std::string& stamp) {
  return folder / UnfinishedMarkerName(stamp + ".DMP");
}

struct Writer {
  pid_t pid = 0;
  unsigned long long started = 0;
};

struct Marker {
  std::string host;
  std::string boot;
  std::optional<Writer> copy;
  std::optional<Writer> exporter;
};

std::optional<Writer> ParseWriter(std::string_view value) {
  Writer w;
  const std::size_t space = value.find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  const std::string_view pid = value.substr(0, space);
  const std::string_view started = value.substr(space + 1);
  if (std::from_chars(pid.data(), pid.data() + pid.size(), w.pid).ptr != pid.data() + pid.size()) return std::nullopt;
  if (std::from_chars(started.data(), started.data() + started.size(), w.started).ptr !=
      started.data() + started.size()) {
    return std::nullopt;
  }
  return w.pid > 0 ? std::optional(w) : std::nullopt;
}

// Nothing when the marker does not read, or is not a regular file: it is then never judged.
std::optional<Marker> ReadMarker(const fs::path& path) {
  // Not opened at all unless it is a regular file now; the descriptor is checked again.
  std::error_code ec;
  if (!fs::is_regular_file(fs::symlink_status(path, ec))) return std::nullopt;
  const int fd = OpenRegularFile(path, O_RDONLY, nullptr);
  if (fd < 0) return std::nullopt;
  std::string text;
  char buf[512];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0 && text.size() < 4096) text.append(buf, static_cast<std::size_t>(n));
  ::close(fd);
  Marker m;
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    // A line cut short (the export's, by a power cut) is not taken.
    if (end == std::string_view::npos) break;
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end + 1);
    const std::size_t space = line.find(' ');
    const std::string_view key = line.substr(0, space);
    const std::string_view value = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
    if (key == "host") m.host = value;
    else if (key == "boot") m.boot = value;
    else if (key == "copy") m.copy = ParseWriter(value);
    else if (key == "export") m.exporter = ParseWriter(value);
  }
  if (m.host.empty() || !m.copy) return std::nullopt;
  return m;
}

// A start time that could not be read when the marker was written (0) trusts the pid alone.
bool StillRuns(const std::optional<Writer>& w) {
  if (!w) return false;
  const std::optional<unsigned long long> started = pv::process::ProcessStartTime(w->pid);
  return started && (w->started == 0 || *started == w->started);
}

// Cut short: nothing that wrote the dump runs any more. Another host's run cannot be seen
// from here; after a restart of the system nothing of the last boot runs.
bool Abandoned(const Marker& m, const std::string& host, const std::string& boot) {
  if (m.host != host) return false;
  if (!m.boot.empty() && !boot.empty() && m.boot != boot) return true;
  return !StillRuns(m.copy) && !StillRuns(m.exporter);
}

}  // namespace

std::string UnfinishedMarkerName(std::string_view dumpName) {
  return "." + std::string(StemOf(dumpName)) + std::string(kMarkerSuffix);
}

std::string_view MarkedStem(std::string_view name) {
  if (name.size() <= kMarkerSuffix.size() + 1 || name.front() != '.' || !name.ends_with(kMarkerSuffix)) return {};
  return name.substr(1, name.size() - 1 - kMarkerSuffix.size());
}

std::vector<std::string> UnfinishedStems(const fs::path& folder) {
  std::vector<std::string> stems;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return stems;
  for (auto end = fs::directory_iterator(); it != end; it.increment(ec)) {
    if (ec) break;
    const std::string name = it->path().filename().string();
    if (const std::string_view stem = MarkedStem(name); !stem.empty()) stems.emplace_back(stem);
  }
  return stems;
}

bool IsUnfinished(std::string_view dumpName, const std::vector<std::string>& unfinishedStems) {
  return std::find(unfinishedStems.begin(), unfinishedStems.end(), StemOf(dumpName)) != unfinishedStems.end();
}

bool MarkUnfinished(const fs::path& folder, const std::string& stamp, std::string* error) {
  const fs::path marker = MarkerOf(folder, stamp);
  const std::string text =
      "host " + HostName() + "\nboot " + pv::process::BootId() + "\n" + ProcessLine("copy", ::getpid());
  // Something else under its name is not this run's to write through or to remove.
  std::string why;
  const int fd = OpenRegularFile(marker, O_WRONLY | O_CREAT | O_TRUNC, &why);
  if (fd < 0) {
    if (error) *error = marker.string() + ": " + why;
    return false;
  }
  int code = WriteAll(fd, text);
  if (code == 0) code = SyncError(fd);
  ::close(fd);
  // The export must not write before the marker is there for good: a power cut would leave a
  // dump without one, counted as good.
  if (code == 0) code = SyncFolder(folder);
  if (code != 0) {
    if (error) *error = marker.string() + ": " + Why(code);
    ::unlink(marker.c_str());
  }
  return code == 0;
}

bool AddExportToMarker(const fs::path& folder, const std::string& stamp, pid_t exportPid) {
  const fs::path marker = MarkerOf(folder, stamp);
  const int fd = OpenRegularFile(marker, O_WRONLY | O_APPEND, nullptr);
  if (fd < 0) return false;
  const bool ok = WriteAll(fd, ProcessLine("export", exportPid)) == 0 && SyncError(fd) == 0;
  ::close(fd);
  return ok;
}

bool MarkFinished(const fs::path& folder, const std::string& stamp, const fs::path& dump, std::string* error) {
  // The dump's bytes reach the disk before the marker leaves it: a power cut must not leave a
  // dump that counts but holds less than its export wrote.
  std::string why;
  const int fd = OpenRegularFile(dump, O_RDONLY, &why);
  if (fd < 0) {
    if (error) *error = dump.string() + ": " + why;
    return false;
  }
  const int code = SyncError(fd);
  ::close(fd);
  if (code != 0) {
    if (error) *error = dump.string() + ": " + Why(code);
    return false;
  }
  const fs::path marker = MarkerOf(folder, stamp);
  if (::unlink(marker.c_str()) != 0 && errno != ENOENT) {
    if (error) *error = marker.string() + ": " + Why(errno);
    return false;
  }
  // Were the removal lost, the next run would take the good dump for a leftover.
  if (const int synced = SyncFolder(folder); synced != 0) {
    if (error) *error = folder.string() + ": " + Why(synced);
    return false;
  }
  return true;
}

void RemoveMarker(const fs::path& folder, const std::string& stamp) {
  if (::unlink(MarkerOf(folder, stamp).c_str()) == 0) SyncFolder(folder);
}

AbandonedDumps RemoveAbandoned(const fs::path& folder) {
  AbandonedDumps result;
  const std::string host = HostName();
  const std::string boot = pv::process::BootId();
  for (const std::string& stem : UnfinishedStems(folder)) {
    const fs::path marker = MarkerOf(folder, stem);
    const std::optional<Marker> m = ReadMarker(marker);
    if (!m || !Abandoned(*m, host, boot)) continue;
    bool gone = true;
    for (const char* ext : {".DMP", ".dmp"}) {
      const fs::path dump = folder / (stem + ext);
      std::error_code ec;
      if (!fs::exists(fs::symlink_status(dump, ec))) continue;
      if (fs::remove(dump, ec) && !ec) {
        result.removed.push_back(dump);
      } else {
        gone = false;
        result.failed.push_back(dump.string() + ": " + (ec ? ec.message() : Why(ENOENT)));
      }
    }
    // Kept while its dump stays, so that the dump never counts.
    if (gone) ::unlink(marker.c_str());
  }
  if (!result.removed.empty()) SyncFolder(folder);
  return result;
}

}  // namespace safestow
