"""The start, login and game windows of the real program against the demo platform, under Xvfb with openbox."""
import json
import os
import unittest

import clientrig
from clientrig import LOGIN_PATH, qvtest

DEMO = os.environ["QV_DEMO_PLATFORM"]
DOCK = (479, 218)


class FormsTest(unittest.TestCase):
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

    def start(self, token):
        self.client = clientrig.Client(self.demo, token=token)
        return self.client

    def login_requests(self):
        return [p for p in self.demo.since(self.mark) if p == LOGIN_PATH]

    def assert_docked(self, start_wid, login_wid):
        sx, sy, _, _ = qvtest.window_geometry(start_wid)
        docked = qvtest.wait_for(
            lambda: qvtest.window_geometry(login_wid)[:2] == (sx + DOCK[0], sy + DOCK[1]), timeout=10)
        self.assertTrue(docked, "login window at %s, start window at %s" %
                        (qvtest.window_geometry(login_wid)[:2], (sx, sy)))

    def test_login_view_shows_after_load_docked_follows_the_start_window_and_closes_with_0(self):
        # hold keeps the login page's load from ending for a while: the login window must wait for it.
        client = self.start("demo-token&hold=2500")
        start = client.wait_window("Game_start")
        self.assertTrue(start, "no start window")
        self.assertEqual(clientrig.title_of(start[0]), "Quellvarn")
        self.assertTrue(qvtest.wait_for(self.login_requests, timeout=30), "the login page was never requested")
        clientrig.settle(1.0)
        self.assertEqual(client.windows("Game_login"), [], "the login window showed before its page loaded")

        login = client.wait_window("Game_login")
        self.assertTrue(login, "the login window never showed")
        self.assert_docked(start[0], login[0])
        # What the page received: the identity from config.ini, the token only by its length.
        self.assertTrue(self.demo.wait_report("uid", "10001", "suid", "s1", "token-length", "10", mark=self.mark))
        self.assertNotIn("demo-token", clientrig.read_text(self.demo.log))

        for x, y in ((100, 60), (700, 300)):
            qvtest.run("xdotool", "windowmove", "--sync", str(start[0]), str(x), str(y))
            self.assertTrue(qvtest.wait_for(lambda: qvtest.window_geometry(start[0])[:2] == (x, y), timeout=10))
            self.assert_docked(start[0], login[0])
            self.assertTrue(client.windows("Game_login"))

        client.click_control("Game_start", start[0], "btn_close")
        self.assertEqual(client.wait_exit(), 0)

    def test_service_pages_stay_out_pop_ups_reach_the_system_browser_and_message_box_replies(self):
        # Script clicks the links first (no gesture of the player's), then the player clicks "Top up" (tap=).
        client = self.start("t&act=link-kefu&act=popup-file&act=popup-pay&act=hello&tap=popup-pay")
        start = client.wait_window("Game_start")
        login = client.wait_window("Game_login")
        self.assertTrue(login)
        reply = self.demo.wait_report("reply", mark=self.mark, timeout=30)
        self.assertEqual(reply[:2], ["reply", "ok"], reply)
        self.assertEqual(json.loads(reply[2]), {"message": "Success."})
        self.assertTrue(client.wait_window("Toast", timeout=10), "no toast window")
        for action in ("link-kefu", "popup-file", "popup-pay", "hello"):
            self.assertIn(["clicked", action, "found"], [r[:3] for r in self.demo.reports(self.mark)])
        # A pop-up that script asked for on its own never leaves the client.
        clientrig.settle(0.5)
        self.assertEqual(client.browser_opened(), [])

        self.assertTrue(client.wait_hidden("Toast", timeout=15), "the toast stayed")
        client.click_control("Game_login", login[0], "cef_control")
        self.assertTrue(self.demo.wait_report("tapped", "popup-pay", "found", mark=self.mark, timeout=10))
        pay = self.demo.address(2, "/pay/")
        self.assertTrue(qvtest.wait_for(lambda: client.browser_opened(), timeout=10), "the system browser got nothing")
        clientrig.settle(0.5)
        # Only the web pop-up the player asked for, never the local file; and no service page reached the server, in
        # place or not.
        self.assertEqual(client.browser_opened(), [pay])
        paths = self.demo.since(self.mark)
        self.assertNotIn("/kefu/", paths)
        self.assertNotIn("/pay/", paths)
        self.assertEqual(len(self.login_requests()), 1)
        self.assertTrue(client.windows("Game_login"))

        qvtest.close_window(start[0])
        self.assertEqual(client.wait_exit(), 0)

    def test_game_windows_open_maximized_mute_when_inactive_and_close_back_to_login(self):
        # Two game addresses, each game page asking for a message box once loaded.
        client = self.start("t&gamequery=act%3Dmessage%26size&act=play&act=play-zh")
        start = client.wait_window("Game_start")
        self.assertTrue(start)
        games = client.wait_window("Game_client", count=2, timeout=40)
        self.assertTrue(games, "two game windows did not open")
        by_title = {clientrig.title_of(w): w for w in games}
        self.assertEqual(set(by_title), {"Quellvarn-Server 1", "奎尔瓦恩-一区"})
        first, second = by_title["Quellvarn-Server 1"], by_title["奎尔瓦恩-一区"]
        self.assertTrue(client.wait_hidden("Game_start"), "the start window stayed")
        self.assertTrue(client.wait_hidden("Game_login"), "the login window stayed")
        for wid in games:
            self.assertTrue(qvtest.wait_for(lambda: "_NET_WM_STATE_MAXIMIZED_HORZ" in clientrig.net_wm_state(wid)
                                            and "_NET_WM_STATE_MAXIMIZED_VERT" in clientrig.net_wm_state(wid),
                                            timeout=10), clientrig.net_wm_state(wid))
        # The page fills the maximized window's browser control (it opens restored, then maximizes).
        control = client.control("Game_client", first, "cef_control")["rect"]
        size = "%dx%d" % (control["width"], control["height"])
        self.assertTrue(self.demo.wait_report("game-size", size, mark=self.mark, timeout=10),
                        "the page never got the size %s: %s" % (size, self.demo.reports(self.mark)))
        # Both game pages got their message box answered.
        replies = qvtest.wait_for(lambda: (lambda r: r if len(r) >= 2 else None)(
            [r for r in self.demo.reports(self.mark) if r[0] == "game-reply"]), timeout=30)
        self.assertTrue(replies, self.demo.reports(self.mark))
        for reply in replies:
            self.assertEqual(reply[1], "ok", reply)
            self.assertEqual(json.loads(reply[2]), {"message": "Success."})
        self.assertTrue(client.wait_window("Toast", timeout=10), "no toast over the game")

        # The active game plays, the other is muted; activation turns it around.
        for active, inactive in ((first, second), (second, first), (first, second)):
            clientrig.activate(active)
            ok = qvtest.wait_for(lambda: client.audio_muted(active) is False and client.audio_muted(inactive) is True,
                                 timeout=10)
            self.assertTrue(ok, "active %s muted=%s, inactive %s muted=%s" % (
                active, client.audio_muted(active), inactive, client.audio_muted(inactive)))

        logins = len(self.login_requests())
        client.click_control("Game_client", first, "btn_close")
        self.assertTrue(qvtest.wait_for(lambda: first not in client.windows("Game_client"), timeout=10))
        login = client.wait_window("Game_login", timeout=20)
        self.assertTrue(login, "the login window did not come back")
        self.assertEqual(client.wait_window("Game_start", timeout=10), start)
        self.assertTrue(qvtest.wait_for(lambda: len(self.login_requests()) == logins + 1, timeout=20),
                        "the login page was not reloaded")
        self.assert_docked(start[0], login[0])
        self.assertTrue(qvtest.wait_for(lambda: client.windows("Game_client") == [second], timeout=10),
                        "the other game window went too: %s %s" % (
                            client.windows("Game_client", only_visible=False), clientrig.net_wm_state(second)))

        qvtest.close_window(start[0])
        self.assertEqual(client.wait_exit(), 0)

    def test_login_page_lets_its_web_process_go_while_playing_and_answers_message_boxes_after_coming_back(self):
        # The login page opens the game; after every reload it asks for a message box.
        client = self.start("t&act=play&react=hello")
        start = client.wait_window("Game_start")
        self.assertTrue(start)
        game = client.wait_window("Game_client", timeout=40)
        self.assertTrue(game, "the game window did not open")
        self.assertTrue(client.wait_hidden("Game_login"), "the login window stayed")
        # While the game runs, only the game page keeps a web process.
        self.assertTrue(qvtest.wait_for(lambda: len(client.web_processes()) == 1, timeout=20),
                        "web processes while playing: %s" % client.web_processes())
        clientrig.settle(1.0)
        self.assertEqual(client.windows("Game_login"), [], "the login window showed while the game runs")
        self.assertEqual(len(client.web_processes()), 1)

        logins = len(self.login_requests())
        client.click_control("Game_client", game[0], "btn_close")
        login = client.wait_window("Game_login", timeout=20)
        self.assertTrue(login, "the login window did not come back")
        self.assertEqual(client.wait_window("Game_start", timeout=10), start)
        self.assertTrue(qvtest.wait_for(lambda: len(self.login_requests()) == logins + 1, timeout=20),
                        "the login page was not reloaded")
        self.assert_docked(start[0], login[0])
        # The reloaded page, in a new web process, still reaches "ShowMessageBox".
        self.assertTrue(self.demo.wait_report("reclicked", "hello", "found", mark=self.mark, timeout=30),
                        self.demo.reports(self.mark))
        reply = self.demo.wait_report("reply", mark=self.mark, timeout=30)
        self.assertEqual(reply[:2], ["reply", "ok"], reply)
        self.assertEqual(json.loads(reply[2]), {"message": "Success."})
        self.assertTrue(client.wait_window("Toast", timeout=10), "no toast over the login window")

        qvtest.close_window(start[0])
        self.assertEqual(client.wait_exit(), 0)


if __name__ == "__main__":
    qvtest.main()
