"""Each translation in translations/ is complete: lupdate, run over the sources into a
copy, finds no text the .ts lacks or leaves unfinished, and no entry the program no
longer has. Every translation keeps the placeholders, the accelerator and the
surrounding white space of its source, and lupdate reads every tr() in its class.

    check_translations.py SOURCE_DIR [LUPDATE]
"""
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

source_dir = sys.argv[1]
lupdate = sys.argv[2] if len(sys.argv) > 2 and sys.argv[2] else ""
if not lupdate or not os.access(lupdate, os.X_OK):
    print("SKIP: lupdate is not installed (Debian package qt6-l10n-tools)")
    sys.exit(77)

failures = []


def fail(what):
    failures.append(what)
    print("FAIL", what)


def messages(path):
    out = {}
    for context in ET.parse(path).getroot().iter("context"):
        name = context.findtext("name")
        for m in context.iter("message"):
            t = m.find("translation")
            # A text with a number has one form per plural of the language.
            forms = [f.text or "" for f in t.iter("numerusform")] or [t.text or ""]
            out[(name, m.findtext("source"))] = (t.get("type"), forms)
    return out


def placeholders(text):
    return sorted(re.findall(r"%L?(?:\d|n)", text))


def accelerators(text):
    return len(re.findall(r"&(?!&)", text.replace("&&", "")))


def edges(text):
    lead = re.match(r"\s*", text).group(0)
    trail = re.search(r"\s*$", text).group(0)
    return lead, trail


shipped = sorted(glob.glob(os.path.join(source_dir, "translations", "jotpad_*.ts")))
if not shipped:
    fail("no translation in %s/translations" % source_dir)

work = tempfile.mkdtemp(prefix="orvane-ts-")
try:
    for ts in shipped:
        shutil.copy(ts, work)
    env = dict(os.environ, TS_DIR=work, LUPDATE=lupdate)
    r = subprocess.run(["sh", os.path.join(source_dir, "scripts", "update-translations.sh")],
                       env=env, capture_output=True, text=True, timeout=240)
    if r.returncode != 0:
        fail("update-translations.sh ended with %d: %s" % (r.returncode, r.stderr[-800:]))
    # A class without Q_OBJECT translates in its base class's context: its texts
    # would never be found at run time.
    for line in (r.stdout + r.stderr).splitlines():
        if line.strip():
            fail("lupdate: " + line.strip())

    for ts in shipped:
        name = os.path.basename(ts)
        kept = messages(ts)
        fresh = messages(os.path.join(work, name))
        for key, (kind, text) in sorted(fresh.items()):
            if key not in kept:
                fail("%s lacks %s %r: run scripts/update-translations.sh and translate it" % (name, *key))
            elif kind == "unfinished" or not all(text):
                fail("%s: %s %r is not translated" % (name, *key))
        for key in sorted(set(kept) - set(fresh)):
            fail("%s holds %s %r, which the program no longer has" % (name, *key))
        for (context, source), (kind, forms) in sorted(kept.items()):
            for text in forms:
                if kind in ("unfinished", "vanished", "obsolete") or not text:
                    continue
                where = "%s: %s %r -> %r" % (name, context, source, text)
                if placeholders(source) != placeholders(text):
                    fail(where + ": the placeholders differ")
                if accelerators(source) != accelerators(text):
                    fail(where + ": the accelerator marks differ")
                if edges(source) != edges(text):
                    fail(where + ": the leading or trailing white space differs")
        print("checked %s: %d texts" % (name, len(kept)))
finally:
    shutil.rmtree(work, ignore_errors=True)

print("%d failed" % len(failures))
sys.exit(1 if failures else 0)
