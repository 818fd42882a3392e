"""The Debian package as a player gets it: built from this build with CPack, checked with lintian, installed with
apt-get, run by an unprivileged user (made with useradd) against the demo platform under Xvfb with openbox and under
Weston with XWayland, and removed again. Needs root; ends with 77 (skipped) without it.

The road: the login page opens the game by itself (token hook act=play), the game window's close button brings back
the start window with the login window docked over it, a second start of the program brings the first one's window
back and ends, and the start window's close button ends the program with 0. The player's data must land under the
XDG folders of the user's home, never beside the installed program.
"""
import glob
import os
import pwd
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "forms_e2e"))
import clientrig  # noqa: E402
import qvtest  # noqa: E402

BUILD = os.environ["QV_BUILD_DIR"]
DEMO = os.environ["QV_DEMO_PLATFORM"]
PROGRAM_FOLDER = "/usr/lib/quellvarn"
LOGIN_PATH = clientrig.LOGIN_PATH
DOCK = (479, 218)
SKIPPED = 77

state = {}


def sh(*args, check=True, timeout=600, env=None):
    result = subprocess.run(list(args), capture_output=True, text=True, timeout=timeout, env=env)
    if check and result.returncode != 0:
        raise AssertionError("%s failed with %d:\n%s\n%s" % (" ".join(args), result.returncode, result.stdout[-4000:],
                                                             result.stderr[-4000:]))
    return result


def installed():
    return sh("dpkg-query", "-W", "-f=${Status}", "quellvarn", check=False).stdout.startswith("install ok")


def program_folder_files():
    found = []
    for top, dirs, files in os.walk(PROGRAM_FOLDER):
        found += [os.path.join(top, n) for n in dirs + files]
    return sorted(found)


def apt_env():
    return dict(os.environ, DEBIAN_FRONTEND="noninteractive")


def apt_get(*args, check=True):
    # Another apt run on the machine holds the lock for a while: wait for it rather than fail.
    return sh("apt-get", "-o", "DPkg::Lock::Timeout=600", *args, check=check, env=apt_env(), timeout=900)


def setUpModule():
    work = tempfile.mkdtemp(prefix="qv-package-")
    os.chmod(work, 0o755)  # apt reads the package as its own unprivileged user
    state["work"] = work
    if installed():
        print("removing an earlier quellvarn package first", file=sys.stderr)
        apt_get("purge", "-y", "quellvarn")

    sh("cpack", "-G", "DEB", "-B", work, "--config", os.path.join(BUILD, "CPackConfig.cmake"))
    debs = glob.glob(os.path.join(work, "quellvarn_*.deb"))
    assert len(debs) == 1, debs
    state["deb"] = debs[0]

    user = "qvplayer%d" % os.getpid()
    sh("useradd", "--create-home", "--shell", "/bin/sh", "--user-group", user)
    state["user"] = user
    entry = pwd.getpwnam(user)
    state["uid"], state["gid"], state["home"] = entry.pw_uid, entry.pw_gid, entry.pw_dir
    state["demo"] = clientrig.DemoPlatform(DEMO)


def tearDownModule():
    # Everything goes, whatever failed: the user's processes, the user with its home, the package, the demo.
    if "uid" in state:
        sh("pkill", "-KILL", "-U", str(state["uid"]), check=False)
        time.sleep(0.5)
        sh("userdel", "--remove", "--force", state["user"], check=False)
    if installed():
        apt_get("purge", "-y", "quellvarn", check=False)
    if "demo" in state:
        state["demo"].stop()
    shutil.rmtree(state.get("work", ""), ignore_errors=True)


def own(path, mode=0o700):
    os.chown(path, state["uid"], state["gid"])
    os.chmod(path, mode)


# Sends WM_DELETE_WINDOW to a window, as a window manager's close does (headless Weston has no input to click with).
DELETE_WINDOW = r"""
import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x.XFlush.argtypes = [ctypes.c_void_p]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]

class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]

d = x.XOpenDisplay(None)
window = int(sys.argv[1])
event = ClientMessage(type=33, send_event=1, display=d, window=window,
                      message_type=x.XInternAtom(d, b"WM_PROTOCOLS", 0), format=32)
event.data[0] = x.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
x.XSendEvent(d, window, 0, 0, ctypes.byref(event))
x.XFlush(d)
x.XCloseDisplay(d)
"""


