"""The distribution set in build/dist is also the program directory that scripts/run.sh
runs from: assembling it again must keep what the program keeps there and replace only
the set's own files, the programs stripped; and the run command builds no tests.

    test_distassembly.py SOURCE_DIR BUILD_DIR JOTPAD SETUP STRIP
"""
import json
import os
import shutil
import signal
import stat
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import tally
from tally import check

source_dir, build_dir, jotpad, setup, strip = sys.argv[1:6]
script = os.path.join(source_dir, "cmake", "AssembleDistribution.cmake")


def assemble(out):
    return subprocess.run(["cmake", "-DDIST_SOURCE=" + os.path.join(source_dir, "dist"),
                           "-DDIST_OUTPUT=" + out, "-DJOTPAD=" + jotpad, "-DSETUP=" + setup,
                           "-DSTRIP=" + strip, "-P", script],
                          capture_output=True, text=True, timeout=120)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def generator_of(build):
    """The generator the build under test was configured with: the check holds for each."""
    try:
        for line in open(os.path.join(build, "CMakeCache.txt")):
            if line.startswith("CMAKE_GENERATOR:INTERNAL="):
                return line.split("=", 1)[1].strip()
    except OSError:
        pass
    return None


def dist_closure():
    """Every target the set's target builds, as (name, source folder), from CMake's own
    model of a fresh configuration (the file API), whatever the build tool."""
    tree = tempfile.mkdtemp(prefix="orvane-model-")
    try:
        query = os.path.join(tree, ".cmake", "api", "v1", "query")
        os.makedirs(query)
        open(os.path.join(query, "codemodel-v2"), "w").close()
        argv = ["cmake", "-S", source_dir, "-B", tree]
        generator = generator_of(build_dir)
        if generator:
            argv += ["-G", generator]
        r = subprocess.run(argv, capture_output=True, text=True, timeout=120)
        if r.returncode != 0:
            return [], r.stderr
        reply = os.path.join(tree, ".cmake", "api", "v1", "reply")
        index = [n for n in os.listdir(reply) if n.startswith("index-")]
        model = json.load(open(os.path.join(reply, index[0])))
        codemodel = next(o for o in model["objects"] if o["kind"] == "codemodel")
        targets = json.load(open(os.path.join(reply, codemodel["jsonFile"])))["configurations"][0]["targets"]
        details = {t["id"]: json.load(open(os.path.join(reply, t["jsonFile"]))) for t in targets}
        start = [t["id"] for t in targets if t["name"] == "dist"]
        seen, todo = set(), list(start)
        while todo:
            tid = todo.pop()
            if tid in seen:
                continue
            seen.add(tid)
            todo += [dep["id"] for dep in details[tid].get("dependencies", [])]
        return [(details[t]["name"], details[t]["paths"]["source"]) for t in seen], None
    finally:
        shutil.rmtree(tree, ignore_errors=True)


