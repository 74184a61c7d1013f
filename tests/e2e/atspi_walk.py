"""Walks a running program's accessibility tree over the desktop's accessibility bus,
states and extents included; run with the system python that has pyatspi. Prints one
JSON document.

    atspi_walk.py dump APP            every window of APP, every object with role, name,
                                      states and screen rectangle
    atspi_walk.py events APP SECONDS  the focus and description changes of APP that
                                      arrive within SECONDS
"""
import json
import sys

import pyatspi

pyatspi.setTimeout(5000, 15000)

STATES = {
    "focusable": pyatspi.STATE_FOCUSABLE,
    "focused": pyatspi.STATE_FOCUSED,
    "showing": pyatspi.STATE_SHOWING,
    "checkable": pyatspi.STATE_CHECKABLE,
    "checked": pyatspi.STATE_CHECKED,
    "active": pyatspi.STATE_ACTIVE,
    "enabled": pyatspi.STATE_ENABLED,
    "selected": pyatspi.STATE_SELECTED,
}


def find_app(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == name:
            return app
    return None


def node(acc, depth):
    states = acc.getState()
    out = {"role": acc.getRoleName(), "name": acc.name or "", "depth": depth}
    for key, state in STATES.items():
        out[key] = states.contains(state)
    try:
        out["actions"] = [acc.queryAction().getName(i) for i in range(acc.queryAction().nActions)]
    except NotImplementedError:
        out["actions"] = []
    try:
        e = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        out["rect"] = [e.x, e.y, e.width, e.height]
    except NotImplementedError:
        out["rect"] = None
    try:
        t = acc.queryText()
        out["text"] = t.getText(0, min(t.characterCount, 200))
        sel = [t.getSelection(i) for i in range(t.getNSelections())]
        out["selection"] = [list(s) for s in sel]
    except NotImplementedError:
        pass
    return out


def walk(acc, depth=0, limit=14):
    if acc is None or depth > limit:
        return []
    found = [node(acc, depth)]
    for i in range(acc.childCount):
        found += walk(acc.getChildAtIndex(i), depth + 1, limit)
    return found


def main():
    command, app_name = sys.argv[1], sys.argv[2]
    if command == "events":
        import threading
        seen = []

        def on_event(e):
            try:
                if e.type.startswith("object:state-changed:focused") and e.detail1 != 1:
                    return
                src = e.source
                app = src.getApplication()
                if app is None or app.name != app_name:
                    return
                top = src
                while top.parent is not None and top.parent.getRoleName() != "application":
                    top = top.parent
                entry = {"event": e.type, "role": src.getRoleName(), "name": src.name or "",
                         "description": src.description or "", "window": top.name or ""}
                try:
                    t = src.queryText()
                    entry["selection"] = [list(t.getSelection(i)) for i in range(t.getNSelections())]
                except NotImplementedError:
                    pass
                seen.append(entry)
            except Exception as ex:  # an object gone while it was read
                seen.append({"error": str(ex)})

        pyatspi.Registry.registerEventListener(on_event, "object:state-changed:focused",
                                               "focus:",
                                               "object:property-change:accessible-description")
        print("READY", flush=True)
        threading.Timer(float(sys.argv[3]), pyatspi.Registry.stop).start()
        pyatspi.Registry.start()
        print(json.dumps({"events": seen}))
        return 0
    app = find_app(app_name)
    if app is None:
        print(json.dumps({"error": "no application " + app_name}))
        return 3
    if command == "dump":
        windows = []
        for i in range(app.childCount):
            w = app.getChildAtIndex(i)
            if w is not None:
                windows.append(dict(node(w, 0), nodes=walk(w)))
        print(json.dumps({"windows": windows}))
        return 0
    return 2


if __name__ == "__main__":
    sys.exit(main())
