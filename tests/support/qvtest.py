"""Helpers for black-box tests of the real program under Xvfb (run through tests/support/with-x)."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

DIST = os.environ.get("QV_DIST_DIR", "")
BUILD = os.environ.get("QV_BUILD_DIR", "")


def wait_for(predicate, timeout=15.0, interval=0.05):
    """Polls until predicate() is truthy; returns its value or None after the timeout."""
    end = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > end:
            return None
        time.sleep(interval)


def run(*args, check=False, timeout=30, input_text=None):
    return subprocess.run(list(args), capture_output=True, text=True, check=check, timeout=timeout, input=input_text)


def search_windows(*, name=None, classname=None, only_visible=True):
    """X11 window ids matching a title or WM_CLASS instance name (exact)."""
    args = ["xdotool", "search"]
    if only_visible:
        args.append("--onlyvisible")
    if name is not None:
        args += ["--name", "^" + name + "$"]
    if classname is not None:
        args += ["--classname", "^" + classname + "$"]
    # xdotool walks the whole window tree; a window that goes away during the walk (the engine makes and drops
    # windows of its own) ends it with an X error and no result, which would read as "no such window".
    for _ in range(20):
        result = run(*args)
        if "X Error of failed request" not in result.stderr:
            break
        time.sleep(0.02)
    return [int(w) for w in result.stdout.split()]


def window_geometry(wid):
    """(x, y, width, height) of a window on the screen."""
    out = run("xdotool", "getwindowgeometry", "--shell", str(wid)).stdout
    vals = dict(line.split("=", 1) for line in out.split() if "=" in line)
    return int(vals["X"]), int(vals["Y"]), int(vals["WIDTH"]), int(vals["HEIGHT"])


def close_window(wid):
    """Asks the window to close as its close box would (WM_DELETE_WINDOW through the window manager)."""
    run("wmctrl", "-i", "-c", hex(wid))


def mode_of(path):
    return os.stat(path).st_mode & 0o777


_running = []  # program folders whose program was started, for a look at them when a check fails


def describe_running_programs():
    """What a failed check needs to be understood afterwards: for each program started, the end of its error output
    and how it ended or, while it still runs, its child processes and where each of its threads stands."""
    for folder in list(_running):
        proc = folder.proc
        if not proc:
            continue
        code = proc.poll()
        if code is None:
            print("---- program %d still runs; its error output ends:" % proc.pid, file=sys.stderr)
        else:
            print("---- program %d ended with %d; its error output ends:" % (proc.pid, code), file=sys.stderr)
        try:
            with open(folder.stderr_path, "rb") as err:
                print(err.read()[-6000:].decode("utf-8", "replace"), file=sys.stderr)
        except OSError:
            pass
        if code is not None:
            continue
        try:
            children = run("ps", "-o", "pid=,stat=,etime=,time=,rss=,args=", "--ppid", str(proc.pid)).stdout
            print("children (pid stat elapsed cpu rss):\n" + children, file=sys.stderr)
            # Every thread of the program; the main thread of each child (web, network, sandbox processes).
            stacks = [(proc.pid, "thread apply all bt 10")]
            stacks += [(int(line.split()[0]), "bt 10") for line in children.splitlines() if line.strip()]
            for pid, command in stacks:
                trace = run("gdb", "-p", str(pid), "-batch", "-nx", "-ex", "set pagination off", "-ex", command,
                            timeout=90).stdout
                print("stacks of %d:" % pid, file=sys.stderr)
                print("\n".join(line[:200] for line in trace.splitlines() if line.startswith(("#", "Thread"))),
                      file=sys.stderr)
        except (OSError, subprocess.SubprocessError) as e:
            print("(no stack: %s)" % e, file=sys.stderr)
        print("---- end of program %d" % proc.pid, file=sys.stderr)


class _DescribingResult(unittest.TextTestResult):
    # Failures are reported while the test's programs still run (before tearDown ends them).
    def addFailure(self, test, err):
        describe_running_programs()
        super().addFailure(test, err)

    def addError(self, test, err):
        describe_running_programs()
        super().addError(test, err)

    def addSubTest(self, test, subtest, err):
        if err is not None:
            describe_running_programs()
        super().addSubTest(test, subtest, err)


class ProgramFolder:
    """A copy of the program folder (build/dist) in a fresh temporary folder, as a player would unpack it."""

    def __init__(self, with_engine=True, with_resources=True):
        self.root = tempfile.mkdtemp(prefix="qv-")
        shutil.copy2(os.path.join(DIST, "quellvarn"), self.root)
        shutil.copytree(os.path.join(DIST, "modules"), os.path.join(self.root, "modules"))
        if with_engine:
            shutil.copytree(os.path.join(DIST, "cef"), os.path.join(self.root, "cef"))
        if with_resources and os.path.isdir(os.path.join(DIST, "resources")):
            shutil.copytree(os.path.join(DIST, "resources"), os.path.join(self.root, "resources"))
        self.proc = None

    @property
    def program(self):
        return os.path.join(self.root, "quellvarn")

    def path(self, *parts):
        return os.path.join(self.root, *parts)

    def start(self, *args, cwd=None, env=None):
        e = dict(os.environ)
        if env:
            e.update(env)
        # The program's output goes to a file beside the folder (a pipe nobody reads could fill and block it); it is
        # shown when the program does not end with 0.
        self.stderr_path = self.root + ".stderr"
        with open(self.stderr_path, "wb") as err:
            self.proc = subprocess.Popen([self.program, *args], cwd=cwd or tempfile.gettempdir(), env=e,
                                         stdout=subprocess.DEVNULL, stderr=err)
        if self not in _running:
            _running.append(self)
        return self.proc

    def stderr_text(self):
        with open(self.stderr_path, "rb") as err:
            return err.read().decode("utf-8", "replace")

    def wait(self, timeout=20):
        try:
            code = self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            raise
        if code != 0:
            with open(self.stderr_path, "rb") as err:
                tail = err.read()[-20000:].decode("utf-8", "replace")
            print("program exited with %d; its error output ends:\n%s" % (code, tail), file=sys.stderr)
        return code

    def cleanup(self):
        if self in _running:
            _running.remove(self)
        if self.proc and self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        shutil.rmtree(self.root, ignore_errors=True)
        if getattr(self, "stderr_path", None) and os.path.exists(self.stderr_path):
            # QV_KEEP_OUTPUT=DIR keeps every run's error output there, to look into a failure afterwards.
            keep = os.environ.get("QV_KEEP_OUTPUT")
            if keep:
                os.makedirs(keep, exist_ok=True)
                shutil.copy2(self.stderr_path, os.path.join(keep, os.path.basename(self.stderr_path)))
            os.unlink(self.stderr_path)


def main():
    unittest.main(verbosity=2, testRunner=unittest.TextTestRunner(resultclass=_DescribingResult, verbosity=2))
