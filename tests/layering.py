"""The layers by their includes: the program is put together in app/, so nothing
below it (platform, shared, notes, alarm, tools, install, setup) includes from it."""
import os
import re
import sys

source = sys.argv[1]
below = ("platform", "shared", "notes", "alarm", "tools", "install", "setup")
include = re.compile(r'^\s*#\s*include\s*"app/', re.M)
offenders = []
for folder in below:
    for root, _, files in os.walk(os.path.join(source, folder)):
        for name in files:
            if name.endswith((".h", ".cpp", ".c")):
                path = os.path.join(root, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    if include.search(f.read()):
                        offenders.append(os.path.relpath(path, source))
for path in offenders:
    print("includes app/:", path)
print("%d files below app/ include it" % len(offenders))
sys.exit(1 if offenders else 0)
