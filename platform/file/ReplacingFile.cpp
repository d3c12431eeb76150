#include "ReplacingFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace pv::file {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kBufferSize = 64 * 1024;
constexpr int kMostLinks = 40;  // as the kernel follows at most
// A temporary's name adds about 30 bytes to the file's; long names are cut so that it stays
// within the 255 bytes a name may have.
constexpr std::size_t kMostNameBytes = 200;

std::string ErrorText(int error) { return std::strerror(error); }

fs::path FolderOf(const fs::path& file) {
  const fs::path folder = file.parent_path();
  return folder.empty() ? fs::path(".") : folder;
}

// ".~plan.dxf." for plan.dxf: what every temporary of that target starts with.
std::string TemporaryStem(const fs::path& target) {
  std::string name = target.filename().string();
  if (name.size() > kMostNameBytes) name.resize(kMostNameBytes);
  return ".~" + name + ".";
}

bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

bool IsTemporaryOf(const std::string& stem, std::string_view name) {
  constexpr std::string_view kSuffix = ".tmp";
  if (name.size() <= stem.size() + kSuffix.size()) return false;
  if (name.substr(0, stem.size()) != stem || name.substr(name.size() - kSuffix.size()) != kSuffix) return false;
  std::string_view middle = name.substr(stem.size(), name.size() - stem.size() - kSuffix.size());
  const std::size_t dash = middle.find('-');
  return dash != std::string_view::npos && AllDigits(middle.substr(0, dash)) && AllDigits(middle.substr(dash + 1));
}

// The file a chain of links ends at (the path itself when it is no link). A link to a file
// that is not there yet gives that file's path: the save makes it where the link points.
bool FollowLinks(fs::path path, fs::path& result, int& error) {
  for (int hops = 0; hops <= kMostLinks; ++hops) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      result = path;
      return true;
    }
    std::vector<char> text(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    const ssize_t n = ::readlink(path.c_str(), text.data(), text.size());
    if (n < 0 || static_cast<std::size_t>(n) >= text.size()) {
      error = n < 0 ? errno : ENAMETOOLONG;
      return false;
    }
    const fs::path next(std::string(text.data(), static_cast<std::size_t>(n)));
    path = next.is_absolute() ? next : FolderOf(path) / next;
  }
  error = ELOOP;
  return false;
}

// What the user expects of a file or folder marked read-only: it is not written, even by
// root, who the system would let write anything.
bool MayWrite(const fs::path& path, const struct stat& st, int access) {
  if ((st.st_mode & 0222) == 0) return false;
  return ::faccessat(AT_FDCWD, path.c_str(), access, AT_EACCESS) == 0;
}

bool SameFile(int fd, const fs::path& path) {
  struct stat opened {};
  struct stat named {};
  if (::fstat(fd, &opened) != 0 || ::lstat(path.c_str(), &named) != 0) return false;
  return opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// Temporaries of earlier saves of the target that nobody holds locked: their writer died
// before it could rename or remove them. A live writer holds its lock from the moment its
// temporary is made, so its file is never taken for one of these.
void ClearStaleTemporaries(const fs::path& folder, const std::string& stem) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir)) {
    if (!IsTemporaryOf(stem, entry->d_name)) continue;
    const fs::path path = folder / entry->d_name;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) continue;
    struct stat st {};
    // Once locked it is ours; it is removed only while its name still names it (a writer
    // that has just renamed it over the target lets go of the lock after the rename).
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && SameFile(fd, path)) {
      ::unlink(path.c_str());
    }
    ::close(fd);
  }
  ::closedir(dir);
}

// The rename reaches the disk only with the folder's own entry synced.
void SyncFolder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

ReplacingFile::ReplacingFile(const fs::path& target) {
  if (!Open(target)) Discard();
}

ReplacingFile::~ReplacingFile() { Discard(); }

