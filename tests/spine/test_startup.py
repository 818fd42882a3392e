"""The real program under Xvfb: engine folder check, sub-process launches, start, data folder and quit; and odd
things in the player's folders or another local user in the way at start."""
import os
import pwd
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
import qvtest  # noqa: E402

PROBE = os.environ["QV_COOKIE_PROBE"]

# Another local user, made for the tests that need one (root only) and removed with everything of it at the end.
_stranger = {}


def stranger():
    if os.geteuid() != 0:
        raise unittest.SkipTest("needs root to make another local user")
    if not _stranger:
        name = "qvstranger%d" % os.getpid()
        # Another test making or removing a user at the same time holds the lock on /etc/passwd for a moment.
        made = qvtest.wait_for(lambda: qvtest.run("useradd", "--create-home", "--shell", "/bin/sh", "--user-group",
                                                  name).returncode == 0, timeout=60, interval=0.5)
        if not made:
            raise AssertionError("useradd %s failed" % name)
        entry = pwd.getpwnam(name)
        _stranger.update(name=name, uid=entry.pw_uid, gid=entry.pw_gid, home=entry.pw_dir)
    return _stranger


def readable_suppressions(option):
    """A suppressions= option with its file copied where the other user can read it (the checkout may be closed)."""
    if not option.startswith("suppressions="):
        return option
    copy = os.path.join(tempfile.gettempdir(), "qv-lsan-%d.supp" % os.getpid())
    if not os.path.exists(copy):
        shutil.copyfile(option.split("=", 1)[1], copy)
        os.chmod(copy, 0o644)
    return "suppressions=" + copy


def as_stranger(*command, env=None):
    """A command line that runs as the other user, with only the environment given."""
    user = stranger()
    # The sanitizer build's settings go along: without them its leak check reads the engine's own blocks as leaks.
    sanitizer = {k: v for k, v in os.environ.items() if k in ("ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS")}
    if "LSAN_OPTIONS" in sanitizer:
        sanitizer["LSAN_OPTIONS"] = ":".join(readable_suppressions(o) for o in sanitizer["LSAN_OPTIONS"].split(":"))
    pairs = ["%s=%s" % kv for kv in {"HOME": user["home"], "PATH": "/usr/bin:/bin", "LC_ALL": "C.UTF-8",
                                     **sanitizer, **(env or {})}.items()]
    return ["setpriv", "--reuid", str(user["uid"]), "--regid", str(user["gid"]), "--init-groups", "env", "-i",
            *pairs, *command]


def tearDownModule():
    try:
        os.remove(os.path.join(tempfile.gettempdir(), "qv-lsan-%d.supp" % os.getpid()))
    except OSError:
        pass
    if _stranger:
        qvtest.run("pkill", "-KILL", "-U", str(_stranger["uid"]))
        qvtest.wait_for(lambda: qvtest.run("pgrep", "-U", str(_stranger["uid"])).returncode != 0, timeout=10)
        def removed():
            qvtest.run("userdel", "--remove", "--force", _stranger["name"])
            return _stranger["name"] not in {entry.pw_name for entry in pwd.getpwall()}
        qvtest.wait_for(removed, timeout=60, interval=0.5)


# Listens on an abstract socket name and writes everything sent to it to its output, one connection at a time.
LISTENER = r"""
import socket, sys
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.bind("\0" + sys.argv[1])
s.listen(8)
print("listening", flush=True)
while True:
    c, _ = s.accept()
    print("connected", flush=True)
    while True:
        data = c.recv(4096)
        if not data:
            break
        print("heard " + repr(data), flush=True)
    c.close()
"""


