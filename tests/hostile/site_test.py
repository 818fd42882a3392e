"""The rig the black-box tests against the hostile site share: the site for a test class, the real client started on
one of its scenes, waiting for what the pages report, and the clean close that must end the program with 0."""
import os
import sys
import types
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "forms_e2e"))
import clientrig  # noqa: E402
from clientrig import qvtest  # noqa: E402
from hostile_site import HostileSite  # noqa: E402
from pages import site_pages  # noqa: E402


class SiteTest(unittest.TestCase):
    """A hostile site for the whole class, a client per scene (the token of its config.ini), each ended after its test."""

    @classmethod
    def setUpClass(cls):
        cls.site = HostileSite()
        cls.site.pages = site_pages(cls.site)

    @classmethod
    def tearDownClass(cls):
        cls.site.stop()

    def setUp(self):
        self.clients = []
        self.mark = len(self.site.requests)

    def tearDown(self):
        for client in self.clients:
            client.cleanup()

    def start(self, token, site=None, certificate=None, extra_env=None):
        site = site or self.site
        config = os.path.join(site.dir, "config-%s.ini" % token)
        with open(config, "w") as f:
            f.write(site.config(token, certificate))
        client = clientrig.Client(types.SimpleNamespace(config=config), token=token, extra_env=extra_env)
        self.clients.append(client)
        return client

    def wait_report(self, *prefix, timeout=30):
        found = qvtest.wait_for(lambda: self.site.report(*prefix, since=self.mark), timeout=timeout)
        self.assertTrue(found, "no report %s; the site was asked for %s" % (list(prefix), self.site.requests[self.mark:]))
        return found

    def close(self, client):
        """Closes the game windows (back to the login view), then the start window: the program ends with 0."""
        for wid in client.windows("Game_client"):
            qvtest.close_window(wid)
        start = client.wait_window("Game_start", timeout=20)
        if not start and client.folder.proc.poll() is not None:
            client.wait_exit()  # shows the program's error output
        self.assertTrue(start, "the start window did not come back: %s" % {
            c: client.windows(c, only_visible=False) for c in ("Game_start", "Game_login", "Game_client")})
        qvtest.close_window(start[0])
        self.assertEqual(client.wait_exit(timeout=30), 0)
