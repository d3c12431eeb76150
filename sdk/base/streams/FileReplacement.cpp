// A save goes to ".<name>.vela-save" beside the file it replaces: one fixed name per
// target, so the leftover of a save cut short by a crash is found without looking
// through the folder. Saves of the same name meanwhile take numbered files in the folder
// ".<name>.vela-more", whose name is no longer than the first temporary's: a name whose
// first temporary fits is never written in place because another save runs, any number
// of saves can run at once, and the leftovers of all of them are in one small folder
// that the next save empties and removes. The last rename wins. A save in progress
// holds an exclusive flock on its temporary; a temporary whose lock can be taken belongs
// to nobody and is stale.
#include "streams/FileReplacement.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <ctime>
#include <string_view>
#include <utility>
#include <vector>

namespace vela::base {
namespace {

constexpr int kMostLinks = 40;  // the kernel's own limit on links followed
constexpr int kMostRaces = 16;  // times one temporary may be lost to other saves in a row
// Saves of earlier versions took ".<name>.vela-save1" to "...15" beside the first
// temporary while another save ran; a crash may have left any of them.
constexpr int kEarlierNumbered = 15;

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The folder of the numbered temporaries of the name's saves that run beside the first.
std::string CrowdName(const std::string& name) { return "." + name + ".vela-more"; }

std::string NameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Whether the link `path` lives in /proc, where a link opens the file it
// stands for, which its text may not name (a deleted file, a memory file).
bool IsProcLink(int at, const std::string& path) {
  const int fd = ::openat(at, path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct statfs system;
  const bool proc = ::fstatfs(fd, &system) == 0 && system.f_type == PROC_SUPER_MAGIC;
  ::close(fd);
  return proc;
}

struct LinkEnd {
  std::string path;
  bool throughProc = false;  // a link of the chain lives in /proc
};

// The file a chain of symbolic links ends at; the link may dangle, in which
// case saving creates the file it names, as writing through it would.
LinkEnd FollowLinks(int at, std::string path) {
  LinkEnd end;
  for (int hop = 0; hop < kMostLinks; ++hop) {
    struct stat info;
    if (::fstatat(at, path.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(info.st_mode)) break;
    std::vector<char> link(PATH_MAX + 1);
    const ssize_t length = ::readlinkat(at, path.c_str(), link.data(), link.size() - 1);
    if (length <= 0) break;
    end.throughProc = end.throughProc || IsProcLink(at, path);
    std::string next(link.data(), static_cast<size_t>(length));
    path = next.front() == '/' ? next : FolderOf(path) + "/" + next;
  }
  end.path = path;
  return end;
}

bool SameFile(const struct stat& opened, int at, const std::string& path) {
  struct stat named;
  return ::fstatat(at, path.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && opened.st_dev == named.st_dev &&
         opened.st_ino == named.st_ino;
}

bool SameFile(int fd, int folder, const std::string& name) {
  struct stat opened;
  return ::fstat(fd, &opened) == 0 && SameFile(opened, folder, name);
}

enum class Leftover { Cleared, Gone, Held };

// Removes the temporary `name` unless a save holds it. Only the holder of a
// temporary's lock removes its name, so the name still is the file locked here.
Leftover ClearIfStale(int folder, const std::string& name) {
  int fd = ::openat(folder, name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0 && errno == EACCES) fd = ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? Leftover::Gone : Leftover::Held;
  Leftover result = Leftover::Held;
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
    result = Leftover::Gone;
    if (SameFile(fd, folder, name))
      result = ::unlinkat(folder, name.c_str(), 0) == 0 ? Leftover::Cleared : Leftover::Held;
  }
  ::close(fd);
  return result;
}

// Whether nobody could change the crowd folder who could not already change the
// folder of the file. Its owner can rename what it holds, so one another user
// made first (in a sticky folder open to all, as /tmp is) could swap a new
// version for a file of theirs just before it replaces the target.
bool CrowdIsSafe(const struct stat& crowd, const struct stat& folder) {
  if (!S_ISDIR(crowd.st_mode)) return false;
  if (crowd.st_uid == ::geteuid()) return true;
  // In a folder that is not sticky, whoever could make the crowd folder may
  // rename the file itself; in a sticky one only its owner and root may.
  const bool sticky = folder.st_mode & S_ISVTX;
  if (sticky && crowd.st_uid != 0 && crowd.st_uid != folder.st_uid) return false;
  const bool groupWider = (crowd.st_mode & S_IWGRP) && (!(folder.st_mode & S_IWGRP) || crowd.st_gid != folder.st_gid);
  const bool othersWider = (crowd.st_mode & S_IWOTH) && !(folder.st_mode & S_IWOTH);
  const bool openWithoutSticky = sticky && (crowd.st_mode & (S_IWGRP | S_IWOTH)) && !(crowd.st_mode & S_ISVTX);
  return !groupWider && !othersWider && !openWithoutSticky;
}

bool CrowdIsSafe(int crowd, int folder) {
  struct stat crowdInfo, folderInfo;
  return ::fstat(crowd, &crowdInfo) == 0 && ::fstat(folder, &folderInfo) == 0 && CrowdIsSafe(crowdInfo, folderInfo);
}

// Opens the crowd folder, never a link in its place. One the caller may not
// list (made by an earlier version with the folder's own mode, or by another
// user's save that has not yet opened it to the folder's users) is opened only
// to reach what it holds by name.
int OpenCrowd(int folder, const std::string& crowdName) {
  const int fd = ::openat(folder, crowdName.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0 || errno != EACCES) return fd;
  return ::openat(folder, crowdName.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Removes every temporary in the crowd folder that no save holds. A crowd
// folder the caller may not list keeps what it holds.
void ClearStaleTemporaries(int crowd) {
  const int listing = ::openat(crowd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return;
  DIR* entries = ::fdopendir(listing);
  if (!entries) {
    ::close(listing);
    return;
  }
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(entries)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  for (const std::string& name : names) (void)ClearIfStale(crowd, name);
  ::closedir(entries);
}

// Empties the crowd folder of the name of every temporary no save holds, and
// removes it once no save uses it; one the caller may not list goes when empty.
void ClearCrowd(int folder, const std::string& crowdName) {
  const FolderHandle crowd(OpenCrowd(folder, crowdName));
  if (crowd.Fd() < 0 || !CrowdIsSafe(crowd.Fd(), folder)) return;
  ClearStaleTemporaries(crowd.Fd());
  (void)::unlinkat(folder, crowdName.c_str(), AT_REMOVEDIR);
}

// The leftovers of saves of earlier versions, which no save of this one makes again.
void ClearEarlierNumbered(int folder, const std::string& temporary) {
  for (int slot = 1; slot <= kEarlierNumbered; ++slot) (void)ClearIfStale(folder, temporary + std::to_string(slot));
}

enum class Claim { Taken, Busy, Failed };

// Creates the temporary `name` with `mode` (less the umask) and locks it,
// clearing a stale one first. On Failed, errno tells why nothing could be made.
Claim ClaimTemporary(int folder, const std::string& name, mode_t mode, int& fd) {
  for (int attempt = 0; attempt < kMostRaces; ++attempt) {
    fd = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) {
      if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return Claim::Busy;
      }
      // Another save may have taken ours for stale between creation and lock.
      if (SameFile(fd, folder, name)) return Claim::Taken;
      ::close(fd);
      continue;
    }
    if (errno != EEXIST) return Claim::Failed;
    if (ClearIfStale(folder, name) == Leftover::Held) return Claim::Busy;
  }
  return Claim::Busy;
}

// The crowd folder's mode: the folder's own, so that it admits whoever that
// folder admits, and listed by whoever may write in it, so that the next save
// of any of them can clear what a crash left there.
mode_t CrowdMode(const struct stat& folder) {
  mode_t mode = folder.st_mode & 07777;
  if (mode & S_IWUSR) mode |= S_IRUSR;
  if (mode & S_IWGRP) mode |= S_IRGRP;
  if (mode & S_IWOTH) mode |= S_IROTH;
  return mode;
}

// Whether the crowd folder opened just after this save made it is that folder:
// the caller's, with nothing but what making it gave (the owner's bits, and
// the setgid bit a folder passes down), no folder inside, and, where the file
// system records it, made no earlier than `since`. Whoever may rename entries
// of the file's folder may have put another entry in its place.
bool IsJustMade(int fd, const struct stat& crowd, const struct stat& folder, const struct timespec& since) {
  if (!S_ISDIR(crowd.st_mode) || crowd.st_dev != folder.st_dev || crowd.st_uid != ::geteuid() ||
      (crowd.st_mode & 07777 & ~(S_IRWXU | S_ISGID)) != 0 || crowd.st_nlink > 2)
    return false;
  struct statx made;
  if (::statx(fd, "", AT_EMPTY_PATH, STATX_BTIME, &made) != 0 || !(made.stx_mask & STATX_BTIME)) return true;
  return made.stx_btime.tv_sec > since.tv_sec ||
         (made.stx_btime.tv_sec == since.tv_sec && made.stx_btime.tv_nsec >= since.tv_nsec);
}

// Claims a numbered temporary in the crowd folder of the name, making that
// folder as the folder of the file is (owner where the caller may set it, and
// mode), so that it admits whoever that folder admits. Owner and mode are set
// through the folder's own descriptor: its name may stand for something else
// by then. A finishing save may remove the crowd folder at any moment; a claim
// that lost it to one starts again.
Claim ClaimInCrowd(int folder, const std::string& crowdName, const struct stat& folderInfo, mode_t mode,
                   FolderHandle& crowd, std::string& temporary, int& fd) {
  bool madeOne = false;
  for (int attempt = 0; attempt < kMostRaces; ++attempt) {
    // A file made after this reading is stamped no earlier than it.
    struct timespec since;
    ::clock_gettime(CLOCK_REALTIME_COARSE, &since);
    const bool made = ::mkdirat(folder, crowdName.c_str(), 0700) == 0;
    if (!made && errno != EEXIST) return Claim::Failed;
    madeOne = madeOne || made;
    crowd = FolderHandle(OpenCrowd(folder, crowdName));
    if (crowd.Fd() < 0) {
      if (errno == ENOENT || errno == EACCES) continue;
      return Claim::Failed;
    }
    struct stat crowdInfo;
    if (::fstat(crowd.Fd(), &crowdInfo) != 0) return Claim::Failed;
    if (made && IsJustMade(crowd.Fd(), crowdInfo, folderInfo, since)) {
      (void)::fchown(crowd.Fd(), folderInfo.st_uid, folderInfo.st_gid);
      (void)::fchmod(crowd.Fd(), CrowdMode(folderInfo));
      if (::fstat(crowd.Fd(), &crowdInfo) != 0) return Claim::Failed;
    }
    if (!CrowdIsSafe(crowdInfo, folderInfo)) {
      // Not a folder to write in, and writing in place would truncate the
      // file under the save that runs.
      errno = EEXIST;
      return Claim::Failed;
    }
    for (int number = 1;; ++number) {
      temporary = std::to_string(number);
      const Claim claim = ClaimTemporary(crowd.Fd(), temporary, mode, fd);
      if (claim == Claim::Taken) return claim;
      if (claim == Claim::Failed) {
        // The crowd folder went, or another save has made it but not yet
        // opened it to the folder's users.
        if (errno == ENOENT || errno == EACCES) break;
        // A crowd folder left empty because this save cannot use it (the
        // disk is full) would stay until the next save; one in use is not empty.
        const int reason = errno;
        crowd = FolderHandle();
        (void)::unlinkat(folder, crowdName.c_str(), AT_REMOVEDIR);
        errno = reason;
        return claim;
      }
    }
  }
  // A refused save leaves no folder it made; one another save uses is not empty.
  crowd = FolderHandle();
  if (madeOne) (void)::unlinkat(folder, crowdName.c_str(), AT_REMOVEDIR);
  errno = EAGAIN;
  return Claim::Failed;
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

// The folder is kept open for the renames and syncs at the end. One the caller
// may enter and write but not list is still a folder to save into.
FolderHandle OpenFolder(int at, const std::string& path) {
  int fd = ::openat(at, path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 && errno == EACCES) fd = ::openat(at, path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  return FolderHandle(fd);
}

std::FILE* OpenInPlace(int at, const char* path) {
  const int fd = ::openat(at, path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  std::FILE* file = ::fdopen(fd, "wb");
  if (!file) ::close(fd);
  return file;
}

FileReplacement InPlace(int at, const char* path) {
  FileReplacement replacement;
  replacement.file = OpenInPlace(at, path);
  replacement.target = path;
  return replacement;
}

int TemporaryFolder(const FileReplacement& replacement) {
  return replacement.crowd.Fd() >= 0 ? replacement.crowd.Fd() : replacement.folder.Fd();
}

// The crowd folder goes with the last save that used it.
void LeaveCrowd(FileReplacement& replacement) {
  if (replacement.crowd.Fd() < 0) return;
  replacement.crowd = FolderHandle();
  (void)::unlinkat(replacement.folder.Fd(), CrowdName(replacement.target).c_str(), AT_REMOVEDIR);
}

}  // namespace

FolderHandle& FolderHandle::operator=(FolderHandle&& other) noexcept {
  if (this != &other) {
    if (fd >= 0) ::close(fd);
    fd = std::exchange(other.fd, -1);
  }
  return *this;
}

FolderHandle::~FolderHandle() {
  if (fd >= 0) ::close(fd);
}

FileReplacement OpenReplacement(const char* path) {
  if (!path || !*path) return {};
  // A relative name is looked up from the working folder as it is now, however
  // it changes while the stream is made.
  const FolderHandle working(path[0] == '/' ? -1 : ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  const int at = path[0] == '/' ? AT_FDCWD : working.Fd();
  struct stat earlier;
  const bool exists = ::fstatat(at, path, &earlier, 0) == 0;
  // Devices, pipes and terminals are written as they are; a path that cannot
  // be looked at fails in place with the error it always gave.
  if (exists ? !S_ISREG(earlier.st_mode) : errno != ENOENT) return InPlace(at, path);
  const LinkEnd end = FollowLinks(at, path);
  const std::string& target = end.path;
  if (target.back() == '/') return InPlace(at, path);
  // A file open only through /proc (deleted, or made in memory) has no name
  // to put a new version beside: it can only be written through the link.
  if (exists && end.throughProc && !SameFile(earlier, at, target)) return InPlace(at, path);
  if (exists) {
    // A file the caller may not write is refused now, not at the rename.
    const int probe = ::openat(at, target.c_str(), O_WRONLY | O_CLOEXEC);
    if (probe < 0) return {};
    ::close(probe);
  }

  FolderHandle folder = OpenFolder(at, FolderOf(target));
  struct stat folderInfo;
  if (folder.Fd() < 0 || ::fstat(folder.Fd(), &folderInfo) != 0) return InPlace(at, path);
  const std::string name = NameOf(target);
  const std::string crowdName = CrowdName(name);
  ClearCrowd(folder.Fd(), crowdName);
  std::string temporary = "." + name + ".vela-save";
  ClearEarlierNumbered(folder.Fd(), temporary);
  // Until it has the earlier file's mode, nobody the earlier file kept out may
  // read the new version.
  const mode_t mode = exists ? earlier.st_mode & 0666 : 0666;
  FolderHandle crowd;
  int fd = -1;
  Claim claim = ClaimTemporary(folder.Fd(), temporary, mode, fd);
  if (claim == Claim::Busy) {
    claim = ClaimInCrowd(folder.Fd(), crowdName, folderInfo, mode, crowd, temporary, fd);
    // Writing in place would truncate the file under the save that runs,
    // unless the caller may not write the folder at all (then it always would).
    if (claim == Claim::Failed && errno != EACCES && errno != EPERM) return {};
  }
  if (claim != Claim::Taken) {
    // No room for even an empty file: writing in place would only destroy the
    // earlier one. Any other reason (a folder the caller may not write, a name
    // too long for a temporary) leaves the file to be written as it always was.
    if (errno == ENOSPC || errno == EDQUOT) return {};
    return InPlace(at, path);
  }
  // The temporary is removed while its lock is still held, so that no other
  // save can have taken the name for its own meanwhile.
  FileReplacement replacement{nullptr, std::move(folder), std::move(crowd), temporary, name};
  if (exists && !CopyOwnerAndMode(fd, earlier)) {
    DropTemporary(replacement);
    ::close(fd);
    return InPlace(at, path);
  }
  replacement.file = ::fdopen(fd, "wb");
  if (!replacement.file) {
    DropTemporary(replacement);
    ::close(fd);
    return {};
  }
  return replacement;
}

bool PutInPlace(FileReplacement& replacement) {
  const int folder = replacement.folder.Fd();
  if (::renameat(TemporaryFolder(replacement), replacement.temporary.c_str(), folder,
                 replacement.target.c_str()) != 0)
    return false;
  replacement.temporary.clear();
  LeaveCrowd(replacement);
  // The rename itself is made durable by syncing the folder; a folder that
  // cannot be synced still holds the complete file under its name.
  (void)::fsync(folder);
  return true;
}

void DropTemporary(FileReplacement& replacement) {
  if (replacement.temporary.empty()) return;
  ::unlinkat(TemporaryFolder(replacement), replacement.temporary.c_str(), 0);
  replacement.temporary.clear();
  LeaveCrowd(replacement);
}

bool SyncToDisk(std::FILE* file) {
  if (::fsync(::fileno(file)) == 0) return true;
  return errno == EINVAL || errno == EROFS || errno == ENOTSUP;
}

}  // namespace vela::base
