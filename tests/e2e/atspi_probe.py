"""Reads the accessibility tree of a running program over the desktop's
accessibility bus, as a screen reader does; run with the system python that has
pyatspi. Prints one JSON document.

    atspi_probe.py dump APP           every window of APP with its accessible objects
    atspi_probe.py press APP NAME     runs the "Press" action of the button NAME
    atspi_probe.py runs APP WINDOW    the text attribute runs of WINDOW's edit, and the
                                      screen position of each character
"""
import json
import sys

import pyatspi

pyatspi.setTimeout(5000, 15000)


def find_app(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == name:
            return app
    return None


def node(acc):
    states = acc.getState()
    out = {
        "role": acc.getRoleName(),
        "name": acc.name or "",
        "description": acc.description or "",
        "showing": states.contains(pyatspi.STATE_SHOWING),
        "focusable": states.contains(pyatspi.STATE_FOCUSABLE),
        "actions": [],
        "labelled_by": [],
    }
    try:
        action = acc.queryAction()
        out["actions"] = [action.getName(i) for i in range(action.nActions)]
    except NotImplementedError:
        pass
    for rel in acc.getRelationSet():
        if rel.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            out["labelled_by"] += [rel.getTarget(i).name for i in range(rel.getNTargets())]
    return out


def walk(acc, depth=0, limit=12):
    if acc is None or depth > limit:
        return []
    found = [dict(node(acc), depth=depth)]
    for i in range(acc.childCount):
        found += walk(acc.getChildAtIndex(i), depth + 1, limit)
    return found


def main():
    command, app_name = sys.argv[1], sys.argv[2]
    app = find_app(app_name)
    if app is None:
        print(json.dumps({"error": "no application " + app_name}))
        return 3
    if command == "dump":
        windows = []
        for i in range(app.childCount):
            w = app.getChildAtIndex(i)
            if w is not None:
                windows.append({"role": w.getRoleName(), "name": w.name or "", "nodes": walk(w)})
        print(json.dumps({"windows": windows}))
        return 0
    if command == "press":
        target = sys.argv[3]
        for i in range(app.childCount):
            w = app.getChildAtIndex(i)
            button = pyatspi.findDescendant(
                w, lambda a: a.name == target and a.getRoleName() == "push button")
            if button is None:
                continue
            action = button.queryAction()
            for k in range(action.nActions):
                if action.getName(k) == "Press":
                    print(json.dumps({"pressed": action.doAction(k)}))
                    return 0
        print(json.dumps({"error": "no button " + target}))
        return 4
    if command == "runs":
        target = sys.argv[3]
        for i in range(app.childCount):
            w = app.getChildAtIndex(i)
            if w is None or w.name != target:
                continue
            edit = pyatspi.findDescendant(w, lambda a: a.getRoleName() == "text")
            if edit is None:
                continue
            text = edit.queryText()
            count = text.characterCount
            runs = []
            offset = 0
            while offset < count:
                attrs, start, end = text.getAttributeRun(offset, False)
                end = max(end, offset + 1)
                runs.append({"start": start, "end": end, "text": text.getText(start, end),
                             "attributes": sorted(attrs)})
                offset = end
            boxes = [list(text.getCharacterExtents(k, pyatspi.DESKTOP_COORDS)) for k in range(count)]
            print(json.dumps({"text": text.getText(0, count), "runs": runs, "boxes": boxes}))
            return 0
        print(json.dumps({"error": "no window " + target}))
        return 4
    return 2


if __name__ == "__main__":
    sys.exit(main())
