"""A rig for driving the real client against the demo platform under Xvfb + openbox.

The demo platform runs on a random port with its own certificate folder and a request log (paths only). The pages'
test hooks do the rest: a token such as "t&act=play" puts act=play in the login page's query, and the page then
clicks the element "play" after load; the pages report what they saw by fetching /report/... paths.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
import qvtest  # noqa: E402

LOGIN_PATH = "/game/s/wdAccess/"


def read_text(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read()
    except (FileNotFoundError, ProcessLookupError):  # a process under /proc may end while it is read
        return ""


class DemoPlatform:
    def __init__(self, program, *args):
        self.dir = tempfile.mkdtemp(prefix="qv-demo-")
        self.log = os.path.join(self.dir, "requests.log")
        self.config = os.path.join(self.dir, "config.ini")
        port_file = os.path.join(self.dir, "port")
        self.proc = subprocess.Popen(
            [program, "--port", "0", "--port-file", port_file, "--cert-dir", os.path.join(self.dir, "cert"),
             "--request-log", self.log, "--config-out", self.config, *args],
            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        port = qvtest.wait_for(lambda: read_text(port_file).strip(), timeout=30)
        if not port:
            self.stop()
            raise RuntimeError("the demo platform did not start")
        self.port = int(port)

    def address(self, site, path):
        """site 1 = platform, 2 = payment, 3 = game."""
        return "https://127.0.0.%d:%d%s" % (site, self.port, path)

    def paths(self):
        return [urllib.parse.unquote(line) for line in read_text(self.log).splitlines()]

    def mark(self):
        """The number of requests so far, for counting only what comes later."""
        return len(self.paths())

    def since(self, mark):
        return self.paths()[mark:]

    def reports(self, mark=0):
        """The /report/... paths since `mark`, each split into its parts."""
        return [p.split("/")[2:] for p in self.since(mark) if p.startswith("/report/")]

    def wait_report(self, *prefix, mark=0, timeout=20):
        prefix = list(prefix)
        return qvtest.wait_for(
            lambda: next((r for r in self.reports(mark) if r[:len(prefix)] == prefix), None), timeout=timeout)

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        if self.proc.stderr:
            self.proc.stderr.close()
        shutil.rmtree(self.dir, ignore_errors=True)


def identity_config(demo_config, token):
    """The demo's config.ini with another token (the rest, hosts and certificate included, unchanged)."""
    lines = []
    with open(demo_config, encoding="utf-8") as f:
        for line in f:
            lines.append("token=" + token + "\n" if line.startswith("token=") else line)
    return "".join(lines)


