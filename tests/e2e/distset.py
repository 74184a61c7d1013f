"""Builds a distribution directory from the two executables and the data files."""
import os
import shutil

LISTED = ["READ_ME.1ST", "FILE_ID.DIZ", "VENDINFO.DIZ", "3D.BIN", "setup", "jotpad",
          "JOTPAD.HLP", "JOTPAD.INI"]
SAMPLES = ["%d.___" % n for n in range(1, 5)]


def make_distribution(dist_dir, jotpad, setup):
    source = os.path.join(os.environ["ORVANE_SOURCE_DIR"], "dist")
    os.makedirs(dist_dir, exist_ok=True)
    for name in LISTED + SAMPLES:
        if name in ("jotpad", "setup"):
            shutil.copy2(jotpad if name == "jotpad" else setup, os.path.join(dist_dir, name))
        elif os.path.exists(os.path.join(source, name)):
            shutil.copy2(os.path.join(source, name), os.path.join(dist_dir, name))
    return [n for n in LISTED + SAMPLES if not os.path.exists(os.path.join(dist_dir, n))]


def main_window_built():
    return os.path.exists(os.path.join(os.environ["ORVANE_SOURCE_DIR"], "app", "Primer.h"))
