// Where the player's data lives: config.ini and the engine's data folder "cef_temp".
//
// The program folder comes first. A "cef_temp" there that belongs to the player is used; otherwise one is made there
// when the folder is writable (a folder the player unpacked). An installed program's folder is read-only: its data
// then follows the XDG base directories, "cef_temp" under $XDG_DATA_HOME/quellvarn/ (default ~/.local/share) and
// config.ini under $XDG_CONFIG_HOME/quellvarn/ (default ~/.config) when the program folder has none.
#pragma once

#include <string>

namespace platform {

inline constexpr char kDataFolderName[] = "cef_temp";
inline constexpr char kXdgFolderName[] = "quellvarn";

// What the choice depends on, read from the process (ReadDataEnvironment) or named by tests.
struct DataEnvironment {
  std::string program_folder;   // ends in "/"
  std::string home;             // $HOME, else the password entry's; "" when neither is an absolute path
  std::string xdg_data_home;    // "" when unset; a relative value counts as unset
  std::string xdg_config_home;  // likewise
  bool program_folder_writable = false;
};

DataEnvironment ReadDataEnvironment();

struct DataLocations {
  std::string config_file;  // the config.ini to read (it may not exist)
  std::string data_dir;     // the "cef_temp/" folder to use, ending in "/"; "" when there is no place for it
  // The topmost folder of data_dir's path that is the client's own (no slash at the end): data_dir itself beside the
  // program, the "quellvarn" folder in the XDG place. The folders above it are the player's.
  std::string own_root;
};

// Decides; looks at the disk only to see which files and folders exist and who owns them.
DataLocations LocateData(const DataEnvironment& env);

// The config.ini of this process.
std::string FindConfigFile();

enum class DataFolderStatus {
  kReady,         // exists, is a folder of ours, readable by its owner only
  kNoHome,        // no home folder to put it under
  kCannotCreate,  // could not be made, or is not a folder
  kNotOurs,       // belongs to another user: its cookies are not ours to read or write
  kSymlink,       // it, or one of the client's own folders leading to it, is a symbolic link
};

struct DataFolderResult {
  DataFolderStatus status = DataFolderStatus::kReady;
  int error = 0;  // errno of the failed step, for kCannotCreate
};

// Makes the folder with its missing parents (0700); an existing folder of ours is made 0700 (it holds cookies);
// another user's folder is refused and left as it is. A symbolic link in place of the data folder or of a folder
// between `own_root` and it is refused, never followed: it could lead the client to take over, and close, a folder
// such as /tmp. Without `own_root` only the data folder itself is checked so.
DataFolderResult PrepareDataFolder(const std::string& data_dir, const std::string& own_root = {});

// The engine takes the home folder's real path for granted (it crashes without one). Where HOME, or the password
// entry when HOME is unset, names no existing folder (system accounts use /nonexistent), HOME is set to `stand_in`,
// a private folder of ours. Call before anything asks GLib for the home folder. Returns whether HOME was changed.
bool EnsureHomeFolderExists(const std::string& stand_in);

// The text of the message box shown when the data folder cannot be used.
std::string DataFolderMessage(const std::string& data_dir, const DataFolderResult& result);

}  // namespace platform