class Client:
    """The program in a fresh copy of its folder, with its config.ini, an inspect folder and a fake system browser."""

    def __init__(self, demo, token="demo-token", extra_env=None, extra_config=""):
        self.folder = qvtest.ProgramFolder()
        self.demo = demo
        with open(self.folder.path("config.ini"), "w", encoding="utf-8") as f:
            f.write(identity_config(demo.config, token) + extra_config)
        self.inspect_dir = self.folder.path("inspect")
        os.makedirs(self.inspect_dir)
        self.opened_file = self.folder.path("browser-opened.txt")
        env = {"QUELLVARN_INSPECT": self.inspect_dir}
        env.update(self._fake_browser())
        env.update(extra_env or {})
        self.env = env
        self.folder.start(env=env)

    def restart(self):
        """Starts the program again in the same folder, with the same environment (after it has ended)."""
        self.folder.start(env=self.env)

    def _fake_browser(self):
        """Registers a default handler for web addresses (and plain files) that writes what it gets to a file."""
        data = self.folder.path("xdg-data")
        config = self.folder.path("xdg-config")
        os.makedirs(os.path.join(data, "applications"))
        os.makedirs(config)
        script = self.folder.path("fake-browser")
        with open(script, "w") as f:
            f.write('#!/bin/sh\nprintf "%%s\\n" "$1" >> "%s"\ndate +%%s.%%N >> "%s.times"\n'
                    % (self.opened_file, self.opened_file))
        os.chmod(script, 0o755)
        with open(os.path.join(data, "applications", "qv-fake-browser.desktop"), "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=Fake browser\nExec=%s %%u\nNoDisplay=true\n"
                    "MimeType=x-scheme-handler/http;x-scheme-handler/https;text/plain;\n" % script)
        with open(os.path.join(config, "mimeapps.list"), "w") as f:
            f.write("[Default Applications]\n")
            for kind in ("x-scheme-handler/http", "x-scheme-handler/https", "text/plain"):
                f.write("%s=qv-fake-browser.desktop\n" % kind)
        return {"XDG_DATA_HOME": data, "XDG_CONFIG_HOME": config}

    def browser_opened(self):
        return read_text(self.opened_file).split()

    def browser_opened_times(self):
        """When the fake browser was started for each address, in seconds, in order."""
        return sorted(float(t) for t in read_text(self.opened_file + ".times").split())

    # ---- Windows ----
    def windows(self, classname, only_visible=True):
        return qvtest.search_windows(classname=classname, only_visible=only_visible)

    def wait_window(self, classname, count=1, timeout=30):
        return qvtest.wait_for(lambda: (lambda w: w if len(w) >= count else None)(self.windows(classname)),
                               timeout=timeout)

    def wait_hidden(self, classname, timeout=15):
        return qvtest.wait_for(lambda: not self.windows(classname), timeout=timeout)

    def dump(self, classname, xid):
        """The latest inspect dump of one window, or None."""
        try:
            with open(os.path.join(self.inspect_dir, "%s-%d.json" % (classname, xid)), encoding="utf-8") as f:
                return json.load(f)
        except (FileNotFoundError, json.JSONDecodeError):
            return None

    def control(self, classname, xid, name):
        def find(node):
            if node is None:
                return None
            if node.get("name") == name:
                return node
            for child in node.get("children", []):
                hit = find(child)
                if hit:
                    return hit
            return None
        info = self.dump(classname, xid)
        return find(info["root"]) if info else None

    def click_control(self, classname, xid, name):
        node = qvtest.wait_for(lambda: self.control(classname, xid, name), timeout=10)
        if not node:
            raise AssertionError("no control %r in %s" % (name, classname))
        r = node["rect"]
        x, y = r["left"] + r["width"] // 2, r["top"] + r["height"] // 2
        # The click goes to whatever window is on top there: bring this one up first.
        activate(xid)
        qvtest.run("xdotool", "windowraise", str(xid))
        qvtest.wait_for(lambda: qvtest.run("xdotool", "getactivewindow").stdout.strip() == str(xid), timeout=5)
        qvtest.run("xdotool", "mousemove", "--sync", str(x), str(y))
        qvtest.run("xdotool", "click", "1")

    def audio_muted(self, xid):
        node = self.control("Game_client", xid, "cef_control")
        return None if node is None else node.get("audio_muted")

    def web_processes(self):
        """The pids of the engine's web processes under the program."""
        return [pid for pid in descendants(self.folder.proc.pid) if process_name(pid) == "WebKitWebProces"]

    def wait_exit(self, timeout=20):
        return self.folder.wait(timeout=timeout)

    def cleanup(self):
        self.folder.cleanup()


def process_name(pid):
    return read_text("/proc/%d/comm" % pid).strip()


def descendants(pid):
    """pid and every process below it."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                ppid = int(f.read().rsplit(")", 1)[1].split()[1])
        except (OSError, IndexError, ValueError):
            continue
        children.setdefault(ppid, []).append(int(entry))
    found, todo = [], [pid]
    while todo:
        p = todo.pop()
        found.append(p)
        todo.extend(children.get(p, []))
    return found


def title_of(wid):
    return qvtest.run("xdotool", "getwindowname", str(wid)).stdout.rstrip("\n")


def net_wm_state(wid):
    return qvtest.run("xprop", "-id", str(wid), "_NET_WM_STATE").stdout


def activate(wid):
    qvtest.run("xdotool", "windowactivate", "--sync", str(wid))


def screenshot(path):
    qvtest.run("import", "-window", "root", path, timeout=60)


def settle(seconds):
    time.sleep(seconds)
