"""Takes the README's screenshots of the client against the demo platform. Not a test.

  QV_WM=1 QV_DIST_DIR=build/dist LC_ALL=C.UTF-8 tests/support/with-x \
      python3 tests/forms_e2e/screenshots.py build/demo-platform docs
"""
import os
import shutil
import sys
import tempfile

import clientrig
from clientrig import qvtest


def crop(full, out, rect):
    x, y, w, h = rect
    qvtest.run("convert", full, "-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage", out, check=True)


def main():
    demo_program, out_dir = sys.argv[1], sys.argv[2]
    os.makedirs(out_dir, exist_ok=True)
    demo = clientrig.DemoPlatform(demo_program)
    shots = tempfile.mkdtemp(prefix="qv-shots-")
    full = os.path.join(shots, "root.png")
    try:
        client = clientrig.Client(demo, token="demo-token")
        try:
            start = client.wait_window("Game_start")
            login = client.wait_window("Game_login")
            clientrig.settle(2.0)
            clientrig.screenshot(full)
            crop(full, os.path.join(out_dir, "start-window.png"), qvtest.window_geometry(start[0]))
            crop(full, os.path.join(out_dir, "login-window.png"), qvtest.window_geometry(login[0]))
            qvtest.close_window(start[0])
            client.wait_exit()
        finally:
            client.cleanup()

        client = clientrig.Client(demo, token="t&act=play")
        try:
            game = client.wait_window("Game_client", timeout=40)
            clientrig.settle(4.0)
            clientrig.screenshot(full)
            qvtest.run("convert", full, "-resize", "1280x", os.path.join(out_dir, "game-window.png"), check=True)
            qvtest.close_window(game[0])
        finally:
            client.cleanup()
    finally:
        demo.stop()
        shutil.rmtree(shots, ignore_errors=True)


if __name__ == "__main__":
    main()
