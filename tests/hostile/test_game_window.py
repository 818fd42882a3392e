"""The game window's controls on the real client under Xvfb with openbox, against the hostile site's pages: full
screen asked for by the page, by F11 and ended by Escape or the window manager, in step with _NET_WM_STATE; games
closed in full screen or just after it, and a web process killed in full screen, leave the client running; zoom keys
and the wheel change the page's viewport, and the level is back after a restart; the pointer lock; text composed
through the input method reaches the page."""
import os
import signal
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "forms_e2e"))
import clientrig  # noqa: E402
from clientrig import qvtest  # noqa: E402
from site_test import SiteTest  # noqa: E402

SCREEN = (1920, 1080)


def fullscreen(wid):
    return "_NET_WM_STATE_FULLSCREEN" in clientrig.net_wm_state(wid)


def maximized(wid):
    state = clientrig.net_wm_state(wid)
    return "_NET_WM_STATE_MAXIMIZED_HORZ" in state and "_NET_WM_STATE_FULLSCREEN" not in state


def key(*keys):
    qvtest.run("xdotool", "key", *keys)


class GameWindowTest(SiteTest):
    def mark_now(self):
        self.mark = len(self.site.requests)

    def wait_state(self, wid, predicate, what):
        self.assertTrue(qvtest.wait_for(lambda: predicate(wid), timeout=15),
                        "%s: %s" % (what, clientrig.net_wm_state(wid)))

    def open_game(self, client, timeout=60):
        """The controls game's window, once its page has loaded: (window id, the page's ready report)."""
        game = client.wait_window("Game_client", timeout=timeout)
        self.assertTrue(game, "no game window")
        ready = self.wait_report("game", "ready", timeout=timeout)
        self.wait_state(game[0], maximized, "the game opens maximized")
        return game[0], ready

    def page_to_full_screen(self, client, game):
        self.mark_now()
        client.click_control("Game_client", game, "cef_control")
        self.wait_report("fs", "true")
        self.wait_state(game, fullscreen, "the page's full screen is the window's")

    def screenshot(self, name):
        keep = os.environ.get("QV_KEEP_OUTPUT")
        if keep:
            os.makedirs(keep, exist_ok=True)
            clientrig.screenshot(os.path.join(keep, name))

    def test_full_screen_ends_with_the_windows_back_in_place(self):
        client = self.start("fullscreen")
        login = client.wait_window("Game_login")
        self.assertTrue(login)
        self.wait_report("ready", "login")
        docked = qvtest.window_geometry(login[0])
        client.click_control("Game_login", login[0], "cef_control")
        self.wait_report("fs", "login", "true")
        self.assertTrue(qvtest.wait_for(lambda: qvtest.window_geometry(login[0])[2:] == SCREEN, timeout=10),
                        qvtest.window_geometry(login[0]))
        key("Escape")
        self.wait_report("fs", "login", "false")
        self.assertTrue(qvtest.wait_for(lambda: qvtest.window_geometry(login[0]) == docked, timeout=10),
                        "login window at %s, docked at %s" % (qvtest.window_geometry(login[0]), docked))

        # The page goes on to a game: its requestFullscreen makes the maximized game window full screen.
        game = client.wait_window("Game_client", timeout=40)
        self.assertTrue(game)
        game = game[0]
        self.wait_state(game, maximized, "the game opens maximized")
        self.wait_report("ready", "game")
        self.mark_now()
        client.click_control("Game_client", game, "cef_control")
        self.wait_report("fs", "game", "true")
        self.wait_state(game, fullscreen, "page full screen")
        self.assertTrue(qvtest.wait_for(lambda: qvtest.window_geometry(game)[2:] == SCREEN, timeout=10),
                        qvtest.window_geometry(game))
        clientrig.settle(1.0)
        self.screenshot("game-fullscreen.png")

        # Escape: the page hears it left, the window is maximized again.
        self.mark_now()
        key("Escape")
        self.wait_report("fs", "game", "false")
        self.wait_state(game, maximized, "after Escape")
        self.screenshot("game-after-fullscreen.png")

        # F11 puts the whole window in full screen and back; the page is not asked.
        self.mark_now()
        clientrig.activate(game)
        key("F11")
        self.wait_state(game, fullscreen, "after F11")
        key("F11")
        self.wait_state(game, maximized, "after the second F11")
        self.assertIsNone(self.site.report("fs", since=self.mark))

        # The window manager ends the page's full screen: the page hears it too.
        client.click_control("Game_client", game, "cef_control")
        self.wait_report("fs", "game", "true")
        self.wait_state(game, fullscreen, "page full screen again")
        self.mark_now()
        qvtest.run("wmctrl", "-i", "-r", hex(game), "-b", "remove,fullscreen")
        self.wait_report("fs", "game", "false")
        self.wait_state(game, maximized, "after the window manager's un-full-screen")
        self.close(client)

    def test_games_closed_in_full_screen_or_just_after_leave_the_client_running(self):
        client = self.start("controls")
        for round_ in range(20):
            with self.subTest(round=round_):
                self.mark_now()
                game, _ = self.open_game(client)
                self.page_to_full_screen(client, game)
                if round_ % 2:
                    key("Escape")  # the exit is still under way when the window goes
                qvtest.close_window(game)
                self.assertTrue(qvtest.wait_for(lambda: game not in client.windows("Game_client"), timeout=20),
                                "the game window stayed")
                self.assertIsNone(client.folder.proc.poll(), "the client ended")
        self.close(client)

    def kill_the_page_in_full_screen(self):
        """A game in full screen whose web process is killed: (client, game window) once the page is loaded again.

        Only the game's own web processes are killed. The login page's would be loaded again too, and this login
        page opens the game on every load: a second game window would come up over the first one and take the
        clicks meant for it."""
        client = self.start("controls")
        self.wait_report("ready", "login")
        # The page opens its game seconds after it reported: every web process now is the login view's.
        login_processes = set(client.web_processes())
        game, _ = self.open_game(client)
        self.page_to_full_screen(client, game)
        self.mark_now()
        game_processes = set(client.web_processes()) - login_processes
        self.assertTrue(game_processes, "the game has no web process of its own")
        for pid in game_processes:
            os.kill(pid, signal.SIGKILL)
        self.wait_state(game, maximized, "after the web process ended")
        self.wait_report("game", "ready", timeout=60)  # the page is loaded again
        self.assertIsNone(client.folder.proc.poll())
        return client, game

    def test_a_web_process_killed_in_full_screen_leaves_full_screen_and_the_client_running(self):
        client, _ = self.kill_the_page_in_full_screen()
        self.close(client)

    def test_the_page_loaded_again_after_its_web_process_was_killed_goes_full_screen(self):
        client, game = self.kill_the_page_in_full_screen()
        self.page_to_full_screen(client, game)
        self.assertEqual(client.windows("Game_client"), [game], "one game window, the killed page's")
        self.close(client)

    def test_zoom_keys_and_the_wheel_change_the_viewport_and_the_level_is_back_after_a_restart(self):
        client = self.start("controls")
        game, ready = self.open_game(client)
        width = int(ready[2])
        self.assertEqual(ready[3], "function", "navigator.getGamepads")
        clientrig.activate(game)

        def zoomed_width(percent):
            report = self.wait_report("width")
            self.assertAlmostEqual(int(report[1]), width * 100 / percent, delta=2)

        self.mark_now()
        key("ctrl+plus")
        zoomed_width(110)
        self.mark_now()
        r = qvtest.wait_for(lambda: client.control("Game_client", game, "cef_control"), timeout=10)["rect"]
        qvtest.run("xdotool", "mousemove", "--sync", str(r["left"] + r["width"] // 2), str(r["top"] + r["height"] // 2))
        qvtest.run("xdotool", "keydown", "ctrl", "click", "4", "keyup", "ctrl")
        zoomed_width(125)
        self.close(client)
        zoom_file = client.folder.path("cef_temp", "zoom.ini")
        self.assertEqual(clientrig.read_text(zoom_file), "127.0.0.3:%d=125\n" % self.site.port)

        self.mark_now()
        client.restart()
        game, ready = self.open_game(client)
        self.assertAlmostEqual(int(ready[2]), width / 1.25, delta=2)
        clientrig.activate(game)
        self.mark_now()
        key("ctrl+0")
        zoomed_width(100)
        self.close(client)
        self.assertEqual(clientrig.read_text(zoom_file), "")

    def test_the_pointer_lock_is_freed_by_escape_before_full_screen_and_comes_back_with_a_click(self):
        client = self.start("controls")
        game, _ = self.open_game(client)
        self.page_to_full_screen(client, game)
        self.mark_now()
        client.click_control("Game_client", game, "cef_control")
        self.wait_report("lock", "true")

        # The first Escape frees the pointer; the game stays full screen until the second.
        self.mark_now()
        key("Escape")
        self.wait_report("lock", "false")
        clientrig.settle(0.5)
        self.assertTrue(fullscreen(game))
        self.assertIsNone(self.site.report("fs", since=self.mark))

        # Switching away loses the lock; back and a click in, the game has it again.
        client.click_control("Game_client", game, "cef_control")
        self.wait_report("lock", "true")
        self.mark_now()
        other = subprocess.Popen(["xmessage", "-name", "qv-other", "-center", "elsewhere"],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            wid = qvtest.wait_for(lambda: qvtest.search_windows(classname="qv-other"), timeout=10)
            self.assertTrue(wid, "xmessage did not show")
            clientrig.activate(wid[0])
            self.wait_report("lock", "false")
        finally:
            other.kill()
            other.wait()
        self.mark_now()
        client.click_control("Game_client", game, "cef_control")
        self.wait_report("lock", "true")

        self.mark_now()
        key("Escape")
        self.wait_report("lock", "false")
        key("Escape")
        self.wait_report("fs", "false")
        self.wait_state(game, maximized, "after the second Escape")
        self.close(client)

    def test_text_composed_through_the_input_method_reaches_the_page(self):
        # GTK's own input method: Ctrl+Shift+U, the code point, space. Our shortcuts must leave its keys alone.
        client = self.start("controls", extra_env={"GTK_IM_MODULE": "gtk-im-context-simple"})
        game, _ = self.open_game(client)
        r = client.control("Game_client", game, "cef_control")["rect"]
        clientrig.activate(game)
        qvtest.run("xdotool", "mousemove", "--sync", str(r["left"] + 450), str(r["top"] + 220))
        qvtest.run("xdotool", "click", "1")

        def compose(code):
            key("ctrl+shift+u")
            qvtest.run("xdotool", "type", code)
            key("space")

        # The engine turns the input method on once the page says a field has the focus: a plain letter that reached
        # the page shows that it has.
        self.mark_now()
        qvtest.run("xdotool", "type", "a")
        self.wait_report("text", "a")
        self.mark_now()
        compose("4e2d")
        self.wait_report("text", "a\u4e2d")
        # In the window's full screen, and with the zoom keys used in between, the field still gets composed text.
        key("F11")
        self.wait_state(game, fullscreen, "after F11")
        self.mark_now()
        key("ctrl+plus")
        self.assertAlmostEqual(int(self.wait_report("width")[1]), SCREEN[0] / 1.1, delta=2)
        self.mark_now()
        compose("6587")
        self.wait_report("text", "a\u4e2d\u6587")
        # Escape outside the page's own full screen belongs to the input method: it drops the sequence begun, and the
        # window stays full screen.
        self.mark_now()
        key("ctrl+shift+u")
        qvtest.run("xdotool", "type", "4e2d")
        key("Escape")
        qvtest.run("xdotool", "type", "x")
        self.wait_report("text", "a\u4e2d\u6587x")  # the field shows the sequence while it is typed, then drops it
        self.assertTrue(fullscreen(game))
        key("ctrl+0")
        key("F11")
        self.wait_state(game, maximized, "after the second F11")
        self.close(client)


if __name__ == "__main__":
    qvtest.main()
