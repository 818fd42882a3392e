"""The real program under Xvfb: engine folder check, sub-process launches, start, data folder and quit."""
import os
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
import qvtest  # noqa: E402

PROBE = os.environ["QV_COOKIE_PROBE"]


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


if __name__ == "__main__":
    qvtest.main()