bool ReplacingFile::Open(const fs::path& target) {
  if (target.empty() || !target.has_filename()) return Fail(ENOENT);
  int error = 0;
  if (!FollowLinks(target, target_, error)) return Fail(error);

  struct stat st {};
  const bool exists = ::stat(target_.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) return Fail(errno);
  if (exists && S_ISDIR(st.st_mode)) return Fail(EISDIR);
  if (exists && !MayWrite(target_, st, W_OK)) return Fail(EACCES);

  // Replacing needs a new file beside the old one. Writing the old one in place could leave
  // it half written, so a folder that takes no new file refuses the save.
  const fs::path folder = FolderOf(target_);
  struct stat folderStat {};
  if (::stat(folder.c_str(), &folderStat) == 0 && !MayWrite(folder, folderStat, W_OK | X_OK)) {
    return Fail("no new file can be made in " + folder.string() + ": " + ErrorText(EACCES));
  }

  ClearStaleTemporaries(folder, TemporaryStem(target_));
  if (!MakeTemporary()) return false;
  if (exists) {
    // The owner first: changing it clears the set-user and set-group bits the mode restores.
    // Only root may give a file away; a user may still give it one of his groups.
    if ((st.st_uid != ::geteuid() || st.st_gid != ::getegid()) && ::fchown(fd_, st.st_uid, st.st_gid) != 0) {
      (void)::fchown(fd_, static_cast<uid_t>(-1), st.st_gid);
    }
    ::fchmod(fd_, st.st_mode & 07777);
  }
  buffer_.reserve(kBufferSize);
  return true;
}

// A name no other save uses: this process's id and a number it has not used yet; O_EXCL makes
// sure. The lock goes on before anyone can take the file for a crash's leftover, and a file
// that a clearing save removed in that moment is given up for the next name.
bool ReplacingFile::MakeTemporary() {
  static std::atomic<unsigned> counter{0};
  const fs::path folder = FolderOf(target_);
  const std::string stem = TemporaryStem(target_);
  int lastError = EEXIST;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path path = folder / (stem + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp");
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      lastError = errno;
      if (lastError == EEXIST) continue;
      return Fail(lastError);
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && SameFile(fd, path)) {
      fd_ = fd;
      temporary_ = path;
      return true;
    }
    ::close(fd);
  }
  return Fail(lastError);
}

void ReplacingFile::Discard() {
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  buffer_.clear();
}

bool ReplacingFile::Fail(int error) { return Fail(ErrorText(error)); }

bool ReplacingFile::Fail(std::string text) {
  if (error_.empty()) error_ = std::move(text);
  return false;
}

bool ReplacingFile::WriteOut(const char* data, std::size_t count) {
  while (count > 0) {
    const ssize_t n = ::write(fd_, data, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Fail(errno);
    }
    if (n == 0) return Fail(EIO);
    data += n;
    count -= static_cast<std::size_t>(n);
  }
  return true;
}

bool ReplacingFile::FlushBuffer() {
  const bool ok = WriteOut(buffer_.data(), buffer_.size());
  buffer_.clear();
  return ok;
}

bool ReplacingFile::Write(const void* data, std::size_t count) {
  if (!error_.empty()) return false;
  if (fd_ < 0) return Fail(EBADF);
  const char* bytes = static_cast<const char*>(data);
  if (buffer_.size() + count > kBufferSize && !FlushBuffer()) return false;
  if (count >= kBufferSize) return WriteOut(bytes, count);
  buffer_.insert(buffer_.end(), bytes, bytes + count);
  return true;
}

bool ReplacingFile::Commit() {
  const auto failed = [this] {
    Discard();
    return false;
  };
  if (!error_.empty()) return failed();
  if (fd_ < 0) return Fail(EBADF);
  if (!FlushBuffer()) return failed();
  if (::fsync(fd_) != 0) return Fail(errno), failed();
  if (std::rename(temporary_.c_str(), target_.c_str()) != 0) return Fail(errno), failed();
  temporary_.clear();
  // The lock is held until the name is gone, so no clearing save takes the file meanwhile.
  // A close that fails now changes nothing: the data was synced above.
  ::close(fd_);
  fd_ = -1;
  SyncFolder(FolderOf(target_));
  return true;
}

bool ReplaceFileContent(const fs::path& target, std::string_view content, std::string* error) {
  ReplacingFile file(target);
  if (file.Write(content) && file.Commit()) return true;
  if (error) *error = file.Error();
  return false;
}

}  // namespace pv::file
