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
# The client's limit for a web process (CefManager::kWebProcessMemoryLimitMb); the engine looks twice a second.
WEB_PROCESS_LIMIT_MB = 1536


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

        # A burst of 1000 calls: every call answered, quickly, with at most one toast on screen meanwhile.
        most_toasts = 0
        deadline = time.monotonic() + 60
        while not self.site.report("burst", since=self.mark) and time.monotonic() < deadline:
            most_toasts = max(most_toasts, len(client.windows("Toast")))
            time.sleep(0.05)
        burst = self.wait_report("burst", timeout=1)
        self.assertEqual(burst[1], "1000")
        # Generous for a loaded machine: the same burst froze the window for about 23 s when each call built a toast.
        self.assertLess(int(burst[2]), 8000, burst)
        self.assertLessEqual(most_toasts, 1)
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
        # 1000 pop-ups, half from a frame of another site: a handful reached the system browser.
        self.assertTrue(qvtest.wait_for(client.browser_opened, timeout=10), "the system browser got nothing")
        clientrig.settle(2.0)
        opened = client.browser_opened()
        self.assertGreaterEqual(len(opened), 1)
        # At most 5 within any 10 s. A slow build can take longer than that over the burst, so the limit is checked
        # on the times the browser was started, with some slack for the time a launch takes.
        times = client.browser_opened_times()
        self.assertEqual(len(times), len(opened))
        for first, sixth in zip(times, times[5:]):
            self.assertGreater(sixth - first, 7.0, (opened, times))
        for address in opened:
            self.assertTrue(address.startswith(self.site.address(2, "/pay/?")), address)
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

    def test_a_restarted_network_process_trusts_the_certificate_again(self):
        client = self.start("netcrash")
        self.wait_report("loaded", "netcrash")
        network = [p for p, name in descendants(client.folder.proc.pid) if name.startswith("WebKitNetwork")]
        self.assertTrue(network, descendants(client.folder.proc.pid))
        for pid in network:
            os.kill(pid, signal.SIGKILL)
        # The page's next load goes through a new network process, which must accept the certificate again.
        self.wait_report("loaded", "after", timeout=40)
        self.close(client)

    def test_a_page_that_allocates_without_end_ends_its_web_process_at_the_limit(self):
        client = self.start("hog")
        self.wait_report("hog", "start")
        pid = client.folder.proc.pid
        watched = web_processes(pid)
        self.assertTrue(watched)
        peak_mb = 0
        end = time.monotonic() + 120
        while all(proc_status(p) for p in watched) and time.monotonic() < end:
            rss = max(kib(proc_status(p), "VmRSS") for p in watched) // 1024
            peak_mb = max(peak_mb, rss)
            if rss > 2 * WEB_PROCESS_LIMIT_MB:
                for p in watched:
                    os.kill(p, signal.SIGKILL)  # no limit in effect: spare the machine
                self.fail("the web process grew to %d MB" % rss)
            time.sleep(0.05)
        self.assertFalse(all(proc_status(p) for p in watched), "the web process never ended (peak %d MB)" % peak_mb)
        self.assertGreater(peak_mb, WEB_PROCESS_LIMIT_MB // 2)
        self.assertLess(peak_mb, WEB_PROCESS_LIMIT_MB + 512)
        # The client itself lives on and still closes normally.
        self.assertIsNone(client.folder.proc.poll())
        self.close(client)


def find(node, name):
    if node.get("name") == name:
        yield node
    for child in node.get("children", []):
        yield from find(child, name)


if __name__ == "__main__":
    qvtest.main()
