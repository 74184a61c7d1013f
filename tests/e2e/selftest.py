"""The desktop harness itself comes up and goes down."""
import subprocess
import sys
from desktop import Desktop

with Desktop() as d:
    r = d.run(["xdpyinfo"])
    assert "dimensions:    1280x1024" in r.stdout, r.stdout
    p = d.spawn(["xmessage", "-name", "probe", "harness probe"])
    win = d.wait_window("probe", timeout=15)
    assert win > 0
print("1 passed, 0 failed")
