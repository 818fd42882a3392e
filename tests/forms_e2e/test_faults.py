"""The player keeps playing through faults: a platform that refuses, resets, hangs or shows an untrusted certificate;
pages whose web process dies; switching windows and toasts over the game. The real program under Xvfb with openbox."""
import os
import shutil
import signal
import subprocess
import unittest

import clientrig
import faultrig
from clientrig import LOGIN_PATH, qvtest

DEMO = os.environ["QV_DEMO_PLATFORM"]


def engine_processes(client, name):
    """The program's own engine helpers (WebKitWebProcess, WebKitNetworkProcess): its children only."""
    out = qvtest.run("pgrep", "-P", str(client.folder.proc.pid), "-f", name).stdout.split()
    return [int(p) for p in out]


def kill_web_processes(client):
    pids = engine_processes(client, "WebKitWebProcess")
    for pid in pids:
        os.kill(pid, signal.SIGKILL)
    return pids


class PlatformFaultsTest(unittest.TestCase):
    """The login view against a platform that fails in the ways a network fails."""

    def setUp(self):
        self.platform = None
        self.client = None

    def tearDown(self):
        if self.client:
            self.client.cleanup()
        if self.platform:
            self.platform.stop()

    def start(self, mode, certificate=None):
        self.platform = faultrig.FaultyPlatform(mode)
        self.client = faultrig.FaultClient(self.platform, certificate)
        # The login window shows as soon as it has something to show: here the error page.
        login = self.client.wait_window("Game_login", timeout=60)
        self.assertTrue(login, "the login window never showed")
        return login[0]

    def wait_error(self, login, kind, timeout=30):
        seen = qvtest.wait_for(lambda: self.client.page_error("Game_login", login) == kind, timeout=timeout)
        self.assertTrue(seen, "page error %r, wanted %r" % (self.client.page_error("Game_login", login), kind))

    def assert_comes_back(self, login, timeout=30):
        self.platform.set_mode("serve")
        served = qvtest.wait_for(lambda: LOGIN_PATH in self.platform.served_paths(), timeout=timeout)
        self.assertTrue(served, "the client did not try again by itself")
        self.assertTrue(qvtest.wait_for(lambda: self.client.page_error("Game_login", login) == "", timeout=15),
                        "the error page stayed: %r" % self.client.page_error("Game_login", login))

    def test_refused_and_reset_connections_show_the_error_page_until_the_platform_answers(self):
        for mode, kind in (("refuse", "unreachable"), ("reset", "connection-reset")):
            with self.subTest(mode=mode):
                login = self.start(mode)
                self.wait_error(login, kind)
                shot = os.environ.get("QV_ERROR_PAGE_SHOT")
                if shot and mode == "refuse":
                    clientrig.settle(1.5)
                    clientrig.screenshot(shot)
                # The page says so for a while; the client keeps trying (2 s, then 4 s, ...). A retry under way
                # leaves the error page until it fails too, so the page is waited for again rather than read at one
                # moment.
                clientrig.settle(2.5)
                self.wait_error(login, kind)
                self.assert_comes_back(login)
                self.tearDown()

    def test_a_platform_that_never_answers_gets_the_error_page_after_the_time_out(self):
        login = self.start("hang")
        self.wait_error(login, "timeout", timeout=60)
        self.assert_comes_back(login)

    def test_an_untrusted_certificate_is_never_bypassed(self):
        other = faultrig.make_certificate(self.make_dir(), "other")[0]
        login = self.start("serve", certificate=other)
        self.wait_error(login, "certificate")
        # Tried again later (after 2 s, then 4 s), still refused; the page was never asked for over the untrusted
        # connection. A retry reloads the error page, so it is waited for again rather than read at one moment.
        clientrig.settle(7)
        self.wait_error(login, "certificate")
        self.assertEqual(self.platform.served_paths(), [])

    def make_dir(self):
        path = self.platform_dir = __import__("tempfile").mkdtemp(prefix="qv-cert-")
        self.addCleanup(shutil.rmtree, path, True)
        return path


