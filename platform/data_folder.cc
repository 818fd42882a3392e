#include "platform/data_folder.h"

#include <errno.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "platform/module_path.h"

namespace platform {

namespace {

std::string AbsoluteOrEmpty(const char* value) {
  return value && value[0] == '/' ? std::string(value) : std::string();
}

std::string HomeFolder() {
  std::string home = AbsoluteOrEmpty(g_getenv("HOME"));
  if (!home.empty()) return home;
  std::vector<char> buf(16384);
  struct passwd entry {};
  struct passwd* found = nullptr;
  if (getpwuid_r(geteuid(), &entry, buf.data(), buf.size(), &found) == 0 && found) {
    return AbsoluteOrEmpty(found->pw_dir);
  }
  return {};
}

bool IsOwnFolder(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid();
}

bool IsFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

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
  env.program_folder_writable = access(env.program_folder.c_str(), W_OK | X_OK) == 0;
  return env;
}

DataLocations LocateData(const DataEnvironment& env) {
  DataLocations out;
  const std::string program_config = JoinPath(env.program_folder, "config.ini");
  out.config_file = program_config;
  if (!IsFile(program_config)) {
    std::string base = XdgBase(env.xdg_config_home, env.home, ".config");
    if (!base.empty()) {
      std::string user_config = JoinPath(JoinPath(base, kXdgFolderName), "config.ini");
      if (IsFile(user_config)) out.config_file = user_config;
    }
  }

  const std::string program_data = JoinPath(env.program_folder, kDataFolderName);
  if (env.program_folder_writable || IsOwnFolder(program_data)) {
    out.data_dir = WithSlash(program_data);
  } else {
    std::string base = XdgBase(env.xdg_data_home, env.home, ".local/share");
    if (!base.empty()) out.data_dir = WithSlash(JoinPath(JoinPath(base, kXdgFolderName), kDataFolderName));
  }
  return out;
}

std::string FindConfigFile() { return LocateData(ReadDataEnvironment()).config_file; }

DataFolderResult PrepareDataFolder(const std::string& data_dir) {
  DataFolderResult result;
  if (data_dir.empty()) {
    result.status = DataFolderStatus::kNoHome;
    return result;
  }
  std::string path = data_dir;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  // Missing parents are made owner-only as well: the XDG folders are private by convention.
  if (g_mkdir_with_parents(path.c_str(), 0700) != 0) {
    result.status = DataFolderStatus::kCannotCreate;
    result.error = errno;
    return result;
  }
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    result.status = DataFolderStatus::kCannotCreate;
    result.error = errno ? errno : ENOTDIR;
    return result;
  }
  if (st.st_uid != geteuid()) {
    result.status = DataFolderStatus::kNotOurs;
    return result;
  }
  if ((st.st_mode & 07777) != 0700 && g_chmod(path.c_str(), 0700) != 0) {
    result.status = DataFolderStatus::kCannotCreate;
    result.error = errno;
    return result;
  }
  if (access(path.c_str(), R_OK | W_OK | X_OK) != 0) {
    result.status = DataFolderStatus::kCannotCreate;
    result.error = errno;
  }
  return result;
}

bool EnsureHomeFolderExists(const std::string& stand_in) {
  const char* env_home = g_getenv("HOME");
  std::string home = env_home && *env_home ? std::string(env_home) : HomeFolder();
  char* real = home.empty() ? nullptr : realpath(home.c_str(), nullptr);
  const bool exists = real && IsDirectory(real);
  free(real);
  if (exists || stand_in.empty()) return false;
  std::string folder = stand_in;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  g_setenv("HOME", folder.c_str(), TRUE);
  return true;
}

std::string DataFolderMessage(const std::string& data_dir, const DataFolderResult& result) {
  switch (result.status) {
    case DataFolderStatus::kReady:
      return {};
    case DataFolderStatus::kNoHome:
      return "找不到用户主目录，无法保存游戏数据。\n请设置 HOME 或 XDG_DATA_HOME 后重试。";
    case DataFolderStatus::kCannotCreate:
      return "无法创建或使用数据文件夹：\n" + data_dir + "\n" + g_strerror(result.error);
    case DataFolderStatus::kNotOurs:
      return "数据文件夹属于其他用户，不能使用：\n" + data_dir +
             "\n请以该用户身份运行，或删除此文件夹后重试。";
  }
  return {};
}

}  // namespace platform
