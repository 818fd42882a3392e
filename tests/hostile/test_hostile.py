"""Hostile pages stay harmless: the real client against a misbehaving HTTPS site on 127.0.0.1, under Xvfb with
openbox. Each test drives one or more of the ways a page (or what it embeds) attacks the client and measures what
the client promises: bounded work and memory, what reaches the system browser, what the windows show."""
import glob
import json
import os
import signal
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "forms_e2e"))
import clientrig  # noqa: E402
from clientrig import qvtest  # noqa: E402
from hostile_site import HostileSite, make_certificate  # noqa: E402
from pages import site_pages  # noqa: E402
from site_test import SiteTest  # noqa: E402

MB = 1024 * 1024
# The client's limit for the network process (CefManager::kNetworkProcessMemoryLimitMb).
NETWORK_PROCESS_LIMIT_MB = 1024


def web_process_limit_mb(client):
    """The client's limit for a web process, as its cef.log has it (a quarter of the machine's memory, at least
    1.5 GB); the engine looks twice a second."""
    log = os.path.join(client.folder.path("cef_temp"), "cef.log")
    line = qvtest.wait_for(lambda: next((l for l in clientrig.read_text(log).splitlines()
                                         if l.startswith("Web process memory limit: ")), None), timeout=15)
    assert line, clientrig.read_text(log)
    return int(line.split(": ")[1].split()[0])


