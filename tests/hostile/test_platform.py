"""The client against a platform as a real one runs it: named hosts (platform www.<domain>, payment pay.<domain>,
game <domain>) whose certificates come from an authority the system trusts, a game address that the server sends
on to the host it chose, frames of subdomains and of other sites. Under Xvfb with openbox.

Runs in a mount namespace of its own (as root it starts itself again through `unshare -m`): /etc/hosts resolves the
names to 127.0.0.1 and the system's certificate bundle holds a throwaway authority, for this process tree only."""
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import types
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "forms_e2e"))
import clientrig  # noqa: E402
from clientrig import qvtest  # noqa: E402
from hostile_site import HostileSite, Redirect  # noqa: E402
from pages import COMMON, _page  # noqa: E402
from site_test import SiteTest  # noqa: E402

DOMAIN = "quellvarn.test"
PLATFORM, PAY, GAME = "www." + DOMAIN, "pay." + DOMAIN, DOMAIN
HOP, SUB = "s2." + DOMAIN, "s3." + DOMAIN  # subdomains of the configured hosts
SERVER = "play.gameserver.test"  # where the game address finally sends the game: the server chose it
ADS = "ads.example.test"  # another site's frame
NAMES = (PLATFORM, PAY, GAME, HOP, SUB, SERVER, ADS)
BUNDLE = "/etc/ssl/certs/ca-certificates.crt"


def openssl(folder, *args):
    subprocess.run(["openssl", *args], cwd=folder, check=True, capture_output=True, timeout=60)


def make_authority_and_certificate(folder):
    """A throwaway certificate authority and a server certificate it issued for every name. Returns the paths of
    (authority, certificate, key)."""
    ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    openssl(folder, "req", "-x509", *ec, "-days", "7", "-subj", "/CN=Quellvarn test authority",
            "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign",
            "-keyout", "ca.key", "-out", "ca.pem")
    openssl(folder, "req", "-new", *ec, "-subj", "/CN=" + DOMAIN, "-keyout", "site.key", "-out", "site.csr")
    with open(os.path.join(folder, "site.ext"), "w") as f:
        f.write("basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\nsubjectAltName=%s\n"
                % ",".join("DNS:" + n for n in NAMES))
    openssl(folder, "x509", "-req", "-in", "site.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
            "-days", "7", "-extfile", "site.ext", "-out", "site.pem")
    return [os.path.join(folder, n) for n in ("ca.pem", "site.pem", "site.key")]


def bind_over(source, target, read_only=False):
    subprocess.run(["mount", "--bind", source, target], check=True, capture_output=True)
    if read_only:
        subprocess.run(["mount", "-o", "remount,bind,ro", target], check=True, capture_output=True)


FRAME = r"""
const who = Q.get('who');
report('frame', who, typeof ClientBridge);
if (typeof ClientBridge === 'object') {
  addEventListener('load', async () => {
    await untilRegistered('frame ' + who);
    const [error, value] = await call('ShowMessageBox', 'from ' + who);
    report('frame-answer', who, error, value && value.message);
  });
}
"""

LOGIN = r"""
report('frame', 'login', typeof ClientBridge);
// Not the page's load event: its image is held back until the test has seen the window.
addEventListener('DOMContentLoaded', async () => {
  await untilRegistered('ready');
  await report('login', 'ready');
  // The test looks at the toasts, then lets the page go on by asking for /go.
  while ((await (await fetch('/go', {cache: 'no-store'})).text()) !== 'go') await sleep(100);
  location.href = GAME_ADDRESS;
  // Hidden behind the game: a frame of the game's server gets no bridge here, and a message shows no toast.
  await sleep(2500);
  const frame = document.createElement('iframe');
  frame.src = 'https://%(server)s/frame?who=login-server';
  document.body.appendChild(frame);
  call('ShowMessageBox', 'hidden login page').then(([error]) => report('hidden-answer', error));
});
"""

GAME_PAGE = r"""
report('frame', 'game', typeof ClientBridge);
addEventListener('load', async () => {
  await untilRegistered('game');
  const [error, value] = await call('ShowMessageBox', 'Hallo');
  report('game-answer', location.host, error, value && value.message);
});
"""


