"""The count of an end-to-end script's checks, and the closing line ctest reads."""
import sys

passed = 0
failed = 0


def check(name, cond, detail=""):
    """Counts one check and prints it, with the detail when it fails."""
    global passed, failed
    if cond:
        passed += 1
        print("ok  ", name)
    else:
        failed += 1
        print("FAIL", name, detail)
    return cond


def check_that(cond, what):
    return check(what, cond)


def finish():
    print("%d passed, %d failed" % (passed, failed))
    sys.exit(1 if failed else 0)
