#!/usr/bin/env python3
"""Fails when a source file includes a header of a layer above its own, or a toolkit header it may not use.

    check_layers.py SOURCE_ROOT [FOLDER...]

Without folders every layer folder under SOURCE_ROOT is checked. Prints one line per fault, exits 1 on any.
"""
import pathlib
import re
import sys

# The folders each layer may include from, its own included. Arrows point down only.
ALLOWED = {
    "base": {"base"},
    "platform": {"platform", "base"},
    "skin/markup": {"skin/markup", "base"},
    "skin/core": {"skin/core", "skin/markup", "base"},
    "skin/controls": {"skin/controls", "skin/core", "skin/markup", "base"},
    "skin/gtk": {"skin/gtk", "skin/controls", "skin/core", "skin/markup", "base", "platform"},
    "bridge": {"bridge", "base"},
    "browser": {"browser", "bridge", "skin/gtk", "skin/controls", "skin/core", "skin/markup", "base", "platform"},
    # The windows' rules see their window and the browser through seams only: no GTK window, no toolkit.
    "forms/rules": {"forms/rules", "browser", "bridge", "skin/controls", "skin/core", "skin/markup", "base",
                    "platform"},
    "forms": {"forms", "forms/rules", "browser", "bridge", "skin/gtk", "skin/controls", "skin/core", "skin/markup",
              "base", "platform"},
    "app": {"app", "forms", "forms/rules", "browser", "bridge", "skin/gtk", "skin/controls", "skin/core", "skin/markup", "base",
            "platform"},
}
# System headers a layer may not use: the kit's core draws with Cairo and Pango and knows no toolkit; the controls
# read GDK's key values and modifier masks (the keys they get are GDK's) but reach no widget.
FORBIDDEN_SYSTEM = {
    "base": re.compile(r"^(gtk|gdk|X11|webkit2|jsc)/"),
    "skin/markup": re.compile(r"^(gtk|gdk|X11|webkit2|jsc|glib|cairo|pango)"),
    "skin/core": re.compile(r"^(gtk|gdk|X11|webkit2|jsc)/"),
    "forms/rules": re.compile(r"^(gtk|X11|webkit2|jsc)/"),
    "skin/controls": re.compile(r"^(gtk|X11|webkit2|jsc)/"),
}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def layer_of(path):
    """The longest layer folder that holds `path` (relative to the source root), or None."""
    best = None
    for layer in ALLOWED:
        if path == layer or path.startswith(layer + "/"):
            if best is None or len(layer) > len(best):
                best = layer
    return best


def check(root, folders):
    faults = []
    for folder in folders:
        for file in sorted((root / folder).rglob("*")):
            if file.suffix not in (".h", ".cc", ".cpp", ".c") or not file.is_file():
                continue
            rel = file.relative_to(root).as_posix()
            layer = layer_of(rel)
            if layer is None:
                continue
            for number, line in enumerate(file.read_text(errors="replace").splitlines(), 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                kind, header = m.groups()
                if kind == "<":
                    forbidden = FORBIDDEN_SYSTEM.get(layer)
                    if forbidden and forbidden.match(header):
                        faults.append(f"{rel}:{number}: {layer} may not include <{header}>")
                    continue
                target = layer_of(header)
                if target is not None and target not in ALLOWED[layer]:
                    faults.append(f"{rel}:{number}: {layer} may not include \"{header}\" (layer {target})")
    return faults


def main():
    root = pathlib.Path(sys.argv[1])
    folders = sys.argv[2:] or [layer for layer in ALLOWED if (root / layer).is_dir()]
    faults = check(root, folders)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