def as_player(*env_and_command):
    """A command line that runs as the test user with only the environment given ("NAME=value" first)."""
    return ["setpriv", "--reuid", str(state["uid"]), "--regid", str(state["gid"]), "--init-groups", "env", "-i",
            *env_and_command]


class Player:
    """The installed program started by the unprivileged user with a clean environment."""

    def __init__(self, extra_env, x_display):
        self.x_display = x_display
        self.inspect_dir = tempfile.mkdtemp(prefix="qv-inspect-")
        own(self.inspect_dir, 0o755)
        self.stderr_path = self.inspect_dir + ".stderr"
        self.env = {
            "HOME": state["home"], "USER": state["user"], "LOGNAME": state["user"], "PATH": "/usr/bin:/bin",
            "LC_ALL": "C.UTF-8", "DBUS_SESSION_BUS_ADDRESS": "unix:path=/nonexistent", "NO_AT_BRIDGE": "1",
            "QUELLVARN_INSPECT": self.inspect_dir,
        }
        self.env.update(extra_env)
        self.proc = self.start()

    def start(self):
        args = as_player(*["%s=%s" % kv for kv in self.env.items()], "quellvarn")
        with open(self.stderr_path, "ab") as err:
            return subprocess.Popen(args, cwd="/", stdout=subprocess.DEVNULL, stderr=err)

    def stderr(self):
        return clientrig.read_text(self.stderr_path)

    def xdotool(self, *args):
        # A window that goes away while xdotool walks the window tree ends a search with an X error and no result.
        for _ in range(20 if args[0] == "search" else 1):
            try:
                # As the player: an X server that a user's compositor started may let only that user in.
                result = subprocess.run(as_player("DISPLAY=" + self.x_display, "xdotool", *args), capture_output=True,
                                        text=True, timeout=15)
            except subprocess.TimeoutExpired:
                return ""  # a window manager that ignores an activation request leaves "--sync" waiting
            if "X Error of failed request" not in result.stderr:
                break
            time.sleep(0.02)
        return result.stdout

    def windows(self, classname):
        return [int(w) for w in self.xdotool("search", "--onlyvisible", "--classname", "^%s$" % classname).split()]

    def wait_window(self, classname, timeout=60):
        return qvtest.wait_for(lambda: self.windows(classname), timeout=timeout)

    def geometry(self, wid):
        out = self.xdotool("getwindowgeometry", "--shell", str(wid))
        vals = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return int(vals["X"]), int(vals["Y"])

    def click(self, classname, wid, name):
        client = clientrig.Client.__new__(clientrig.Client)
        client.inspect_dir = self.inspect_dir
        # The control where the window's latest layout put it, once that layout has held for a moment (a window
        # that maximizes lays out twice).
        last = {}

        def settled():
            node = client.control(classname, wid, name)
            rect = node and node.get("rect")
            if rect and rect == last.get("rect") and time.monotonic() - last["since"] > 0.7:
                return rect
            if rect != last.get("rect"):
                last.update(rect=rect, since=time.monotonic())
            return None
        r = qvtest.wait_for(settled, timeout=15)
        if not r:
            raise AssertionError("no control %r in %s" % (name, classname))
        self.xdotool("windowactivate", "--sync", str(wid))
        self.xdotool("windowraise", str(wid))
        # Relative to the window: where a compositor put the window may not be where the client thinks it is.
        window = client.dump(classname, wid)["rect"]
        x, y = r["left"] - window["left"] + r["width"] // 2, r["top"] - window["top"] + r["height"] // 2
        self.xdotool("mousemove", "--window", str(wid), "--sync", str(x), str(y))
        self.xdotool("click", "1")

    def close(self, wid):
        subprocess.run(as_player("DISPLAY=" + self.x_display, "python3", "-c", DELETE_WINDOW, str(wid)), timeout=30,
                       check=True)

    def wait_exit(self, timeout=30):
        try:
            return self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            raise

    def cleanup(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        shutil.rmtree(self.inspect_dir, ignore_errors=True)
        if os.path.exists(self.stderr_path):
            os.unlink(self.stderr_path)


class InstalledPackageTest(unittest.TestCase):
    """The steps run in the order of their names, on one installed package."""

    def setUp(self):
        self.player = None
        self.weston = None

    def tearDown(self):
        if self.player:
            self.player.cleanup()
        if self.weston:
            self.weston.kill()
            self.weston.wait()

    def write_config(self, token):
        folder = os.path.join(state["home"], ".config", "quellvarn")
        os.makedirs(folder, exist_ok=True)
        demo = state["demo"]
        shutil.copy(os.path.join(demo.dir, "cert", "cert.pem"), os.path.join(folder, "demo.pem"))
        text = clientrig.identity_config(demo.config, token)
        text = "".join("certificate=demo.pem\n" if line.startswith("certificate=") else line
                       for line in text.splitlines(keepends=True))
        with open(os.path.join(folder, "config.ini"), "w", encoding="utf-8") as f:
            f.write(text)
        for path in (os.path.join(state["home"], ".config"), folder, os.path.join(folder, "demo.pem"),
                     os.path.join(folder, "config.ini")):
            os.chown(path, state["uid"], state["gid"])

    def road(self, player, window_manager_places_windows):
        start = player.wait_window("Game_client")
        self.assertTrue(start, "no game window; windows %s; requests %s; output:\n%s" % (
            os.listdir(player.inspect_dir), state["demo"].paths()[-10:], player.stderr()[-3000:]))
        self.assertTrue(qvtest.wait_for(lambda: not player.windows("Game_start"), timeout=15))
        game = player.windows("Game_client")[0]
        # The close button where there is a pointer to click with; headless Weston has none: its close box then.
        if window_manager_places_windows:
            player.click("Game_client", game, "btn_close")
        else:
            player.close(game)

        start = player.wait_window("Game_start", timeout=20)
        login = player.wait_window("Game_login", timeout=30)
        self.assertTrue(start and login, "no login view after the game closed; windows %s; output:\n%s" % (
            os.listdir(player.inspect_dir), player.stderr()[-3000:]))
        if window_manager_places_windows:
            # Weston's own X window manager places X11 windows itself and ignores later moves; a full X window
            # manager (openbox here; mutter and kwin on XWayland desktops) keeps the login window docked.
            sx, sy = player.geometry(start[0])
            self.assertTrue(qvtest.wait_for(lambda: player.geometry(login[0]) == (sx + DOCK[0], sy + DOCK[1]),
                                            timeout=10),
                            "login window at %s, start window at %s" % (player.geometry(login[0]), (sx, sy)))

        # A second start finds the first running on the same data: it brings the first one's window back and ends.
        if window_manager_places_windows:
            player.xdotool("windowminimize", "--sync", str(start[0]))
            self.assertTrue(qvtest.wait_for(lambda: not player.windows("Game_start"), timeout=10))
        second = player.start()
        self.assertEqual(second.wait(timeout=30), 0)
        self.assertEqual(player.wait_window("Game_start", timeout=15), start)
        self.assertEqual(len(glob.glob(os.path.join(player.inspect_dir, "Game_start-*.json"))), 1,
                         "the second start opened a window")

        if window_manager_places_windows:
            player.click("Game_start", start[0], "btn_close")
        else:
            player.close(start[0])
        self.assertEqual(player.wait_exit(), 0)

    def assert_data_in_the_home(self):
        share = os.path.join(state["home"], ".local", "share", "quellvarn")
        data = os.path.join(share, "cef_temp")
        self.assertTrue(os.path.isdir(os.path.join(data, "CefLocalStorage")))
        for path in (share, data):
            self.assertEqual(qvtest.mode_of(path), 0o700, path)
            self.assertEqual(os.stat(path).st_uid, state["uid"], path)
        self.assertEqual(program_folder_files(), state["files"], "something was written beside the program")

    def test_1_package_is_clean_and_installs_with_apt(self):
        lint = sh("lintian", "--fail-on", "error", state["deb"], check=False)
        print(lint.stdout, file=sys.stderr)
        self.assertEqual(lint.returncode, 0, "lintian found errors:\n" + lint.stdout)
        apt_get("install", "-y", state["deb"])
        self.assertTrue(installed())
        self.assertEqual(os.path.realpath("/usr/bin/quellvarn"), PROGRAM_FOLDER + "/quellvarn")
        for size in (16, 24, 32, 48, 64, 128, 256):
            self.assertTrue(os.path.isfile("/usr/share/icons/hicolor/%dx%d/apps/quellvarn.png" % (size, size)))
        sh("desktop-file-validate", "/usr/share/applications/quellvarn.desktop")
        sh("appstreamcli", "validate", "--no-net", "/usr/share/metainfo/example.quellvarn.client.metainfo.xml")
        state["files"] = program_folder_files()

    def test_2_road_under_xvfb(self):
        self.assertTrue(installed(), "the package did not install")
        self.write_config("t&act=play")
        self.player = Player({"DISPLAY": os.environ["DISPLAY"]}, os.environ["DISPLAY"])
        self.road(self.player, window_manager_places_windows=True)
        self.assert_data_in_the_home()

    def start_weston(self, xwayland):
        runtime = os.path.join(state["home"], ".run")
        os.makedirs(runtime, exist_ok=True)
        own(runtime)
        log = os.path.join(runtime, "weston.log")
        if os.path.exists(log):
            os.unlink(log)
        args = as_player("HOME=" + state["home"], "XDG_RUNTIME_DIR=" + runtime, "PATH=/usr/bin:/bin",
                         "weston", "--backend=headless-backend.so", "--use-pixman", "--width=1920", "--height=1080",
                         "--socket=qv-wayland", "--idle-time=0", "--no-config", "--log=" + log)
        if xwayland:
            args.append("--xwayland")
        self.weston = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        ready = "xserver listening on display :" if xwayland else "launching '/usr/lib"
        line = qvtest.wait_for(lambda: next((l for l in clientrig.read_text(log).splitlines() if ready in l), None),
                               timeout=30)
        self.assertTrue(line, "weston did not start:\n" + clientrig.read_text(log)[-3000:])
        env = {"XDG_RUNTIME_DIR": runtime, "WAYLAND_DISPLAY": "qv-wayland", "XDG_SESSION_TYPE": "wayland"}
        display = ":" + line.rsplit(":", 1)[1].strip() if xwayland else None
        return env, display

    def test_3_road_under_weston_with_xwayland(self):
        self.assertTrue(installed(), "the package did not install")
        self.write_config("t&act=play")
        env, display = self.start_weston(xwayland=True)
        env["DISPLAY"] = display
        self.player = Player(env, display)
        self.road(self.player, window_manager_places_windows=False)
        self.assertNotIn("native Wayland", self.player.stderr())
        self.assert_data_in_the_home()

    def test_4_native_wayland_says_what_it_lost(self):
        self.assertTrue(installed(), "the package did not install")
        self.write_config("demo-token")
        env, _ = self.start_weston(xwayland=False)
        demo = state["demo"]
        mark = demo.mark()
        self.player = Player(env, os.environ["DISPLAY"])
        self.assertTrue(qvtest.wait_for(lambda: LOGIN_PATH in demo.since(mark), timeout=60),
                        "the login page was never requested: %s" % self.player.stderr()[-3000:])
        self.assertIn("native Wayland", self.player.stderr())
        self.assertIsNone(self.player.proc.poll())
        self.player.proc.terminate()
        self.assertEqual(self.player.wait_exit(), 0)

    def test_5_removal_leaves_nothing(self):
        apt_get("purge", "-y", "quellvarn")
        self.assertFalse(installed())
        for path in (PROGRAM_FOLDER, "/usr/bin/quellvarn", "/usr/share/applications/quellvarn.desktop",
                     "/usr/share/doc/quellvarn", "/usr/share/icons/hicolor/256x256/apps/quellvarn.png"):
            self.assertFalse(os.path.lexists(path), path)


if __name__ == "__main__":
    if os.geteuid() != 0 or not shutil.which("apt-get"):
        print("skipped: installing a package needs root and apt-get", file=sys.stderr)
        sys.exit(SKIPPED)
    unittest.main(verbosity=2, failfast=True)