work = tempfile.mkdtemp(prefix="orvane-dist-")
sleeper = None
try:
    out = os.path.join(work, "dist")
    r = assemble(out)
    check("first assembly", r.returncode == 0, r.stderr)
    check("set's settings file in a new set",
          read(os.path.join(out, "JOTPAD.INI")) == read(os.path.join(source_dir, "dist", "JOTPAD.INI")))
    # The help in every language it is written in, as the program chooses it by its language.
    for name in ("JOTPAD.HLP", "JOTPAD_DE.HLP"):
        check("the set carries the help file " + name, os.path.isfile(os.path.join(out, name))
              and read(os.path.join(out, name)) == read(os.path.join(source_dir, "dist", name)),
              sorted(os.listdir(out)))

    # What a run leaves there, the settings under the name the program writes.
    os.remove(os.path.join(out, "JOTPAD.INI"))
    kept = {
        "1.JTN": b"Shopping list\r\nbread\r\n\r\n{*  60  60 300 200119970307140500010101010100000000*}",
        "2.JTN": b"Call the plumber\r\n\r\n{*  90  90 300 200119970307140500010101010100000000*}",
        "1-kept.JTN": b"an earlier note kept aside\r\n",
        "JotPad.INI": b"1\r\n3\r\n1\r\n1\r\n10\r\n20\r\n300\r\n400\r\nArial\r\n12\r\n",
        "JOTPAD.JRN": b"journal bytes \x00\x01\x02",
    }
    for name, data in kept.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
    with open(os.path.join(out, "READ_ME.1ST"), "wb") as f:
        f.write(b"stale")
    # A program of the set that runs while the set is assembled again.
    os.remove(os.path.join(out, "setup"))
    shutil.copy2(shutil.which("sleep"), os.path.join(out, "setup"))
    sleeper = subprocess.Popen([os.path.join(out, "setup"), "60"])

    r = assemble(out)
    check("second assembly over a running program", r.returncode == 0, r.stderr)
    for name, data in kept.items():
        path = os.path.join(out, name)
        check(name + " kept byte for byte", os.path.exists(path) and read(path) == data)
    check("no second settings file", not os.path.exists(os.path.join(out, "JOTPAD.INI")),
          sorted(os.listdir(out)))
    check("set's own file refreshed",
          read(os.path.join(out, "READ_ME.1ST")) == read(os.path.join(source_dir, "dist", "READ_ME.1ST")))
    for n in range(1, 5):
        name = "%d.___" % n
        check(name + " in the set",
              read(os.path.join(out, name)) == read(os.path.join(source_dir, "dist", name)))
    check("no temporary file left", not [n for n in os.listdir(out) if n.endswith(".new")],
          sorted(os.listdir(out)))
    check("running program replaced", read(os.path.join(out, "setup")) != read(shutil.which("sleep")))

    for name, built in (("jotpad", jotpad), ("setup", setup)):
        path = os.path.join(out, name)
        kind = subprocess.run(["file", "-b", path], capture_output=True, text=True).stdout
        check(name + " stripped", ", stripped" in kind, kind)
        check(name + " runnable", os.stat(path).st_mode & stat.S_IXUSR)
        check(name + " keeps the build's time", int(os.stat(path).st_mtime) == int(os.stat(built).st_mtime))
    check("jotpad smaller than the build's",
          os.path.getsize(os.path.join(out, "jotpad")) < os.path.getsize(jotpad))

    # The run command: configure, then build only the programs of the set.
    tree = os.path.join(work, "tree")
    os.makedirs(os.path.join(tree, "scripts"))
    shutil.copy(os.path.join(source_dir, "scripts", "run.sh"), os.path.join(tree, "scripts"))
    with open(os.path.join(tree, "scripts", "install-deps.sh"), "w") as f:
        f.write("exit 0\n")
    stubs = os.path.join(work, "bin")
    os.makedirs(stubs)
    log = os.path.join(work, "cmake.log")
    with open(os.path.join(stubs, "cmake"), "w") as f:
        f.write('#!/bin/sh\necho "$*" >> "%s"\n'
                'case "$*" in *--target\\ dist*) mkdir -p build/dist\n'
                '  printf \'#!/bin/sh\\necho ran "$@"\\n\' > build/dist/jotpad\n'
                '  chmod +x build/dist/jotpad;; esac\n' % log)
    os.chmod(os.path.join(stubs, "cmake"), 0o755)
    r = subprocess.run(["sh", os.path.join(tree, "scripts", "run.sh"), "x"], capture_output=True,
                       text=True, timeout=60, env=dict(os.environ, PATH=stubs + ":" + os.environ["PATH"]))
    calls = open(log).read().splitlines() if os.path.exists(log) else []
    builds = [c for c in calls if "--build" in c]
    check("run command runs the set's program", r.returncode == 0 and r.stdout.strip() == "ran x",
          r.stdout + r.stderr)
    check("run command builds the set only", builds == ["--build build --target dist"], calls)
    needed, problem = dist_closure()
    tests_in = [name for name, folder in needed if folder.split("/")[0] in ("tests", "fuzz", "bench")]
    check("the set needs no test to be built", not problem and needed and not tests_in,
          problem or tests_in)
finally:
    if sleeper:
        sleeper.kill()
        sleeper.wait()
    if tally.failed:
        print("kept for inspection:", work)
    else:
        shutil.rmtree(work, ignore_errors=True)
tally.finish()
