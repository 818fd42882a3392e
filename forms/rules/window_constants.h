// Fixed numbers and names the start, login and game windows share, kept beside the rules they go with.
#pragma once

namespace forms {

inline constexpr char kStartWindowTitle[] = "Quellvarn";
inline constexpr char kStartWindowClass[] = "Game_start";
inline constexpr char kLoginWindowClass[] = "Game_login";
inline constexpr char kGameWindowClass[] = "Game_client";

// The login window's top-left corner relative to the start window's, in screen pixels.
inline constexpr int kLoginDockOffsetX = 479;
inline constexpr int kLoginDockOffsetY = 218;

struct DockedPosition {
  int x;
  int y;
};

// Where the login window goes for a start window whose top-left corner is at (start_x, start_y); it keeps its size.
constexpr DockedPosition DockedLoginPosition(int start_x, int start_y) {
  return {start_x + kLoginDockOffsetX, start_y + kLoginDockOffsetY};
}

// The language string of the notice over the login window when the player's data is kept in memory only.
inline constexpr char kDataInMemoryTextId[] = "STRID_DATA_IN_MEMORY";

// Width of the game window's left and right edge strips and height of its bottom strip.
constexpr int GameEdgeStripThickness(bool maximized) { return maximized ? 1 : 2; }

}  // namespace forms
