/*
 * Works out where config.ini and the data folder belong, then creates and checks that folder.
 * ReadDataEnvironment takes a snapshot of the process, LocateData turns it into paths without
 * changing the disk, and PrepareDataFolder takes the resulting data_dir and own_root. Failures
 * travel as a status with an errno, which DataFolderMessage turns into text.
 * EnsureHomeFolderExists may rewrite HOME, so a snapshot taken earlier keeps the old home.
 */
#include "platform/data_folder.h"

#include <errno.h>
#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/module_path.h"

namespace platform {

namespace {

// A relative value counts as absent, since what it names would change with the working directory.
std::string AbsoluteOrEmpty(const char* value) {
  return value && value[0] == '/' ? std::string(value) : std::string();
}

std::string HomeFolder() {
  std::string home = AbsoluteOrEmpty(g_getenv("HOME"));
  if (!home.empty()) return home;
  // The entry's strings live in this buffer, so pw_dir is copied out before returning. A zero
  // result with `found` still null means the user has no entry.
  std::vector<char> buf(16384);
  struct passwd entry {};
  struct passwd* found = nullptr;
  if (getpwuid_r(geteuid(), &entry, buf.data(), buf.size(), &found) == 0 && found) {
    return AbsoluteOrEmpty(found->pw_dir);
  }
  return {};
}

// A folder of ours, or a symbolic link of ours (which preparing it will refuse), in its own place.
bool IsOwnFolderOrLink(const std::string& path) {
  // lstat describes the link itself, so the owner compared here is the link's and not its
  // target's.
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 && (S_ISDIR(st.st_mode) || S_ISLNK(st.st_mode)) && st.st_uid == geteuid();
}

// Stops at one character, so "/" stays the root instead of becoming empty.
std::string WithoutSlash(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

DataFolderResult Failed(DataFolderStatus status, int error = 0) {
  DataFolderResult result;
  result.status = status;
  result.error = error;
  return result;
}

// Makes `path` (0700) unless it exists; a symbolic link is refused, anything but a folder fails.
DataFolderResult MakeOwnFolder(const std::string& path) {
  // EEXIST is no failure yet: the lstat below decides whether what is already there is acceptable.
  // Ownership is left to PrepareDataFolder, which checks it on the last folder.
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return Failed(DataFolderStatus::kCannotCreate, errno);
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return Failed(DataFolderStatus::kCannotCreate, errno);
  if (S_ISLNK(st.st_mode)) return Failed(DataFolderStatus::kSymlink);
  if (!S_ISDIR(st.st_mode)) return Failed(DataFolderStatus::kCannotCreate, ENOTDIR);
  return {};
}

// stat follows links, so a config.ini that links to a regular file counts.
bool IsFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Empty stays empty, so "no place" never turns into "/".
std::string WithSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder.push_back('/');
  return folder;
}

// $XDG_..._HOME when set to an absolute path, else the home folder's default; "" without a home folder.
std::string XdgBase(const std::string& value, const std::string& home, const char* fallback) {
  if (!value.empty()) return value;
  if (home.empty()) return {};
  return JoinPath(home, fallback);
}

}  // namespace

DataEnvironment ReadDataEnvironment() {
  DataEnvironment env;
  env.program_folder = GetProgramFolder();
  env.home = HomeFolder();
  env.xdg_data_home = AbsoluteOrEmpty(g_getenv("XDG_DATA_HOME"));
  env.xdg_config_home = AbsoluteOrEmpty(g_getenv("XDG_CONFIG_HOME"));
  // Making an entry in a folder takes both write and search permission on it.
  env.program_folder_writable = access(env.program_folder.c_str(), W_OK | X_OK) == 0;
  return env;
}

// The config file and the data folder are chosen independently, so one can come from the program
// folder and the other from the XDG place.
DataLocations LocateData(const DataEnvironment& env) {
  DataLocations out;
  const std::string program_config = JoinPath(env.program_folder, "config.ini");
  out.config_file = program_config;
  if (!IsFile(program_config)) {
    std::string base = XdgBase(env.xdg_config_home, env.home, ".config");
    if (!base.empty()) {
      std::string user_config = JoinPath(JoinPath(base, kXdgFolderName), "config.ini");
      // When neither file exists, the program folder's path stays as the answer.
      if (IsFile(user_config)) out.config_file = user_config;
    }
  }

  const std::string program_data = JoinPath(env.program_folder, kDataFolderName);
  // A link of ours is chosen too, so that PrepareDataFolder reports it instead of the data
  // silently moving elsewhere.
  if (env.program_folder_writable || IsOwnFolderOrLink(program_data)) {
    out.data_dir = WithSlash(program_data);
    out.own_root = program_data;
  } else {
    std::string base = XdgBase(env.xdg_data_home, env.home, ".local/share");
    if (!base.empty()) {
      // With home "/home/u" and no XDG_DATA_HOME, own_root is "/home/u/.local/share/quellvarn" and
      // data_dir is that plus "/cef_temp/".
      out.own_root = JoinPath(base, kXdgFolderName);
      out.data_dir = WithSlash(JoinPath(out.own_root, kDataFolderName));
    }
  }
  return out;
}

std::string FindConfigFile() { return LocateData(ReadDataEnvironment()).config_file; }

DataFolderResult PrepareDataFolder(const std::string& data_dir, const std::string& own_root) {
  // LocateData leaves data_dir empty when it finds no base folder.
  if (data_dir.empty()) return Failed(DataFolderStatus::kNoHome);
  const std::string path = WithoutSlash(data_dir);
  std::string root = WithoutSlash(own_root);
  // Comparing with the slash included keeps "/a/quell" from passing as a parent of
  // "/a/quellvarn/cef_temp". A root that is empty or does not lead to the path is replaced by the
  // path itself.
  if (root.empty() || path.compare(0, root.size() + 1, root + "/") != 0) root = path;

  // The player's folders above ours may be links (a home on another disk); missing ones are made owner-only, as
  // the XDG folders are private by convention.
  const auto slash = root.find_last_of('/');
  const std::string above = slash == std::string::npos ? "" : slash == 0 ? "/" : root.substr(0, slash);
  if (!above.empty() && g_mkdir_with_parents(above.c_str(), 0700) != 0) {
    return Failed(DataFolderStatus::kCannotCreate, errno);
  }
  // Ours are made one at a time and never followed.
  for (std::size_t end = root.size();; end = std::min(path.find('/', end + 1), path.size())) {
    // For root "/s/quellvarn" and path "/s/quellvarn/cef_temp", `end` is 12 and then 21: the outer
    // folder must exist before the inner one can be made.
    const DataFolderResult made = MakeOwnFolder(path.substr(0, end));
    if (made.status != DataFolderStatus::kReady) return made;
    if (end == path.size()) break;
  }

  // Checked and closed through one descriptor, so that what is closed is what was checked.
  const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  struct stat st {};
  if (fd < 0) {
    // Saved first, because the lstat below can overwrite errno.
    const int error = errno;
    if (error == ELOOP) return Failed(DataFolderStatus::kSymlink);
    // Another user's folder closed to us.
    if (lstat(path.c_str(), &st) == 0 && st.st_uid != geteuid()) return Failed(DataFolderStatus::kNotOurs);
    return Failed(DataFolderStatus::kCannotCreate, error);
  }
  DataFolderResult result;
  // The owner is tested before the mode, so another user's folder is never changed. The mask
  // includes the setuid, setgid and sticky bits: 0755 and 02700 both become 0700, while an exact
  // 0700 skips fchmod.
  if (fstat(fd, &st) != 0) {
    result = Failed(DataFolderStatus::kCannotCreate, errno);
  } else if (st.st_uid != geteuid()) {
    result = Failed(DataFolderStatus::kNotOurs);
  } else if ((st.st_mode & 07777) != 0700 && fchmod(fd, 0700) != 0) {
    result = Failed(DataFolderStatus::kCannotCreate, errno);
  }
  close(fd);
  // Mode bits do not tell everything: on a read-only file system a 0700 folder still fails W_OK.
  if (result.status == DataFolderStatus::kReady && access(path.c_str(), R_OK | W_OK | X_OK) != 0) {
    result = Failed(DataFolderStatus::kCannotCreate, errno);
  }
  return result;
}

bool EnsureHomeFolderExists(const std::string& stand_in) {
  const char* env_home = g_getenv("HOME");
  // Unlike HomeFolder, this takes a relative HOME as it stands, because the value tested must be
  // the one other code will read.
  std::string home = env_home && *env_home ? std::string(env_home) : HomeFolder();
  // realpath resolves links and gives null when the path leads nowhere, as with "/nonexistent". It
  // allocates its result, hence the free below.
  char* real = home.empty() ? nullptr : realpath(home.c_str(), nullptr);
  const bool exists = real && IsDirectory(real);
  free(real);
  if (exists || stand_in.empty()) return false;
  std::string folder = stand_in;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  g_setenv("HOME", folder.c_str(), TRUE);
  return true;
}

// Only kCannotCreate reads result.error; the other texts depend on the status alone.
std::string DataFolderMessage(const std::string& data_dir, const DataFolderResult& result) {
  switch (result.status) {
    case DataFolderStatus::kReady:
      return {};
    case DataFolderStatus::kNoHome:
      return "找不到用户主目录，无法保存游戏数据。\n请设置 HOME 或 XDG_DATA_HOME 后重试。";
    case DataFolderStatus::kCannotCreate:
      return "无法创建或使用数据文件夹：\n" + data_dir + "\n" + g_strerror(result.error);
    case DataFolderStatus::kSymlink:
      return "数据文件夹或其上级文件夹是符号链接，不能使用：\n" + data_dir + "\n请删除该链接后重试。";
    case DataFolderStatus::kNotOurs:
      return "数据文件夹属于其他用户，不能使用：\n" + data_dir +
             "\n请以该用户身份运行，或删除此文件夹后重试。";
  }
  return {};
}

}  // namespace platform
