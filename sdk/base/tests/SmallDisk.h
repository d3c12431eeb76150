// A tmpfs of a few pages mounted on a folder of its own, to run a disk out
// of room on purpose. Mounting needs root; a test that needs the small disk
// skips when it cannot mount, others use the folder as a plain one.
#pragma once

#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vela::test {

class SmallDisk {
 public:
  static constexpr size_t kPage = 4096;

  // `files`, when not 0, is how many files and folders the disk holds, its
  // own top folder counted.
  explicit SmallDisk(size_t bytes, size_t files = 0) {
    std::string pattern = (std::filesystem::temp_directory_path() / "vela_disk_XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return;
    folder_ = pattern;
    std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
    if (files) options += ",nr_inodes=" + std::to_string(files);
    mounted_ = ::mount("tmpfs", folder_.c_str(), "tmpfs", 0, options.c_str()) == 0;
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool Mounted() const { return mounted_; }
  std::string Path(const std::string& name) const { return folder_ + "/" + name; }

  size_t Free() const {
    struct statvfs info;
    if (::statvfs(folder_.c_str(), &info) != 0) return 0;
    return size_t(info.f_bavail) * size_t(info.f_frsize);
  }

  // Grows a filler file until exactly `bytes` (whole pages) are left.
  void LeaveFree(size_t bytes) {
    const size_t now = Free();
    if (now <= bytes) return;
    std::ofstream filler(Path(kFiller), std::ios::binary | std::ios::app);
    const std::vector<char> page(kPage, 'f');
    for (size_t left = now - bytes; left > 0; left -= std::min(left, kPage))
      filler.write(page.data(), std::streamsize(std::min(left, kPage)));
  }

  // What the folder holds besides the filler, sorted.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_))
      if (entry.path().filename() != kFiller) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  static constexpr const char* kFiller = "filler";
  std::string folder_;
  bool mounted_ = false;
};

inline std::vector<uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace vela::test
