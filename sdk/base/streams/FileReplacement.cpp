// A save goes to ".<name>.vela-save" beside the file it replaces: one fixed name per
// target, so the leftover of a save cut short by a crash is the first thing the next
// save of that name clears. A save in progress holds an exclusive flock on its
// temporary; a temporary whose lock can be taken belongs to nobody and is stale. Two
// saves of one name at once take numbered names, and the last rename wins.
#include "streams/FileReplacement.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

namespace vela::base {
namespace {

constexpr int kMostLinks = 40;        // the kernel's own limit on links followed
constexpr int kMostConcurrent = 16;   // saves of one name at the same time

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a chain of symbolic links ends at; the link may dangle, in which
// case saving creates the file it names, as writing through it would.
std::string FollowLinks(std::string path) {
  for (int hop = 0; hop < kMostLinks; ++hop) {
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    std::vector<char> link(PATH_MAX + 1);
    const ssize_t length = ::readlink(path.c_str(), link.data(), link.size() - 1);
    if (length < 0) return path;
    std::string next(link.data(), static_cast<size_t>(length));
    path = next.front() == '/' ? next : FolderOf(path) + "/" + next;
  }
  return path;
}

bool SameFile(int fd, const std::string& path) {
  struct stat opened, named;
  return ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 &&
         opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

enum class Claim { Taken, Busy, Failed };

// Creates the temporary `name` with `mode` (less the umask) and locks it,
// clearing a stale one first. On Failed, errno tells why nothing could be made.
Claim ClaimTemporary(const std::string& name, mode_t mode, int& fd) {
  for (int attempt = 0; attempt < kMostConcurrent; ++attempt) {
    fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) {
      if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return Claim::Busy;
      }
      // Another save may have taken ours for stale between creation and lock.
      if (SameFile(fd, name)) return Claim::Taken;
      ::close(fd);
      continue;
    }
    if (errno != EEXIST) return Claim::Failed;
    const int stale = ::open(name.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (stale < 0) {
      if (errno == ENOENT) continue;
      return Claim::Failed;
    }
    if (::flock(stale, LOCK_EX | LOCK_NB) != 0) {
      ::close(stale);
      return Claim::Busy;
    }
    if (SameFile(stale, name)) ::unlink(name.c_str());
    ::close(stale);
  }
  return Claim::Busy;
}

// The new version takes the earlier file's owner and mode. False when the
// caller may not give it that owner: the file is then better written in place
// than handed to the caller.
bool CopyOwnerAndMode(int fd, const struct stat& earlier) {
  if ((earlier.st_uid != ::geteuid() || earlier.st_gid != ::getegid()) &&
      ::fchown(fd, earlier.st_uid, earlier.st_gid) != 0)
    return false;
  return ::fchmod(fd, earlier.st_mode & 07777) == 0;
}

std::FILE* OpenInPlace(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return nullptr;
  struct stat info;
  if (::fstat(::fileno(file), &info) != 0 || S_ISDIR(info.st_mode)) {
    std::fclose(file);
    return nullptr;
  }
  return file;
}

FileReplacement InPlace(const std::string& path) {
  FileReplacement replacement;
  replacement.file = OpenInPlace(path);
  replacement.target = path;
  return replacement;
}

}  // namespace

FileReplacement OpenReplacement(const char* path) {
  if (!path || !*path) return {};
  struct stat earlier;
  const bool exists = ::stat(path, &earlier) == 0;
  // Devices, pipes and terminals are written as they are; a path that cannot
  // be looked at fails in place with the error it always gave.
  if (exists ? !S_ISREG(earlier.st_mode) : errno != ENOENT) return InPlace(path);
  const std::string target = FollowLinks(path);
  if (target.back() == '/') return InPlace(path);
  if (exists) {
    // A file the caller may not write is refused now, not at the rename.
    const int probe = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
    if (probe < 0) return {};
    ::close(probe);
  }

  const std::string stem = FolderOf(target) + "/." + NameOf(target) + ".vela-save";
  for (int slot = 0; slot < kMostConcurrent; ++slot) {
    const std::string name = slot == 0 ? stem : stem + std::to_string(slot);
    int fd = -1;
    // Until it has the earlier file's mode, nobody the earlier file kept out may
    // read the new version.
    const mode_t mode = exists ? earlier.st_mode & 0666 : 0666;
    const Claim claim = ClaimTemporary(name, mode, fd);
    if (claim == Claim::Busy) continue;
    if (claim == Claim::Failed) {
      // No room for even an empty file: writing in place would only destroy the
      // earlier one. Any other reason (a folder the caller may not write, a name
      // too long for a temporary) leaves the file to be written as it always was.
      if (errno == ENOSPC || errno == EDQUOT) return {};
      return InPlace(path);
    }
    if (exists && !CopyOwnerAndMode(fd, earlier)) {
      ::unlink(name.c_str());
      ::close(fd);
      return InPlace(path);
    }
    std::FILE* file = ::fdopen(fd, "wb");
    if (!file) {
      ::unlink(name.c_str());
      ::close(fd);
      return {};
    }
    return FileReplacement{file, name, target};
  }
  return {};
}

bool PutInPlace(const FileReplacement& replacement) {
  if (std::rename(replacement.temporary.c_str(), replacement.target.c_str()) != 0) return false;
  // The rename itself is made durable by syncing the folder; a folder that
  // cannot be synced still holds the complete file under its name.
  const int folder = ::open(FolderOf(replacement.target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    (void)::fsync(folder);
    ::close(folder);
  }
  return true;
}

bool SyncToDisk(std::FILE* file) {
  if (::fsync(::fileno(file)) == 0) return true;
  return errno == EINVAL || errno == EROFS || errno == ENOTSUP;
}

}  // namespace vela::base