class PlatformTest(SiteTest):
    @classmethod
    def setUpClass(cls):
        if os.environ.get("QV_OWN_MOUNTS") != "1":
            raise unittest.SkipTest("needs root in a mount namespace of its own (unshare -m)")
        cls.dir = tempfile.mkdtemp(prefix="qv-platform-")
        authority, cert, key = make_authority_and_certificate(cls.dir)
        cls.site = HostileSite(cert, key)
        port = cls.site.port
        hosts = os.path.join(cls.dir, "hosts")
        with open(hosts, "w") as f:
            f.write("127.0.0.1 localhost\n127.0.0.1 %s\n" % " ".join(NAMES))
        bundle = os.path.join(cls.dir, "bundle.crt")
        with open(bundle, "wb") as out:
            for source in (BUNDLE, authority):
                with open(source, "rb") as f:
                    out.write(f.read() + b"\n")
        try:
            bind_over(hosts, "/etc/hosts")
            bind_over(bundle, BUNDLE)
        except subprocess.CalledProcessError as e:
            raise unittest.SkipTest("cannot bind over system files (not in a mount namespace of its own?): %s"
                                    % e.stderr.decode(errors="replace"))
        cls.go = False
        cls.stall = threading.Event()
        # Every host on one port, as a real platform has them: the game host "quellvarn.test" is no marker in
        # "www.quellvarn.test:<port>/..." nor in a frame of "s3.quellvarn.test".
        cls.game_port = port
        at = lambda host, path: "https://%s:%d%s" % (host, port, path)
        game_address = at(GAME, "/play?m=game|Named|Hosts")
        variables = "const GAME_ADDRESS = %r;\n" % game_address
        cls.site.pages = {
            "/game/s/wdAccess/": lambda a, q: _page(
                variables + COMMON + LOGIN % {"server": "%s:%d" % (SERVER, port)},
                # An image that does not come until the test lets it: the page's own load does not end before.
                "<iframe src='%s'></iframe><iframe src='%s'></iframe><img src='/stall'>"
                % (at(SUB, "/wd/frame?who=login-sub"), at(ADS, "/frame?who=login-ads"))),
            "/stall": lambda a, q: "" if cls.stall.wait(120) else "",
            "/frame": lambda a, q: _page(COMMON + FRAME),
            "/wd/frame": lambda a, q: _page(COMMON + FRAME),
            # The game address goes through a server of the game host's to the server that was chosen.
            "/play": lambda a, q: Redirect(at(HOP, "/hop?" + q)),
            "/hop": lambda a, q: Redirect(at(SERVER, "/game?" + q)),
            "/game": lambda a, q: _page(
                COMMON + GAME_PAGE, "<iframe src='%s'></iframe><iframe src='%s'></iframe>"
                % (at(SUB, "/wd/frame?who=game-sub"), at(ADS, "/frame?who=game-ads"))),
        }
        cls.site.pages["/go"] = lambda a, q: "go" if cls.go else "wait"
        cls.port = port

    @classmethod
    def tearDownClass(cls):
        cls.stall.set()
        cls.site.stop()
        subprocess.run(["umount", BUNDLE], capture_output=True)
        subprocess.run(["umount", "/etc/hosts"], capture_output=True)
        shutil.rmtree(cls.dir, ignore_errors=True)

    def setUp(self):
        super().setUp()
        type(self).go = False
        self.stall.clear()
        self.addCleanup(self.stall.set)

    def config(self):
        return ("[tavq]\nuid=10001\nfilename=s1\ntoken=t\n[hosts]\nplatform=%s:%d\npayment=%s:%d\ngame=%s:%d\n"
                % (PLATFORM, self.port, PAY, self.port, GAME, self.game_port))

    def start(self):
        config = os.path.join(self.dir, "config.ini")
        with open(config, "w") as f:
            f.write(self.config())
        client = clientrig.Client(types.SimpleNamespace(config=config), token="t")
        self.clients.append(client)
        return client

    def test_the_bridge_follows_the_game_to_its_server_and_stays_with_the_game_window(self):
        client = self.start()
        # The login window shows and offers "ShowMessageBox" once a frame of the page has loaded, while the page
        # itself still waits for its image.
        self.wait_report("login", "ready", timeout=60)
        self.assertTrue(client.wait_window("Game_login", timeout=10))
        self.assertFalse(self.stall.is_set())
        self.stall.set()
        # Frames of the configured hosts and their subdomains have the bridge; another site's frame has none.
        for who, kind in (("login", "object"), ("login-sub", "object"), ("login-ads", "undefined")):
            self.assertEqual(self.wait_report("frame", who)[2], kind, who)
        self.assertEqual(self.wait_report("frame-answer", "login-sub")[2:], ["false", "Success."])

        type(self).go = True
        self.assertTrue(client.wait_window("Game_client", timeout=60), "no game window")
        # The game address went through s2.<domain> to the server it chose: the game there has the bridge, and
        # "ShowMessageBox" answers; its frames as in the login view.
        self.assertEqual(self.wait_report("frame", "game")[2], "object")
        self.assertEqual(self.wait_report("game-answer")[1:], ["%s:%d" % (SERVER, self.port), "false", "Success."])
        self.assertEqual(self.wait_report("frame", "game-sub")[2], "object")
        self.assertEqual(self.wait_report("frame", "game-ads")[2], "undefined")
        self.assertTrue(any(p.startswith("/hop?") for p in self.site.requests[self.mark:]))

        # The game's server belongs to the game window: the hidden login page's frame of it has no bridge, and
        # the hidden page's message is answered but shows no toast over the game.
        self.assertEqual(self.wait_report("frame", "login-server")[2], "undefined")
        self.assertEqual(self.wait_report("hidden-answer")[1], "false")
        time.sleep(0.5)
        for toast in client.windows("Toast"):
            self.assertNotIn("hidden login page", str(client.dump("Toast", toast)))

        for wid in client.windows("Game_client"):
            qvtest.close_window(wid)
        start = client.wait_window("Game_start", timeout=30)
        self.assertTrue(start)
        qvtest.close_window(start[0])
        self.assertEqual(client.wait_exit(timeout=30), 0)

    def test_a_data_folder_that_cannot_be_made_keeps_the_data_in_memory(self):
        # An unpacked program folder on a read-only medium, and a home folder that does not exist and cannot be
        # made there either: no place for cef_temp at all.
        folder = qvtest.ProgramFolder()
        self.addCleanup(folder.cleanup)
        with open(folder.path("config.ini"), "w") as f:
            f.write(self.config())
        inspect = tempfile.mkdtemp(prefix="qv-inspect-", dir=self.dir)
        bind_over(folder.root, folder.root, read_only=True)
        self.addCleanup(lambda: subprocess.run(["umount", folder.root], capture_output=True))
        home = folder.path("home")
        folder.start(env={"QUELLVARN_INSPECT": inspect, "HOME": home, "XDG_DATA_HOME": "", "XDG_CONFIG_HOME": "",
                          "XDG_CACHE_HOME": ""})
        # The client runs on: the login page loads and has its bridge.
        self.wait_report("login", "ready", timeout=60)
        self.assertTrue(qvtest.wait_for(lambda: qvtest.search_windows(classname="Game_login"), timeout=30))
        with open(folder.stderr_path, encoding="utf-8", errors="replace") as f:
            self.assertIn("running with data kept in memory for this run", f.read())
        # A toast over the login window says so in its language.
        def notice():
            return any("只保存在内存中" in open(os.path.join(inspect, n), encoding="utf-8").read()
                       for n in os.listdir(inspect) if n.startswith("Toast-"))
        self.assertTrue(qvtest.wait_for(notice, timeout=10), os.listdir(inspect))
        self.assertFalse(os.path.exists(home))
        self.assertFalse(os.path.exists(folder.path("cef_temp")))
        start = qvtest.search_windows(classname="Game_start")
        self.assertTrue(start)
        qvtest.close_window(start[0])
        self.assertEqual(folder.wait(timeout=30), 0)


if __name__ == "__main__":
    if os.environ.get("QV_OWN_MOUNTS") != "1" and os.geteuid() == 0 and shutil.which("unshare"):
        os.execvp("unshare", ["unshare", "--mount", "--propagation", "private", "env", "QV_OWN_MOUNTS=1",
                              sys.executable, *sys.argv])
    qvtest.main()