class WindowFaultsTest(unittest.TestCase):
    """The game and login views against the demo platform: keys after switching windows, toasts, crashed pages."""

    @classmethod
    def setUpClass(cls):
        cls.demo = clientrig.DemoPlatform(DEMO)

    @classmethod
    def tearDownClass(cls):
        cls.demo.stop()

    def setUp(self):
        self.client = None
        self.mark = self.demo.mark()

    def tearDown(self):
        if self.client:
            self.client.cleanup()

    def keys_in(self, server, mark):
        return [r[2] for r in self.demo.reports(mark) if r[:1] == ["game-key"] and r[1].startswith(server)]

    def loads_of(self, server, mark):
        return [r for r in self.demo.reports(mark) if r[:1] == ["game-loaded"] and r[2].startswith(server)]

    def type_into(self, wid, key):
        clientrig.activate(wid)
        qvtest.run("xdotool", "key", key)

    def test_keys_reach_the_active_game_after_switching_windows_and_toasts_never_take_activation(self):
        self.client = clientrig.Client(self.demo, token="t&gamequery=keys%26timing%26act%3Dmessage&act=play&act=play-zh")
        games = self.client.wait_window("Game_client", count=2, timeout=40)
        self.assertTrue(games, "two game windows did not open")
        by_title = {clientrig.title_of(w): w for w in games}
        first, second = by_title["Quellvarn-Server 1"], by_title["奎尔瓦恩-一区"]
        self.assertTrue(qvtest.wait_for(lambda: len(self.loads_of("1", self.mark)) and len(self.loads_of("2", self.mark)),
                                        timeout=30))

        # Each game page asks for a message box: a toast over it, which never becomes the active window; the game
        # under it keeps its keys.
        toasts = self.client.wait_window("Toast", timeout=20)
        self.assertTrue(toasts, "no toast")
        self.assertNotIn(qvtest.run("xdotool", "getactivewindow").stdout.strip(), {str(t) for t in toasts})
        mark = self.demo.mark()
        qvtest.run("xdotool", "key", "t")
        self.assertTrue(qvtest.wait_for(lambda: self.keys_in("1", mark) + self.keys_in("2", mark), timeout=10),
                        "a key typed while the toast showed reached no game")
        active_while_toast = set()
        while self.client.windows("Toast"):
            active_while_toast.add(qvtest.run("xdotool", "getactivewindow").stdout.strip())
            clientrig.settle(0.1)
        self.assertFalse(active_while_toast & {str(t) for t in toasts}, "a toast took activation")

        # Switching between the games by the window manager, then typing: the keys go to the active game's page.
        for n, (active, server) in enumerate(((first, "1"), (second, "2"), (first, "1"), (second, "2"))):
            key = "abcd"[n]
            mark = self.demo.mark()
            self.type_into(active, key)
            got = qvtest.wait_for(lambda: self.keys_in(server, mark), timeout=10)
            self.assertEqual(got, [key], "server %s after activation %d: %s" % (server, n, self.demo.reports(mark)))
            self.assertEqual(self.keys_in("2" if server == "1" else "1", mark), [])

        # The program ends with both game windows open: everything is freed (the sanitizer build checks).
        self.client.folder.proc.send_signal(signal.SIGTERM)
        self.assertEqual(self.client.wait_exit(timeout=60), 0)

    def test_a_toast_alive_when_the_program_ends_is_freed(self):
        self.client = clientrig.Client(self.demo, token="t&gamequery=act%3Dmessage&act=play")
        self.assertTrue(self.client.wait_window("Toast", timeout=60), "no toast")
        self.client.folder.proc.send_signal(signal.SIGTERM)
        self.assertEqual(self.client.wait_exit(timeout=60), 0)

    def test_a_crashed_login_page_comes_back_with_the_players_identity(self):
        self.client = clientrig.Client(self.demo)
        self.assertTrue(self.client.wait_window("Game_login", timeout=60), "no login window")
        self.assertTrue(qvtest.wait_for(lambda: self.demo.wait_report("uid", "10001", mark=self.mark, timeout=1),
                                        timeout=30), "the login page did not load")
        mark = self.demo.mark()
        self.assertTrue(kill_web_processes(self.client))
        self.assertTrue(qvtest.wait_for(lambda: self.demo.wait_report("uid", "10001", mark=mark, timeout=1),
                                        timeout=30), "the login page did not come back")
        self.client.folder.proc.send_signal(signal.SIGTERM)
        self.assertEqual(self.client.wait_exit(timeout=60), 0)

    def test_crashed_pages_reload_once_then_show_the_error_page_with_a_retry(self):
        self.client = clientrig.Client(self.demo, token="t&gamequery=keys%26timing&act=play")
        game = self.client.wait_window("Game_client", timeout=40)
        self.assertTrue(game, "no game window")
        game = game[0]
        self.assertTrue(qvtest.wait_for(lambda: self.loads_of("1", self.mark), timeout=30))
        # While the game runs, the hidden login page has let its web process go on purpose.
        self.assertTrue(qvtest.wait_for(lambda: len(engine_processes(self.client, "WebKitWebProcess")) == 1,
                                        timeout=30), "the login page kept its web process")
        logins = len([p for p in self.demo.since(self.mark) if p == LOGIN_PATH])

        # The game's web process dies: the game comes back by itself; the login page, ended on purpose, is not
        # taken for a crash and stays unloaded until the player returns.
        mark = self.demo.mark()
        self.assertTrue(kill_web_processes(self.client))
        self.assertTrue(qvtest.wait_for(lambda: self.loads_of("1", mark), timeout=30), "the game did not come back")
        clientrig.settle(2)
        self.assertEqual(len([p for p in self.demo.since(self.mark) if p == LOGIN_PATH]), logins)

        # Again within 30 s: the game shows the error page instead of reloading for ever.
        mark = self.demo.mark()
        self.assertTrue(kill_web_processes(self.client))
        node = lambda: self.client.control("Game_client", game, "cef_control") or {}
        self.assertTrue(qvtest.wait_for(lambda: node().get("page_error") == "crashed", timeout=30), node())
        clientrig.settle(2)
        self.assertEqual(self.loads_of("1", mark), [])
        # Its retry button has the keyboard: Enter brings the game back.
        self.type_into(game, "Return")
        self.assertTrue(qvtest.wait_for(lambda: self.loads_of("1", mark), timeout=30), "retry did nothing")
        self.assertTrue(qvtest.wait_for(lambda: node().get("page_error") is None, timeout=10), node())

        self.client.folder.proc.send_signal(signal.SIGTERM)
        self.assertEqual(self.client.wait_exit(timeout=60), 0)


if __name__ == "__main__":
    qvtest.main()
