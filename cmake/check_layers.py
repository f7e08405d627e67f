#!/usr/bin/env python3
"""Keeps the layers of cmake/layers.txt: a file includes headers of its own layer and below only.

    check_layers.py [--root DIR] [--nm NM LAYER=LIBRARY ...]

Reads the layer table, sorts every .cpp and .h of the folders it names into their layers (the
longest matching path wins, as in cmake/Plexar.cmake) and resolves each #include line the way the
build does: a quoted name next to the including file first, then from the project root, then in
the folders of the table. An include that lands in a higher layer is reported with its file and
line. Given the built static libraries (LAYER=PATH), it also reads their symbols with nm and
reports a symbol a layer needs that only a higher layer defines: a link that goes up.
Exits 1 when anything goes up, 0 otherwise.
"""

import argparse
import os
import re
import subprocess
import sys

SOURCE_SUFFIXES = (".cpp", ".h")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')


NO_LAYER = "-"  # files of a program or module built beside the layers


def read_table(path):
    """The layers bottom to top, and the (path, layer) rules of the table (NO_LAYER among them)."""
    layers, rules = [], []
    with open(path, encoding="utf-8") as table:
        for line in table:
            fields = line.split("#", 1)[0].split()
            if not fields:
                continue
            layer, paths = fields[0], fields[1:]
            if layer not in layers and layer != NO_LAYER:
                layers.append(layer)
            rules.extend((p, layer) for p in paths)
    return layers, rules


def layer_of(relpath, rules):
    """The layer of a file given relative to the root: that of the longest matching path."""
    best, best_length = None, 0
    for path, layer in rules:
        if relpath.startswith(path) and len(path) > best_length:
            best, best_length = layer, len(path)
    return best


def table_folders(rules):
    """The folders the table names, each ending in '/', in table order."""
    folders = []
    for path, _ in rules:
        folder = path[: path.rfind("/") + 1]
        if folder not in folders:
            folders.append(folder)
    return folders


def source_files(root, rules):
    """Every source file of the table's folders, relative to the root, with its layer."""
    files = {}
    for folder in table_folders(rules):
        base = os.path.join(root, folder)
        for directory, _, names in os.walk(base):
            for name in names:
                if name.endswith(SOURCE_SUFFIXES):
                    rel = os.path.relpath(os.path.join(directory, name), root).replace(os.sep, "/")
                    layer = layer_of(rel, rules)
                    if layer:
                        files[rel] = layer
    return files


def resolve(root, including, name, quoted, folders):
    """The file an include names, relative to the root; None for what lies outside the tree."""
    candidates = []
    if quoted:
        candidates.append(os.path.join(os.path.dirname(including), name))
    candidates.append(name)
    candidates.extend(folder + name for folder in folders)
    for candidate in candidates:
        candidate = os.path.normpath(candidate).replace(os.sep, "/")
        if not candidate.startswith("../") and os.path.isfile(os.path.join(root, candidate)):
            return candidate
    return None


def check_includes(root, table):
    """(upward includes as messages, number of includes checked)."""
    layers, rules = read_table(table)
    rank = {layer: i for i, layer in enumerate(layers)}
    rank[NO_LAYER] = len(layers)
    folders = table_folders(rules)
    files = source_files(root, rules)
    problems, checked = [], 0
    for rel in sorted(files):
        own = files[rel]
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as source:
            for number, line in enumerate(source, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                target = resolve(root, rel, match.group(2), match.group(1) == '"', folders)
                if target is None or target not in files:
                    continue
                checked += 1
                theirs = files[target]
                if rank[theirs] > rank[own]:
                    where = "no layer" if theirs == NO_LAYER else theirs
                    problems.append(
                        "%s:%d: includes %s of %s, a layer above %s" % (rel, number, target, where, own)
                    )
    return problems, checked


def parse_nm(text):
    """(defined, undefined) symbol names of nm's POSIX output (nm -g -P) for one library."""
    defined, undefined = set(), set()
    for line in text.splitlines():
        fields = line.split()
        if len(fields) < 2 or line.endswith(":"):
            continue
        name, kind = fields[0], fields[1]
        if kind == "U":
            undefined.add(name)
        elif kind not in ("w", "v"):
            defined.add(name)
    return defined, undefined


def check_symbols(layers, symbols):
    """Symbols a layer needs that no layer at or below it defines but one above does.

    `symbols` maps a layer to its (defined, undefined) sets; layers without a library are absent.
    """
    problems = []
    present = [layer for layer in layers if layer in symbols]
    for i, layer in enumerate(present):
        below = set().union(*(symbols[l][0] for l in present[: i + 1]))
        for name in sorted(symbols[layer][1] - below):
            above = [l for l in present[i + 1 :] if name in symbols[l][0]]
            if above:
                problems.append("%s needs %s, defined only in %s" % (layer, demangle(name), above[0]))
    return problems


def demangle(name):
    try:
        return subprocess.run(["c++filt", name], capture_output=True, text=True, check=True).stdout.strip()
    except (OSError, subprocess.CalledProcessError):
        return name


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--root", default=os.path.dirname(here))
    parser.add_argument("--table", help="the layer table (default: ROOT/cmake/layers.txt)")
    parser.add_argument("--nm", default="nm")
    parser.add_argument("libraries", nargs="*", metavar="LAYER=LIBRARY")
    args = parser.parse_args(argv)
    table = args.table or os.path.join(args.root, "cmake", "layers.txt")

    problems, checked = check_includes(args.root, table)
    if args.libraries:
        layers, _ = read_table(table)
        symbols = {}
        for item in args.libraries:
            layer, _, library = item.partition("=")
            listing = subprocess.run([args.nm, "-g", "-P", library], capture_output=True, text=True, check=True)
            symbols[layer] = parse_nm(listing.stdout)
        problems += check_symbols(layers, symbols)

    for problem in problems:
        print(problem)
    if problems:
        print("check_layers: %d found going up a layer (cmake/layers.txt lists the layers)" % len(problems))
        return 1
    print("check_layers: %d includes checked%s, none goes up a layer"
          % (checked, ", %d libraries' symbols" % len(args.libraries) if args.libraries else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
