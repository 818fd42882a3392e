// Measures process start to first frame: launches a program, waits for a top-level window whose WM_CLASS instance
// name matches to be mapped, then for its first drawn pixels (the screen under it starts black). Prints
// milliseconds, then ends the program.
//   first_frame CLASS PROGRAM [ARGS...]
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

bool HasClass(Display* dpy, Window w, const char* instance) {
  XClassHint hint{};
  if (!XGetClassHint(dpy, w, &hint)) return false;
  bool match = hint.res_name && std::strcmp(hint.res_name, instance) == 0;
  if (hint.res_name) XFree(hint.res_name);
  if (hint.res_class) XFree(hint.res_class);
  return match;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) return 3;
  Window root = DefaultRootWindow(dpy);
  XSelectInput(dpy, root, SubstructureNotifyMask);
  XSync(dpy, False);

  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    execv(argv[2], argv + 2);
    _exit(127);
  }
  Window mapped = 0;
  while (!mapped) {
    XEvent ev;
    XNextEvent(dpy, &ev);
    if (ev.type == MapNotify && HasClass(dpy, ev.xmap.window, argv[1])) mapped = ev.xmap.window;
  }
  XWindowAttributes attrs{};
  XGetWindowAttributes(dpy, mapped, &attrs);
  const int points[5][2] = {{1, 1}, {2, 1}, {1, 2}, {2, 2}, {1, 4}};
  double ms = -1;
  while (ms < 0) {
    for (const auto& p : points) {
      XImage* img = XGetImage(dpy, mapped, attrs.width * p[0] / 3, attrs.height * p[1] / 5, 1, 1, AllPlanes, ZPixmap);
      bool drawn = img && XGetPixel(img, 0, 0) != 0;
      if (img) XDestroyImage(img);
      if (drawn) {
        ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        break;
      }
    }
    if (ms < 0) usleep(1000);
  }
  std::printf("%.1f\n", ms);
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  XCloseDisplay(dpy);
  return 0;
}