def proc_status(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            return dict(line.split(":", 1) for line in f if ":" in line)
    except OSError:
        return {}


def kib(status, key):
    return int(status.get(key, "0 kB").split()[0]) if status else 0


def descendants(pid):
    """(pid, name) of every process below pid."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            status = proc_status(int(entry))
            if status:
                children.setdefault(int(status["PPid"].strip()), []).append((int(entry), status["Name"].strip()))
    found, todo = [], [pid]
    while todo:
        for child in children.get(todo.pop(), []):
            found.append(child)
            todo.append(child[0])
    return found


def web_processes(pid):
    return [p for p, name in descendants(pid) if name.startswith("WebKitWebProces")]


def network_processes(pid):
    return [p for p, name in descendants(pid) if name.startswith("WebKitNetwork")]


def files_holding(folder, text):
    """The files under folder whose bytes hold text."""
    found = []
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            try:
                with open(path, "rb") as f:
                    if text.encode() in f.read():
                        found.append(os.path.relpath(path, folder))
            except OSError:
                pass
    return found


class HostileTest(SiteTest):
    def toast_texts(self, client):
        texts = []
        for path in glob.glob(os.path.join(client.inspect_dir, "Toast-*.json")):
            info = client.dump("Toast", int(path.rsplit("-", 1)[1].split(".")[0]))
            node = info and next(iter(find(info["root"], "content")), None)
            if node:
                texts.append(node.get("text", ""))
        return texts

    def test_message_floods_stay_bounded_and_only_frames_of_the_hosts_get_the_bridge(self):
        client = self.start("bridge")
        self.assertTrue(client.wait_window("Game_login"), "the login window never showed")
        pid = client.folder.proc.pid
        rss_before = kib(proc_status(pid), "VmRSS")

        # The main frame and a frame of its own host get ClientBridge; a frame of another site does not.
        for who, kind in (("main", "object"), ("same", "object"), ("foreign", "undefined")):
            self.assertEqual(self.wait_report("frame", who)[2], kind, who)

        # 10 MB and 100 MB messages are refused in the page with their own error and never answered.
        for size in ("10", "100"):
            self.assertEqual(self.wait_report("big", size)[2], "Message too long.")

        # A burst of 1000 calls: every call answered, quickly, with no more toasts on screen than the guard allows.
        most_toasts = 0
        deadline = time.monotonic() + 60
        while not self.site.report("burst", since=self.mark) and time.monotonic() < deadline:
            most_toasts = max(most_toasts, len(client.windows("Toast")))
            time.sleep(0.05)
        burst = self.wait_report("burst", timeout=1)
        self.assertEqual(burst[1], "1000")
        # Generous for a loaded machine: the same burst froze the window for about 23 s when each call built a toast.
        self.assertLess(int(burst[2]), 8000, burst)
        self.assertLessEqual(most_toasts, 5)  # the flood guard's limit on screen for one window
        self.assertIsNone(self.site.report("big-answered", since=self.mark))

        # The first toast showed the 5000-character message (its JSON text, quotes included) cut to 300 characters
        # and an ellipsis.
        long_text = '"' + "L" * 299 + "\u2026"
        self.assertTrue(qvtest.wait_for(lambda: long_text in self.toast_texts(client), timeout=10),
                        [t[:20] + "... (%d)" % len(t) for t in self.toast_texts(client)])

        # The client's memory stays where it was (it reached 858 MB when the big texts got through).
        peak = kib(proc_status(pid), "VmHWM")
        self.assertLess(peak - rss_before, 200 * 1024, "peak %d kB, %d kB before" % (peak, rss_before))

        # cef.log says whether the web process runs in the sandbox, and says it as the process tree has it.
        sandboxed = any(name == "bwrap" for _, name in descendants(pid))
        log = os.path.join(client.folder.path("cef_temp"), "cef.log")
        line = qvtest.wait_for(lambda: next((l for l in clientrig.read_text(log).splitlines()
                                             if l.startswith("Web process sandbox: ") and "first web" not in l), None),
                               timeout=15)
        self.assertTrue(line, clientrig.read_text(log))
        self.assertEqual(line.startswith("Web process sandbox: in effect"), sandboxed, line)

        self.close(client)

    def test_pop_ups_and_game_addresses_stay_on_the_web_and_the_system_browser_gets_a_few(self):
        client = self.start("popups")
        # The login page first opens 500 pop-ups, each loaded in place and replaced by the next: in the sanitizer
        # build on a loaded machine that alone takes 20 s and more before the page goes on to the game.
        games = client.wait_window("Game_client", timeout=120)
        self.assertTrue(games, "no game window")
        # The game page opened file:///etc/passwd and file:///root/ as pop-ups: dropped, the game page stays and
        # its web pop-up replaces it afterwards.
        self.assertEqual(self.wait_report("game-alive")[1], "play")
        self.assertEqual(self.wait_report("game2")[1], "object")
        self.assertEqual(self.site.report("game", "bridge", since=self.mark)[2], "object")
        # data:, about: and custom-scheme frames carrying "m=game" opened nothing: one game window, the real one.
        clientrig.settle(1.0)
        self.assertEqual(client.windows("Game_client"), games[:1])
        self.assertEqual(clientrig.title_of(games[0]), "Hostile-Test")
        # 1000 pop-ups, half from a frame of another site, none of them the player's doing: none reached the system
        # browser.
        clientrig.settle(2.0)
        self.assertEqual(client.browser_opened(), [])
        self.close(client)

    def assert_no_game_window_for(self, client, seconds):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            self.assertEqual(client.windows("Game_client", only_visible=False), [])
            time.sleep(0.1)

    def login_view(self, client):
        login = client.wait_window("Game_login", timeout=30)
        self.assertTrue(login, "the login window never showed")
        self.assertTrue(client.wait_hidden("Toast", timeout=15))
        return login[0]

    def test_addresses_beyond_the_limit_are_refused_and_titles_are_cut(self):
        client = self.start("longtitle")
        start = client.wait_window("Game_start")
        login = self.login_view(client)
        self.wait_report("long", "sent")
        # The UI thread keeps up meanwhile: the login window follows the start window as it moves.
        for x, y in ((120, 80), (300, 160)):
            qvtest.run("xdotool", "windowmove", "--sync", str(start[0]), str(x), str(y))
            docked = lambda: qvtest.window_geometry(login)[:2] == (x + 479, y + 218)
            self.assertTrue(qvtest.wait_for(docked, timeout=5), qvtest.window_geometry(login))
        # The 40 MB address reached nobody; the 1 MB one opened a game whose title was cut to 255 characters and
        # an ellipsis.
        game = client.wait_window("Game_client", timeout=40)
        self.assertTrue(game, "no game window")
        title = clientrig.title_of(game[0])
        self.assertEqual(title, "T" * 255 + "\u2026")
        self.assertEqual(len(client.windows("Game_client", only_visible=False)), 1)
        self.assertFalse([p for p in self.site.requests[self.mark:] if "A" * 64 in p])
        self.close(client)

    def test_only_the_login_page_and_frames_of_the_hosts_open_games(self):
        client = self.start("foreigngame")
        self.wait_report("login", "foreigngame")
        # Both frames of the other site navigated themselves to their game addresses: nothing opened, and nothing
        # loaded them (a game window would have, and given them the bridge).
        found = qvtest.wait_for(lambda: len([r for r in self.site.reports(self.mark)
                                             if r[:1] == ["framego"] and r[1].endswith(":%d" % self.site.foreign_port)]) == 2,
                                timeout=30)
        self.assertTrue(found, self.site.reports(self.mark))
        # The platform's frame follows 2.5 s later with the real game: that one opens, and only that one.
        game = client.wait_window("Game_client", timeout=40)
        self.assertTrue(game)
        self.assertEqual(self.wait_report("game", "bridge")[2], "object")
        clientrig.settle(1.0)
        self.assertEqual(client.windows("Game_client", only_visible=False), game[:1])
        self.assertEqual(clientrig.title_of(game[0]), "Hostile-Test")
        paths = self.site.requests[self.mark:]
        self.assertFalse([p for p in paths if p.startswith(("/evil/", "/evil2/"))], paths)
        self.close(client)

        # A frame of another site sends the whole login view to its own page (the engine lets it), and that page
        # asks for a game: refused all the same.
        self.mark = len(self.site.requests)
        client = self.start("takeover")
        self.wait_report("taken", "127.0.0.1:%d" % self.site.foreign_port)
        self.assert_no_game_window_for(client, 3.0)
        self.assertFalse([p for p in self.site.requests[self.mark:] if p.startswith("/evil3/")])
        self.close(client)

    def test_pop_ups_of_a_foreign_frame_never_replace_the_login_page(self):
        client = self.start("lookalike")
        login = self.login_view(client)
        self.wait_report("lookframe", "ready")
        client.click_control("Game_login", login, "cef_control")
        self.wait_report("lookframe", "clicked")
        mark = len(self.site.requests)
        clientrig.settle(2.0)
        # The login view still shows the login page, which goes on reporting from there.
        self.assertTrue(self.site.report("alive", "_game_s_wdAccess_", since=mark), self.site.reports(mark))
        self.assertFalse([p for p in self.site.requests[self.mark:] if p.startswith("/lookalike")])
        # Only the pop-up the player's click asked for reached the system browser.
        self.assertEqual(client.browser_opened(), [self.site.address(0, "/lookalike?click")])
        self.close(client)

    def test_chained_pop_ups_reach_the_system_browser_only_by_the_players_click_and_a_few_at_a_time(self):
        client = self.start("chain")
        login = self.login_view(client)
        self.wait_report("chain", "6")
        clientrig.settle(1.0)
        self.assertEqual(client.browser_opened(), [], "pop-ups without the player's gesture left the client")
        client.click_control("Game_login", login, "cef_control")
        self.wait_report("chain", "clicked")
        self.assertTrue(qvtest.wait_for(client.browser_opened, timeout=10), "the player's click reached no browser")
        clientrig.settle(2.0)
        # The first of the twenty, as many as the rate limit allows (or the engine lets one gesture open).
        opened = client.browser_opened()
        self.assertLessEqual(len(opened), 5)
        self.assertEqual(opened, [self.site.address(2, "/pay/?click%d" % i) for i in range(len(opened))])
        self.close(client)

    def test_game_windows_are_bounded(self):
        client = self.start("manygames")
        games = client.wait_window("Game_client", count=3, timeout=60)
        self.assertTrue(games, "three game windows did not open")
        self.assertEqual(len([r for r in self.site.reports(self.mark) if r[:1] == ["framego"]]), 8)
        clientrig.settle(3.0)
        self.assertEqual(len(client.windows("Game_client", only_visible=False)), 3)
        # The game pages and, until it is let go, the login page: no web process beyond those.
        self.assertLessEqual(len(web_processes(client.folder.proc.pid)), 4)
        log = os.path.join(client.folder.path("cef_temp"), "cef.log")
        refused = [l for l in clientrig.read_text(log).splitlines() if l.startswith("Game address refused")]
        self.assertEqual(len(refused), 5, clientrig.read_text(log))
        self.assertFalse([l for l in refused if "127.0.0" in l or "Many" in l], refused)
        self.close(client)

    def test_a_game_the_player_closed_is_not_reopened_by_the_page_alone(self):
        client = self.start("trap")
        game = client.wait_window("Game_client", timeout=40)
        self.assertTrue(game, "the page did not open its game")
        mark = len(self.site.requests)
        qvtest.close_window(game[0])
        login = self.login_view(client)
        # The reloaded page sends itself to the game again at once: refused, for as long as the test watches.
        self.assertTrue(qvtest.wait_for(lambda: self.site.report("trap", "load", since=mark), timeout=30))
        self.assert_no_game_window_for(client, 3.5)
        # The player's own click opens it.
        client.click_control("Game_login", login, "cef_control")
        game = client.wait_window("Game_client", timeout=20)
        self.assertTrue(game, "the player's click opened no game")
        self.assertEqual(clientrig.title_of(game[0]), "Hostile-Test&click")
        self.assertEqual(client.browser_opened(), [])
        self.close(client)

    def test_the_named_certificate_stands_in_for_an_issuer_only(self):
        # Certificates for the configured hosts that would be refused from a trusted issuer are refused here too.
        ips = "IP:127.0.0.1,IP:127.0.0.2,IP:127.0.0.3"
        for name, san, start, end in (("expired", ips, "20200101000000Z", "20200201000000Z"),
                                      ("not-yet-valid", ips, "20991201000000Z", "20991231000000Z"),
                                      ("other-name", "IP:127.0.0.9,DNS:elsewhere.test", None, None)):
            with self.subTest(name):
                cert, key = make_certificate(self.site.dir, name, san, start, end)
                site = HostileSite(cert, key)
                site.pages = site_pages(site)
                try:
                    client = self.start("bridge", site=site)
                    self.assertTrue(qvtest.wait_for(lambda: site.tls_failures > 0, timeout=40),
                                    "the client never tried the site")
                    clientrig.settle(1.0)
                    self.assertEqual(site.requests, [])
                    self.close(client)
                finally:
                    site.stop()

    def test_a_page_that_allocates_without_end_ends_its_web_process_at_the_limit(self):
        client = self.start("hog")
        self.wait_report("hog", "start")
        limit_mb = web_process_limit_mb(client)
        pid = client.folder.proc.pid
        watched = web_processes(pid)
        self.assertTrue(watched)
        peak_mb = 0
        end = time.monotonic() + 120 + limit_mb / 100
        while all(proc_status(p) for p in watched) and time.monotonic() < end:
            rss = max(kib(proc_status(p), "VmRSS") for p in watched) // 1024
            peak_mb = max(peak_mb, rss)
            if rss > 2 * limit_mb:
                for p in watched:
                    os.kill(p, signal.SIGKILL)  # no limit in effect: spare the machine
                self.fail("the web process grew to %d MB" % rss)
            time.sleep(0.05)
        self.assertFalse(all(proc_status(p) for p in watched), "the web process never ended (peak %d MB)" % peak_mb)
        self.assertGreater(peak_mb, limit_mb // 2)
        self.assertLess(peak_mb, limit_mb + 512)
        # The client itself lives on and still closes normally.
        self.assertIsNone(client.folder.proc.poll())
        self.close(client)

    def test_a_page_that_keeps_blobs_ends_the_network_process_at_its_limit_and_the_client_goes_on(self):
        client = self.start("blobs")
        self.wait_report("blobs", "start")
        pid = client.folder.proc.pid
        watched = network_processes(pid)
        self.assertEqual(len(watched), 1, descendants(pid))
        peak_mb = 0
        end = time.monotonic() + 120
        while proc_status(watched[0]) and time.monotonic() < end:
            rss = kib(proc_status(watched[0]), "VmRSS") // 1024
            peak_mb = max(peak_mb, rss)
            if rss > 2 * NETWORK_PROCESS_LIMIT_MB:
                os.kill(watched[0], signal.SIGKILL)  # no limit in effect: spare the machine
                self.fail("the network process grew to %d MB" % rss)
            time.sleep(0.05)
        self.assertFalse(proc_status(watched[0]), "the network process never ended (peak %d MB)" % peak_mb)
        self.assertGreater(peak_mb, NETWORK_PROCESS_LIMIT_MB // 2)
        self.assertLess(peak_mb, NETWORK_PROCESS_LIMIT_MB + 512)
        # The client lives on with a network process of its own again, and still closes normally.
        self.assertTrue(qvtest.wait_for(lambda: [p for p in network_processes(pid) if p != watched[0]], timeout=15),
                        descendants(pid))
        self.assertIsNone(client.folder.proc.poll())
        self.close(client)

    def test_a_running_game_reaches_its_server_right_after_the_network_process_is_killed(self):
        client = self.start("gamefetch")
        self.assertTrue(client.wait_window("Game_client", timeout=40), "no game window")
        tick = self.wait_report("tick")
        load = tick[1]
        pid = client.folder.proc.pid
        network = network_processes(pid)
        self.assertTrue(network, descendants(pid))
        for p in network:
            os.kill(p, signal.SIGKILL)
        mark = len(self.site.requests)
        # The same page (no reload, no navigation) gets through to its server again within a few of its ticks.
        after = qvtest.wait_for(lambda: self.site.report("tick", load, since=mark), timeout=10)
        self.assertTrue(after, "no request got through after the network process ended: %s"
                        % self.site.requests[mark:][-5:])
        self.assertLessEqual(int(after[3]) - int(tick[3]), 3, "requests that failed meanwhile: %s" % after)
        self.close(client)

    def test_the_login_window_shows_its_page_though_an_image_of_it_never_answers(self):
        client = self.start("stalled")
        self.wait_report("stalled", "parsed")
        # The load never ends; the window comes well before the load time-out (30 s), with the page on it and its
        # bridge function offered.
        login = client.wait_window("Game_login", timeout=15)
        self.assertTrue(login, "the login window stayed hidden")
        self.wait_report("stalled", "registered", timeout=15)
        self.assertIn("/stall", self.site.requests[self.mark:])
        view = qvtest.wait_for(lambda: client.control("Game_login", login[0], "cef_control"), timeout=10)
        self.assertTrue(view)
        r = view["rect"]
        shot = os.path.join(client.folder.root, "login.png")
        # The page's own background (#224) fills the browser area.
        pixel = lambda: qvtest.run("convert", shot, "-crop", "1x1+%d+%d" % (r["left"] + r["width"] // 2,
                                   r["top"] + r["height"] - 10), "txt:-").stdout.upper()
        self.assertTrue(qvtest.wait_for(lambda: clientrig.screenshot(shot) or "#222244" in pixel(), timeout=10),
                        pixel())
        self.close(client)

    def test_the_login_address_with_its_token_is_kept_nowhere_on_disk(self):
        client = self.start("cached")
        self.assertTrue(client.wait_window("Game_login"), "the login window never showed")
        # The page was loaded twice: by the client, then by itself.
        self.wait_report("cached", "reloaded")
        # The engine writes its disk cache a while after a load: the page's style sheet, loaded after the page, is in
        # it once the page would be.
        cef_temp = client.folder.path("cef_temp")
        self.assertTrue(qvtest.wait_for(lambda: files_holding(cef_temp, "/style.css"), timeout=60),
                        "nothing was cached at all")
        self.close(client)
        self.assertEqual(files_holding(cef_temp, "token=cached"), [])


def find(node, name):
    if node.get("name") == name:
        yield node
    for child in node.get("children", []):
        yield from find(child, name)


if __name__ == "__main__":
    qvtest.main()