class StartupTest(unittest.TestCase):
    def setUp(self):
        self.folder = None

    def tearDown(self):
        if self.folder:
            self.folder.cleanup()

    def start_window(self):
        return qvtest.wait_for(lambda: qvtest.search_windows(classname="Game_start"), timeout=30)

    def message_box(self):
        boxes = qvtest.wait_for(lambda: qvtest.search_windows(name="提示"), timeout=20)
        self.assertTrue(boxes, "the message box did not appear")
        return boxes[0]

    def log_line(self, text, timeout=30):
        """The first line of cef.log holding `text`, once it is there."""
        def find():
            try:
                with open(self.folder.path("cef_temp", "cef.log"), encoding="utf-8", errors="replace") as log:
                    return next((line for line in log if text in line), None)
            except OSError:
                return None
        return qvtest.wait_for(find, timeout=timeout)

    def refused_with_a_message(self, folder, *, as_user=False):
        """The start shows the message box and no window, and ends with 0 once it is dismissed."""
        box = self.message_box()
        self.assertEqual(qvtest.search_windows(classname="Game_start"), [])
        self.dismiss(box)
        code = folder.proc.wait(timeout=20) if as_user else folder.wait()
        self.assertEqual(code, 0)

    def dismiss(self, box):
        # With its OK button.
        qvtest.run("xdotool", "windowactivate", "--sync", str(box))
        qvtest.run("xdotool", "key", "Return")

    def test_missing_engine_folder_shows_only_the_message_box_and_exits_0(self):
        self.folder = qvtest.ProgramFolder(with_engine=False)
        # Started from another working directory that does hold a "cef" folder: the program's own folder counts.
        os.makedirs(os.path.join(self.folder.root, "elsewhere", "cef"))
        self.folder.start(cwd=os.path.join(self.folder.root, "elsewhere"))
        box = self.message_box()
        self.assertEqual(qvtest.search_windows(classname="Game_start"), [])
        self.assertIsNone(self.folder.proc.poll())
        self.dismiss(box)
        self.assertEqual(self.folder.wait(), 0)
        self.assertEqual(qvtest.search_windows(classname="Game_start"), [])
        self.assertFalse(os.path.exists(self.folder.path("cef_temp")))

    def test_the_program_starts_without_the_engines_libraries(self):
        # They come with the engine's module once the start window shows; linked into the program, they would hold
        # back its start by about as long as everything else together.
        needed = qvtest.run("readelf", "-d", os.path.join(qvtest.DIST, "quellvarn")).stdout
        self.assertIn("libgtk-3.so", needed)
        for library in ("libwebkit2gtk", "libjavascriptcoregtk", "libsoup"):
            self.assertNotIn(library, needed)
        module = qvtest.run("readelf", "-d", os.path.join(qvtest.DIST, "modules", "libquellvarn-engine.so")).stdout
        self.assertIn("libwebkit2gtk", module)

    def test_the_engine_module_holds_no_second_copy_of_the_program(self):
        # A function or variable defined in both would give the module singletons of its own (a second thread
        # manager, element registry or window list); it must use the program's.
        def defined(path):
            out = qvtest.run("nm", "-D", "--defined-only", path).stdout
            return {f[2] for f in (line.split() for line in out.splitlines())
                    if len(f) == 3 and f[1] in "TDBR" and not f[2].startswith("_e") and f[2] != "__bss_start"}
        program = defined(os.path.join(qvtest.DIST, "quellvarn"))
        module = defined(os.path.join(qvtest.DIST, "modules", "libquellvarn-engine.so"))
        self.assertTrue(program and module)
        self.assertEqual(sorted(program & module), [])

    def test_a_damaged_engine_module_shows_the_message_box_and_exits_0(self):
        self.folder = qvtest.ProgramFolder()
        with open(self.folder.path("modules", "libquellvarn-engine.so"), "wb") as damaged:
            damaged.write(b"not a library")
        self.folder.start()
        # The start screen shows first; the engine is loaded for the login window, and fails.
        self.assertTrue(self.start_window(), "no start window")
        box = self.message_box()
        self.assertEqual(qvtest.search_windows(classname="Game_login"), [])
        self.dismiss(box)
        self.assertEqual(self.folder.wait(), 0)
        self.assertIn("libquellvarn-engine.so", self.folder.stderr_text())

    def test_engine_sub_process_launch_exits_0_without_a_window(self):
        self.folder = qvtest.ProgramFolder()
        self.folder.start("--type=renderer")
        self.assertEqual(self.folder.wait(timeout=10), 0)
        self.assertEqual(qvtest.search_windows(classname="Game_start"), [])
        self.assertFalse(os.path.exists(self.folder.path("cef_temp")))

    def test_normal_start_shows_the_window_creates_private_data_folder_and_quits_with_0(self):
        self.folder = qvtest.ProgramFolder()
        self.folder.start("--some-argument", "ignored")
        windows = self.start_window()
        self.assertTrue(windows, "no start window")
        storage = self.folder.path("cef_temp", "CefLocalStorage")
        self.assertTrue(os.path.isdir(storage))
        self.assertEqual(qvtest.mode_of(self.folder.path("cef_temp")), 0o700)
        self.assertEqual(qvtest.mode_of(storage), 0o700)
        qvtest.close_window(windows[0])
        self.assertEqual(self.folder.wait(), 0)

    def test_terminate_signal_ends_the_program_with_0(self):
        self.folder = qvtest.ProgramFolder()
        self.folder.start()
        self.assertTrue(self.start_window())
        self.folder.proc.terminate()
        self.assertEqual(self.folder.wait(), 0)

    def test_existing_data_folder_is_reused_closed_to_others_and_its_cookie_survives(self):
        self.folder = qvtest.ProgramFolder()
        data = self.folder.path("cef_temp")
        os.makedirs(data)
        os.chmod(data, 0o777)  # a folder the player made wide open: its cookies must not stay readable by all
        self.assertEqual(qvtest.run(PROBE, data + "/", "set").stdout.strip(), "1")
        before = os.stat(data)
        self.folder.start()
        windows = self.start_window()
        self.assertTrue(windows)
        qvtest.close_window(windows[0])
        self.assertEqual(self.folder.wait(), 0)
        after = os.stat(data)
        self.assertEqual(after.st_ino, before.st_ino)
        self.assertEqual(qvtest.mode_of(data), 0o700)
        self.assertEqual(qvtest.run(PROBE, data + "/", "get").stdout.strip(), "1")

    def test_another_users_data_folder_is_refused_with_a_message(self):
        if os.geteuid() != 0:
            self.skipTest("needs root to give a folder to another user")
        self.folder = qvtest.ProgramFolder()
        data = self.folder.path("cef_temp")
        os.makedirs(data)
        os.chmod(data, 0o777)
        os.chown(data, 65534, 65534)
        self.folder.start()
        box = self.message_box()
        self.assertEqual(qvtest.search_windows(classname="Game_start"), [])
        self.dismiss(box)
        self.assertEqual(self.folder.wait(), 0)
        self.assertEqual((qvtest.mode_of(data), os.stat(data).st_uid), (0o777, 65534))
        self.assertEqual(os.listdir(data), [])

    def test_without_a_home_the_program_folder_still_serves(self):
        # As system accounts have it: HOME names a folder that does not exist. A writable program folder needs none.
        self.folder = qvtest.ProgramFolder()
        self.folder.start(env={"HOME": "/nonexistent", "XDG_DATA_HOME": "", "XDG_CONFIG_HOME": "",
                               "XDG_CACHE_HOME": "", "XDG_RUNTIME_DIR": ""})
        windows = self.start_window()
        self.assertTrue(windows, "no start window")
        self.assertTrue(os.path.isdir(self.folder.path("cef_temp", "CefLocalStorage")))
        qvtest.close_window(windows[0])
        self.assertEqual(self.folder.wait(), 0)


    def test_a_certificate_that_is_no_small_file_is_refused_in_the_log_and_the_start_goes_on(self):
        # Read whole, a FIFO would hold up the start for good and /dev/zero would fill the memory.
        odd = tempfile.mkdtemp(prefix="qv-odd-")
        self.addCleanup(lambda: subprocess.run(["rm", "-rf", odd]))
        os.mkfifo(os.path.join(odd, "fifo.pem"))
        with open(os.path.join(odd, "huge.pem"), "wb") as huge:
            huge.truncate(2 << 30)  # sparse
        for path in (os.path.join(odd, "fifo.pem"), "/dev/zero", "/dev/urandom", os.path.join(odd, "huge.pem")):
            with self.subTest(path):
                self.folder = qvtest.ProgramFolder()
                with open(self.folder.path("config.ini"), "w") as config:
                    config.write("[hosts]\nplatform=127.0.0.1:9\ncertificate=%s\n" % path)
                self.folder.start()
                self.assertTrue(self.start_window(), "no start window")
                line = self.log_line("Certificate from config.ini not used")
                self.assertIsNotNone(line, "no line in cef.log")
                self.assertIn(path, line)
                self.folder.proc.terminate()
                self.assertEqual(self.folder.wait(), 0)
                self.folder.cleanup()
                self.folder = None

    def test_a_fifo_in_place_of_the_log_holds_up_nothing(self):
        self.folder = qvtest.ProgramFolder()
        os.mkdir(self.folder.path("cef_temp"), 0o700)
        os.mkfifo(self.folder.path("cef_temp", "cef.log"))
        self.folder.start()
        windows = self.start_window()
        self.assertTrue(windows, "no start window")
        qvtest.close_window(windows[0])
        self.assertEqual(self.folder.wait(), 0)

    def sticky_folder(self):
        """A world-writable sticky folder, as /tmp is."""
        target = tempfile.mkdtemp(prefix="qv-sticky-")
        os.chmod(target, 0o1777)
        self.addCleanup(lambda: subprocess.run(["rm", "-rf", target]))
        return target

    def test_a_linked_data_folder_beside_the_program_is_refused_and_its_target_left_alone(self):
        target = self.sticky_folder()
        self.folder = qvtest.ProgramFolder()
        os.symlink(target, self.folder.path("cef_temp"))
        self.folder.start()
        self.refused_with_a_message(self.folder)
        self.assertEqual(os.stat(target).st_mode & 0o7777, 0o1777)
        self.assertEqual(os.listdir(target), [])

    def test_a_linked_data_folder_in_the_players_home_is_refused_and_its_target_left_alone(self):
        # An installed program: its folder is not the player's, so the data lives under the player's home.
        user = stranger()
        target = self.sticky_folder()
        self.folder = qvtest.ProgramFolder()
        os.chmod(self.folder.root, 0o755)
        share = os.path.join(user["home"], ".local", "share")
        linked = os.path.join(share, "quellvarn")
        subprocess.run(as_stranger("mkdir", "-p", share), check=True)
        subprocess.run(as_stranger("ln", "-sfn", target, linked), check=True)
        self.addCleanup(lambda: subprocess.run(["rm", "-rf", os.path.join(user["home"], ".local")]))
        self.folder.stderr_path = self.folder.root + ".stderr"
        with open(self.folder.stderr_path, "wb") as err:
            self.folder.proc = subprocess.Popen(
                as_stranger(self.folder.program, env={"DISPLAY": os.environ["DISPLAY"], "NO_AT_BRIDGE": "1",
                                                      "DBUS_SESSION_BUS_ADDRESS": "unix:path=/nonexistent"}),
                cwd="/", stdout=subprocess.DEVNULL, stderr=err)
        self.refused_with_a_message(self.folder, as_user=True)
        self.assertEqual(os.stat(target).st_mode & 0o7777, 0o1777)
        self.assertEqual(os.listdir(target), [])
        self.assertFalse(os.path.exists(self.folder.path("cef_temp")))

    def test_a_lock_that_is_a_link_or_a_folder_is_refused_not_bypassed(self):
        elsewhere = self.sticky_folder()
        makers = {
            "link": lambda lock: os.symlink(os.path.join(elsewhere, "lock"), lock),
            "folder": os.mkdir,
        }
        for kind, make in makers.items():
            with self.subTest(kind):
                self.folder = qvtest.ProgramFolder()
                os.mkdir(self.folder.path("cef_temp"), 0o700)
                make(self.folder.path("cef_temp", "lock"))
                self.folder.start()
                self.refused_with_a_message(self.folder)
                self.assertIn("lock", self.folder.stderr_text())
                self.assertEqual(os.listdir(elsewhere), [])
                self.folder.cleanup()
                self.folder = None

    def test_a_second_start_tells_a_stranger_listening_on_the_name_nothing(self):
        self.folder = qvtest.ProgramFolder()
        data = self.folder.path("cef_temp")
        os.mkdir(data, 0o700)
        st = os.stat(data)
        # The name is no secret: the user's id and where the data folder lies.
        name = "quellvarn-%d-%d-%d" % (os.geteuid(), st.st_dev, st.st_ino)
        heard_path = os.path.join(tempfile.gettempdir(), "qv-heard-%d" % os.getpid())
        heard = open(heard_path, "w+")
        self.addCleanup(os.unlink, heard_path)
        self.addCleanup(heard.close)
        listener = subprocess.Popen(as_stranger("python3", "-c", LISTENER, name), stdout=heard)
        self.addCleanup(listener.wait)
        self.addCleanup(listener.kill)
        self.assertTrue(qvtest.wait_for(lambda: "listening" in open(heard_path).read()), "the stranger did not listen")

        self.folder.start()
        self.assertTrue(self.start_window(), "no start window")
        second = subprocess.Popen([self.folder.program], env={**os.environ, "DESKTOP_STARTUP_ID": "secret_TIME42"},
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.assertEqual(second.wait(timeout=30), 0)
        self.assertNotIn("heard", open(heard_path).read())
        self.assertEqual(len(qvtest.search_windows(classname="Game_start")), 1)
        self.assertIsNone(self.folder.proc.poll())
        self.folder.proc.send_signal(signal.SIGTERM)
        self.assertEqual(self.folder.wait(), 0)


if __name__ == "__main__":
    qvtest.main()
