"""Reads the links of a running program's text views over the desktop's accessibility
bus, as a screen reader meets them; run with the system python that has pyatspi.
Prints one JSON document.

    atspi_links.py links APP WINDOW        the text views of WINDOW with their reading
                                           point, and every link with its parent
    atspi_links.py press APP WINDOW NAME   runs the "Press" action of the link NAME
"""
import json
import sys

import pyatspi

pyatspi.setTimeout(5000, 15000)


def find_window(app_name, window_name):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is None or app.name != app_name:
            continue
        for k in range(app.childCount):
            w = app.getChildAtIndex(k)
            if w is not None and w.name == window_name:
                return w
    return None


def rect(acc):
    e = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return [e.x, e.y, e.width, e.height]


def all_nodes(acc, depth=0):
    if acc is None or depth > 14:
        return []
    found = [acc]
    for i in range(acc.childCount):
        found += all_nodes(acc.getChildAtIndex(i), depth + 1)
    return found


def main():
    command, app_name, window_name = sys.argv[1:4]
    w = find_window(app_name, window_name)
    if w is None:
        print(json.dumps({"error": "no window " + window_name}))
        return 3
    nodes = all_nodes(w)
    if command == "links":
        texts, links = [], []
        for n in nodes:
            role = n.getRoleName()
            if role == "link":
                try:
                    action = n.queryAction()
                    actions = [action.getName(i) for i in range(action.nActions)]
                except NotImplementedError:
                    actions = []
                states = n.getState()
                links.append({"name": n.name or "", "parent": n.parent.name if n.parent else "",
                              "actions": actions, "rect": rect(n),
                              "focusable": states.contains(pyatspi.STATE_FOCUSABLE)})
            else:
                try:
                    t = n.queryText()
                except NotImplementedError:
                    continue
                caret = t.caretOffset
                texts.append({"name": n.name or "", "role": role, "caret": caret,
                              "at_caret": t.getText(caret, caret + 40), "count": t.characterCount})
        print(json.dumps({"texts": texts, "links": links}))
        return 0
    if command == "press":
        target = sys.argv[4]
        for n in nodes:
            if n.getRoleName() == "link" and n.name == target:
                action = n.queryAction()
                for k in range(action.nActions):
                    if action.getName(k) == "Press":
                        print(json.dumps({"pressed": action.doAction(k)}))
                        return 0
        print(json.dumps({"error": "no link " + target}))
        return 4
    return 2


if __name__ == "__main__":
    sys.exit(main())
