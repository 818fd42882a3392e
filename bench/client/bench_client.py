"""Client benchmarks against a bare GTK + WebKit program, both loading the same pages from the demo platform.

  start    process start to the login page loaded and its window shown (first drawn pixels), goal <= 1.15x
  memory   PSS of all processes (UI, web, network, sandbox helpers) 2 s after the login window showed, goal <= 1.15x
  game     the login page's navigation to the game address to the game page's load event, goal <= 1.1x

Runs alternate between the client and the baseline. Run through bench/client/run, which provides the displays.
  bench_client.py start|memory|game BUILD_DIR RUNS
"""
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tests", "forms_e2e"))
import clientrig  # noqa: E402
from clientrig import qvtest  # noqa: E402

GOALS = {"start": 1.15, "memory": 1.15, "game": 1.10}


class Setup:
    def __init__(self, build):
        self.build = build
        self.demo = clientrig.DemoPlatform(os.path.join(build, "demo-platform"))
        self.bare = os.path.join(build, "bench", "client", "bare_browser")
        self.first_frame = os.path.join(build, "bench", "startup", "first_frame")
        self.folder = tempfile.mkdtemp(prefix="qv-bench-")
        shutil.copytree(os.path.join(build, "dist"), self.folder, dirs_exist_ok=True)
        self.cert = next(line.split("=", 1)[1].strip() for line in open(self.demo.config)
                         if line.startswith("certificate="))
        self.login_url = self.demo.address(1, clientrig.LOGIN_PATH + "?name=tavq&uid=10001&suid=s1&token=demo-token")

    @property
    def program(self):
        return os.path.join(self.folder, "quellvarn")

    def config(self, token):
        with open(os.path.join(self.folder, "config.ini"), "w") as f:
            f.write(clientrig.identity_config(self.demo.config, token))

    def close(self):
        self.demo.stop()
        shutil.rmtree(self.folder, ignore_errors=True)


def descendants(pid):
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


def pss_kib(pids):
    total = 0
    for pid in pids:
        try:
            with open("/proc/%d/smaps_rollup" % pid) as f:
                for line in f:
                    if line.startswith("Pss:"):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total


def stop(proc):
    tree = descendants(proc.pid)
    proc.send_signal(signal.SIGTERM)
    try:
        proc.wait(timeout=15)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
    # Helpers that outlive their parent would weigh on the next run.
    for pid in tree[1:]:
        try:
            os.kill(pid, signal.SIGKILL)
        except OSError:
            pass


def spawn(args, **kw):
    return subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, **kw)


def measure_start(s, runs):
    s.config("demo-token")
    client_cmd = [s.first_frame, "Game_login", s.program]
    bare_cmd = [s.first_frame, "bare_browser", s.bare, "--cert", s.cert, s.login_url]
    for cmd in (client_cmd, bare_cmd):  # warm the file cache and the client's data folder
        qvtest.run(*cmd, timeout=120)
    client, bare = [], []
    for _ in range(runs):
        client.append(float(qvtest.run(*client_cmd, timeout=120).stdout))
        bare.append(float(qvtest.run(*bare_cmd, timeout=120).stdout))
    return client, bare, "ms"


def measure_memory(s, runs):
    s.config("demo-token")

    def one(args, classname):
        proc = spawn(args)
        try:
            if not qvtest.wait_for(lambda: qvtest.search_windows(classname=classname), timeout=60):
                raise RuntimeError("no window " + classname)
            time.sleep(2.0)
            return pss_kib(descendants(proc.pid)) / 1024.0
        finally:
            stop(proc)

    client, bare = [], []
    for _ in range(runs):
        client.append(one([s.program], "Game_login"))
        bare.append(one([s.bare, "--cert", s.cert, s.login_url], "bare_browser"))
    return client, bare, "MB"


def measure_game(s, runs):
    s.config("t&act=play&gamequery=timing")
    game_url = s.demo.address(3, "/play/?timing&m=game&server=1|Quellvarn|Server%201")

    def loaded(mark):
        return s.demo.wait_report("game-loaded", mark=mark, timeout=60)

    def client_run():
        mark = s.demo.mark()
        proc = spawn([s.program])
        try:
            end = loaded(mark)
            click = next(r for r in s.demo.reports(mark) if r[:2] == ["clicked", "play"])
            return float(end[1]) - float(click[3])
        finally:
            stop(proc)

    def bare_run():
        mark = s.demo.mark()
        proc = spawn([s.bare, "--cert", s.cert, s.login_url, game_url])
        try:
            end = loaded(mark)
            return float(end[1]) - float(proc.stdout.readline())
        finally:
            stop(proc)

    client, bare = [], []
    for _ in range(runs):
        client.append(client_run())
        bare.append(bare_run())
    return client, bare, "ms"


def main():
    what, build, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
    s = Setup(build)
    try:
        client, bare, unit = {"start": measure_start, "memory": measure_memory, "game": measure_game}[what](s, runs)
    finally:
        s.close()
    c, b = statistics.median(client), statistics.median(bare)
    print("%s: median of %d, client %.1f %s, bare %.1f %s, ratio %.2f (goal: at most %.2f)"
          % (what, runs, c, unit, b, unit, c / b, GOALS[what]))
    print("  client: " + " ".join("%.0f" % v for v in client))
    print("  bare:   " + " ".join("%.0f" % v for v in bare))


if __name__ == "__main__":
    main()
