"""The client on scaled desktops: the real program against the demo platform on a 3840x2160 screen with openbox.

Each desktop is one scale f: its windows, the docking offset and the controls under the pointer are f times the
skin's, while the login page keeps its designed CSS viewport with GTK's window scale as its devicePixelRatio.
QV_SCALE_SHOTS=<folder> keeps a screenshot of each desktop there.
"""
import os
import unittest

import clientrig
from clientrig import LOGIN_PATH, qvtest

DEMO = os.environ["QV_DEMO_PLATFORM"]
START_SIZE = (960, 600)
LOGIN_SIZE = (440, 340)
LOGIN_VIEWPORT = "440x310"
DOCK = (479, 218)

# name, the client's environment, the desktop's Xft.dpi, config.ini's [display] section, f, GTK's window scale
DESKTOPS = [
    ("gdk-scale-2", {"GDK_SCALE": "2"}, None, "", 2.0, 2),
    ("xft-dpi-144", {}, 144, "", 1.5, 1),
    ("xft-dpi-144-config-1", {}, 144, "[display]\nscale=1\n", 1.0, 1),
    ("config-1.5", {}, None, "[display]\nscale=150%\n", 1.5, 1),
]


def set_xft_dpi(dpi):
    if dpi:
        qvtest.run("xrdb", "-merge", input_text="Xft.dpi: %d\n" % dpi, check=True)
    else:
        qvtest.run("xrdb", "-load", "/dev/null", check=True)


class ScaleTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.demo = clientrig.DemoPlatform(DEMO)

    @classmethod
    def tearDownClass(cls):
        set_xft_dpi(None)
        cls.demo.stop()

    def setUp(self):
        self.clients = []

    def tearDown(self):
        for client in self.clients:
            client.cleanup()

    def near(self, actual, expected, what):
        """Equal to a pixel: a skin position times 1.5 may fall between two screen pixels."""
        self.assertTrue(all(abs(a - e) <= 1 for a, e in zip(actual, expected)),
                        "%s: %s, expected %s" % (what, actual, expected))

    def open_desktop(self, env, dpi, config, token):
        set_xft_dpi(dpi)
        mark = self.demo.mark()
        client = clientrig.Client(self.demo, token=token, extra_env=env, extra_config=config)
        self.clients.append(client)
        start = client.wait_window("Game_start")
        self.assertTrue(start, "no start window")
        login = client.wait_window("Game_login")
        self.assertTrue(login, "no login window")
        return client, start[0], login[0], mark

    def test_windows_docking_and_page_follow_the_desktop_scale(self):
        for name, env, dpi, config, f, window_scale in DESKTOPS:
            with self.subTest(desktop=name):
                client, start, login, mark = self.open_desktop(env, dpi, config, "t&size=1")
                sx, sy, sw, sh = qvtest.window_geometry(start)
                self.near((sw, sh), [v * f for v in START_SIZE], "start window size")
                docked = lambda: qvtest.window_geometry(login)
                qvtest.wait_for(lambda: all(abs(a - e) <= 1 for a, e in zip(
                    docked()[:2], (sx + DOCK[0] * f, sy + DOCK[1] * f))), timeout=10)
                lx, ly, lw, lh = docked()
                self.near((lx - sx, ly - sy), [v * f for v in DOCK], "docking offset")
                self.near((lw, lh), [v * f for v in LOGIN_SIZE], "login window size")
                # Controls in the inspect dump are where xdotool finds them: on the screen, f times the skin.
                close = qvtest.wait_for(lambda: client.control("Game_start", start, "btn_close"), timeout=10)
                self.assertTrue(close)
                self.assertGreaterEqual(close["rect"]["left"], sx)
                self.assertLessEqual(close["rect"]["left"] + close["rect"]["width"], sx + sw)

                # The page is measured while its view waits hidden, then at its size.
                seen = self.demo.wait_report("login-size", LOGIN_VIEWPORT, mark=mark, timeout=30)
                self.assertTrue(seen, [r for r in self.demo.reports(mark) if r[0] == "login-size"])
                self.assertEqual(seen[2], str(window_scale), seen)

                shots = os.environ.get("QV_SCALE_SHOTS")
                if shots:
                    os.makedirs(shots, exist_ok=True)
                    clientrig.settle(1.5)
                    clientrig.screenshot(os.path.join(shots, "%s.png" % name))
                qvtest.close_window(start)
                self.assertEqual(client.wait_exit(), 0)

    def test_clicks_land_on_the_refresh_and_close_buttons_at_one_and_a_half(self):
        client, start, login, mark = self.open_desktop({}, 144, "", "t")
        login_loads = lambda: [p for p in self.demo.since(mark) if p == LOGIN_PATH]
        self.assertTrue(qvtest.wait_for(lambda: len(login_loads()) == 1, timeout=20))
        client.click_control("Game_login", login, "btn_refresh")
        self.assertTrue(qvtest.wait_for(lambda: len(login_loads()) == 2, timeout=20), "the refresh click missed")
        client.click_control("Game_start", start, "btn_close")
        self.assertEqual(client.wait_exit(), 0, "the close click missed")


if __name__ == "__main__":
    qvtest.main()
