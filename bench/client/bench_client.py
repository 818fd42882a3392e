"""Client benchmarks against a bare GTK + WebKit program, both loading the same pages from the demo platform.

  start    process start to the login page loaded and its window shown (first drawn pixels), goal <= 1.15x
  memory   PSS of all processes (UI, web, network, sandbox helpers) 2 s after the login window showed, goal <= 1.15x
  game     the login page's navigation to the game address to the game page's load event, goal <= 1.1x
  playing  PSS of all processes 8 s after the canvas game page loaded in its window (the client lets the hidden login
           page go 5 s after the game window opened), the login view hidden; against
           the bare program (its login view stays loaded) and, when `chromium` is on PATH, Chromium in app mode with
           the login page and the game each in an app window; goal <= 0.4x Chromium. QV_BEFORE_DIST=<program
           folder> adds a client from another build (for a before/after comparison in the same run). PSS moves with
           whatever else maps the same libraries, so the anonymous and shared part is reported too. `start` takes
           QV_BEFORE_DIST as well.
  frames   the canvas stand-in game (QV_FRAMES_DISCS discs, 400 by default, on a QV_FRAMES_CANVAS canvas,
           1280x720 by default, or "full") in the maximized game window: frames per second over 20 s, the worst gap
           and the gaps over 25 and 50 ms, and the CPU time of all processes per frame, against the bare program and
           Chromium in app mode
  heavy    a game that keeps about 1 GB of live script data and draws its canvas at the display rate: frames per
           second, the worst gap between frames and the gaps over 50 ms in 20 s of play, the client (its memory
           limit and cleanup thresholds) against the bare program (the engine's own memory-pressure defaults);
           goal: no periodic stalls (a worst gap of no more than two frames, like the bare program's).
           QV_HEAVY_MB=<MB> changes the amount.

Runs alternate between the client and the baseline. Run through bench/client/run, which provides the displays.
  bench_client.py start|memory|game|playing|heavy|frames BUILD_DIR RUNS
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

GOALS = {"start": 1.15, "memory": 1.15, "game": 1.10, "playing": 0.40}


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


descendants = clientrig.descendants


def chromium_flags(profile, *more):
    """Chromium on a fresh profile, quiet about its first run. As root it runs only without its sandbox; the demo
    certificate is self-signed."""
    return ["--user-data-dir=" + profile, "--no-sandbox", "--ignore-certificate-errors", "--no-first-run",
            "--no-default-browser-check", "--disable-sync", "--password-store=basic", *more]


def cpu_seconds(pids):
    """User and system time of the processes (those still running), in seconds."""
    total = 0
    for pid in pids:
        try:
            with open("/proc/%d/stat" % pid) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        total += int(fields[11]) + int(fields[12])  # utime, stime
    return total / os.sysconf("SC_CLK_TCK")


def pss_kib(pids, fields=("Pss",)):
    total = 0
    for pid in pids:
        try:
            with open("/proc/%d/smaps_rollup" % pid) as f:
                for line in f:
                    if line.split(":", 1)[0] in fields:
                        total += int(line.split()[1])
        except OSError:
            pass
    return total


# The part of PSS that other programs mapping the same libraries cannot shift: anonymous and shared memory.
ANON = ("Pss_Anon", "Pss_Shmem")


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
    before_cmd = None
    if os.environ.get("QV_BEFORE_DIST"):
        before = os.path.join(s.folder, "before")
        shutil.copytree(os.environ["QV_BEFORE_DIST"], before, dirs_exist_ok=True)
        shutil.copy(os.path.join(s.folder, "config.ini"), before)
        before_cmd = [s.first_frame, "Game_login", os.path.join(before, "quellvarn")]
        qvtest.run(*before_cmd, timeout=120)
    client, bare, earlier = [], [], []
    for _ in range(runs):
        client.append(float(qvtest.run(*client_cmd, timeout=120).stdout))
        bare.append(float(qvtest.run(*bare_cmd, timeout=120).stdout))
        if before_cmd:
            earlier.append(float(qvtest.run(*before_cmd, timeout=120).stdout))
    if earlier:
        report("start", runs, client, earlier, "ms", "before")
        print("  before: " + " ".join("%.0f" % v for v in earlier))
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


def measure_heavy(s, runs):
    mb = os.environ.get("QV_HEAVY_MB", "1024")
    s.config("t&act=play&gamequery=heavy%3D" + mb)
    game_url = s.demo.address(3, "/play/?heavy=%s&m=game&server=1|Quellvarn|Server%%201" % mb)
    results = {"client": [], "bare": []}

    def one(args, name):
        mark = s.demo.mark()
        proc = spawn(args)
        try:
            found = s.demo.wait_report("heavy", mark=mark, timeout=240)
            if not found:
                raise RuntimeError("the heavy game did not report (%s)" % name)
            results[name].append((float(found[1]), float(found[2]), int(found[3]), int(found[4])))
        finally:
            stop(proc)

    for _ in range(runs):
        one([s.program], "client")
        one([s.bare, "--cert", s.cert, s.login_url, game_url], "bare")
    return results


def measure_frames(s, runs, discs, canvas):
    """Frames of the canvas stand-in game in the maximized game window: client, bare program, Chromium."""
    query = "frames=%s&canvas=%s" % (discs, canvas)
    s.config("t&act=play&gamequery=" + query.replace("=", "%3D").replace("&", "%26"))
    game_url = s.demo.address(3, "/play/?%s&m=game&server=1|Quellvarn|Server%%201" % query)
    chromium = shutil.which("chromium")
    results = {"client": [], "bare": []}
    if chromium:
        results["chromium"] = []

    def watch(proc, mark, name):
        # CPU time of the whole process tree over the measured 20 s, per frame: a figure that moves less with what
        # else runs on the machine than the frame rate does.
        if not s.demo.wait_report("frames-begin", mark=mark, timeout=120):
            raise RuntimeError("the canvas game did not start (%s)" % name)
        cpu0 = cpu_seconds(descendants(proc.pid))
        found = s.demo.wait_report("frames", mark=mark, timeout=60)
        if not found:
            raise RuntimeError("the canvas game did not report (%s)" % name)
        cpu = cpu_seconds(descendants(proc.pid)) - cpu0
        fps = float(found[1])
        results[name].append((fps, float(found[2]), int(found[3]), int(found[4]), cpu * 1000.0 / max(1.0, fps * 20)))

    def one(args, name):
        mark = s.demo.mark()
        proc = spawn(args)
        try:
            watch(proc, mark, name)
        finally:
            stop(proc)

    def chromium_run():
        profile = tempfile.mkdtemp(prefix="qv-bench-chromium-")
        flags = chromium_flags(profile, "--start-maximized")
        try:
            one([chromium, *flags, "--app=" + game_url], "chromium")
        finally:
            shutil.rmtree(profile, ignore_errors=True)

    for _ in range(runs):
        one([s.program], "client")
        one([s.bare, "--cert", s.cert, s.login_url, game_url], "bare")
        if chromium:
            chromium_run()
    return results


def measure_playing(s, runs):
    s.config("t&act=play&gamequery=timing")
    game_url = s.demo.address(3, "/play/?timing&m=game&server=1|Quellvarn|Server%201")
    chromium = shutil.which("chromium")
    before = os.environ.get("QV_BEFORE_DIST")
    before_folder = None
    if before:
        before_folder = tempfile.mkdtemp(prefix="qv-bench-before-")
        shutil.copytree(before, before_folder, dirs_exist_ok=True)
        shutil.copy(os.path.join(s.folder, "config.ini"), before_folder)

    anon = {"client": [], "bare": [], "before": [], "chromium": []}

    def settled(proc, mark, name):
        if not s.demo.wait_report("game-loaded", mark=mark, timeout=60):
            raise RuntimeError("the game page did not load")
        time.sleep(8.0)
        tree = descendants(proc.pid)
        anon[name].append(pss_kib(tree, ANON) / 1024.0)
        return pss_kib(tree) / 1024.0

    def client_run(folder):
        mark = s.demo.mark()
        proc = spawn([os.path.join(folder, "quellvarn")])
        try:
            return settled(proc, mark, "before" if folder != s.folder else "client")
        finally:
            stop(proc)

    def bare_run():
        mark = s.demo.mark()
        proc = spawn([s.bare, "--cert", s.cert, s.login_url, game_url])
        try:
            return settled(proc, mark, "bare")
        finally:
            stop(proc)

    def chromium_run():
        # App mode as a player would start it, the login page in one app window and the game in a second one of the
        # same browser.
        profile = tempfile.mkdtemp(prefix="qv-bench-chromium-")
        flags = chromium_flags(profile, "--window-size=1280,760")
        mark = s.demo.mark()
        proc = spawn([chromium, *flags, "--app=" + s.login_url])
        try:
            if not s.demo.wait_report("uid", mark=mark, timeout=60):
                raise RuntimeError("chromium did not load the login page")
            time.sleep(1.0)
            qvtest.run(chromium, *flags, "--app=" + game_url, timeout=60)
            return settled(proc, mark, "chromium")
        finally:
            stop(proc)
            shutil.rmtree(profile, ignore_errors=True)

    results = {"client": [], "bare": []}
    if before_folder:
        results["before"] = []
    if chromium:
        results["chromium"] = []
    try:
        for _ in range(runs):
            results["client"].append(client_run(s.folder))
            if before_folder:
                results["before"].append(client_run(before_folder))
            results["bare"].append(bare_run())
            if chromium:
                results["chromium"].append(chromium_run())
    finally:
        if before_folder:
            shutil.rmtree(before_folder, ignore_errors=True)
    return results, {name: values for name, values in anon.items() if values}


def report(what, runs, client, reference, unit, name, goal=None):
    c, r = statistics.median(client), statistics.median(reference)
    ratios = sorted(a / b for a, b in zip(client, reference))
    print("%s: median of %d, client %.1f %s, %s %.1f %s, ratio %.2f (per run %.2f-%.2f)%s"
          % (what, runs, c, unit, name, r, unit, c / r, ratios[0], ratios[-1],
             "" if goal is None else " (goal: at most %.2f)" % goal))


def main():
    what, build, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
    s = Setup(build)
    try:
        if what == "playing":
            results, anon = measure_playing(s, runs)
        elif what == "heavy":
            results = measure_heavy(s, runs)
        elif what == "frames":
            results = measure_frames(s, runs, os.environ.get("QV_FRAMES_DISCS", "400"),
                                     os.environ.get("QV_FRAMES_CANVAS", "1280x720"))
        else:
            client, bare, unit = {"start": measure_start, "memory": measure_memory, "game": measure_game}[what](s, runs)
    finally:
        s.close()
    if what == "frames":
        fps = {name: statistics.median(v[0] for v in values) for name, values in results.items()}
        for name, values in results.items():
            print("frames, %s: median of %d: %.1f frames/s, worst gap %.0f ms, gaps over 25 ms %d, over 50 ms %d, "
                  "CPU %.1f ms a frame"
                  % (name, runs, fps[name], statistics.median(v[1] for v in values),
                     statistics.median(v[2] for v in values), statistics.median(v[3] for v in values),
                     statistics.median(v[4] for v in values)))
            print("  per run (fps/worst ms/over 25/over 50/CPU ms): "
                  + " ".join("%.1f/%.0f/%d/%d/%.1f" % v for v in values))
        for name in fps:
            if name != "client":
                print("frames: client against %s %.2fx (goal: at least 1.00 against chromium)"
                      % (name, fps["client"] / fps[name]))
        return
    if what == "heavy":
        for name, values in results.items():
            print("heavy, %s: median of %d: %.1f frames/s, worst gap %.0f ms, gaps over 50 ms %d, %d MB kept"
                  % (name, runs, statistics.median(v[0] for v in values), statistics.median(v[1] for v in values),
                     statistics.median(v[2] for v in values), values[0][3]))
            print("  per run (fps/worst ms/gaps): " + " ".join("%.1f/%.0f/%d" % v[:3] for v in values))
        return
    if what == "playing":
        client = results["client"]
        if "chromium" in results:
            report(what, runs, client, results["chromium"], "MB", "chromium", GOALS[what])
        report(what, runs, client, results["bare"], "MB", "bare")
        if "before" in results:
            report(what, runs, client, results["before"], "MB", "before")
        for name, values in results.items():
            print("  %-8s " % (name + ":") + " ".join("%.0f" % v for v in values))
        for name in anon:
            if name != "client":
                report("playing, anonymous and shared memory only", runs, anon["client"], anon[name], "MB", name)
        for name, values in anon.items():
            print("  %-8s " % (name + ":") + " ".join("%.0f" % v for v in values))
        return
    c, b = statistics.median(client), statistics.median(bare)
    print("%s: median of %d, client %.1f %s, bare %.1f %s, ratio %.2f (goal: at most %.2f)"
          % (what, runs, c, unit, b, unit, c / b, GOALS[what]))
    print("  client: " + " ".join("%.0f" % v for v in client))
    print("  bare:   " + " ".join("%.0f" % v for v in bare))


if __name__ == "__main__":
    main()
