#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
# Fails when a quoted include of the tree breaks the order of layers written in CONTRIBUTING.md.
#   layer_check.py SOURCE_DIR
# The order is the ```layers block of CONTRIBUTING.md, lowest layer first: a
# folder (or a file placed on a line of its own) may include only what lies
# on a lower line or in its own folder. Every folder that holds sources must
# be placed. No two files and no two folders may include each other in a
# circle. Before it looks at the tree, the check runs itself on small trees
# with planted faults and fails unless it finds each of them.
import os
import re
import sys
import tempfile

SOURCE_SUFFIXES = ('.h', '.hpp', '.c', '.cc', '.cpp', '.cxx')
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]*)"')


def ParseLayers(text):
    """Returns (placement of each folder or file: its line number, allowed includes) or raises ValueError."""
    block = re.search(r'^```layers\n(.*?)^```', text, re.M | re.S)
    if block is None:
        raise ValueError('no ```layers block')
    placement = {}
    allowed = set()
    level = 0
    for line in block.group(1).splitlines():
        words = line.split('#', 1)[0].split()
        if not words:
            continue
        if words[0] == 'allow':
            if len(words) != 4 or words[2] != '->':
                raise ValueError('an allow line is "allow FILE -> INCLUDED": ' + line)
            allowed.add((words[1], words[3]))
            continue
        for name in words:
            if name in placement:
                raise ValueError(name + ' is placed twice')
            placement[name] = level
        level += 1
    if not placement:
        raise ValueError('the ```layers block places nothing')
    return placement, allowed


def SourceFiles(root):
    """Paths relative to root of every source file, build folders and hidden folders left out."""
    found = []
    for folder, subfolders, files in os.walk(root):
        # A build folder may lie anywhere in the tree under any name; its cache marks it. The
        # top-level build* folders are the scripts' (the package build copies the sources there).
        top = os.path.samefile(folder, root)
        subfolders[:] = sorted(s for s in subfolders if not s.startswith('.') and
                               not (top and s.startswith('build')) and
                               not os.path.exists(os.path.join(folder, s, 'CMakeCache.txt')))
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                found.append(os.path.relpath(os.path.join(folder, name), root))
    return found


def Includes(root, path):
    with open(os.path.join(root, path), encoding='utf-8', errors='replace') as source:
        for number, line in enumerate(source, 1):
            match = INCLUDE.match(line)
            if match:
                yield number, match.group(1)


def FindCircle(edges):
    """One circle of the graph (a list of its nodes, the first repeated at the end), or None."""
    state = {}
    for start in sorted(edges):
        if start in state:
            continue
        state[start] = 'open'
        path = [start]
        stack = [iter(sorted(edges.get(start, ())))]
        while stack:
            node = next(stack[-1], None)
            if node is None:
                stack.pop()
                state[path.pop()] = 'done'
            elif state.get(node) == 'open':
                return path[path.index(node):] + [node]
            elif node not in state:
                state[node] = 'open'
                path.append(node)
                stack.append(iter(sorted(edges.get(node, ()))))
    return None


def Check(root, placement, allowed):
    """The faults of the tree at root against the order, one line each."""
    faults = []
    files = SourceFiles(root)
    known = set(files)

    def Level(path):
        return placement.get(path, placement.get(path.split('/', 1)[0]))

    def Unit(path):
        return path if path in placement else path.split('/', 1)[0]

    for name in sorted(placement):
        if '/' in name and name not in known:
            faults.append('%s is placed but is not in the tree' % name)
    fileEdges = {}
    folderEdges = {}
    used = set()
    for path in files:
        folder = path.split('/', 1)[0]
        if '/' not in path or Level(path) is None:
            faults.append('%s: folder %s is not placed in the order' % (path, folder if '/' in path else '.'))
            continue
        for number, included in Includes(root, path):
            where = '%s:%d: "%s"' % (path, number, included)
            if included not in known:
                faults.append(where + ' is no file of the tree named from its top')
                continue
            if (path, included) in allowed:
                used.add((path, included))
                continue
            fileEdges.setdefault(path, set()).add(included)
            target = included.split('/', 1)[0]
            # A file placed on a line of its own is a node of its own: its
            # includes are not its folder's.
            if Unit(path) != Unit(included):
                folderEdges.setdefault(Unit(path), set()).add(Unit(included))
            if Level(included) is None:
                faults.append(where + ' is in a folder not placed in the order')
            elif Level(included) > Level(path):
                faults.append(where + ' includes a layer above its own')
            elif Level(included) == Level(path) and target != folder:
                faults.append(where + ' includes a folder of its own layer')
    for path, included in sorted(allowed - used):
        faults.append('allowed include %s -> %s is no longer there: take it out of the order' % (path, included))
    for kind, edges in (('folders', folderEdges), ('files', fileEdges)):
        circle = FindCircle(edges)
        if circle is not None:
            faults.append('%s include each other in a circle: %s' % (kind, ' -> '.join(circle)))
    return faults


def Plant(root, files):
    for path, text in files.items():
        os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
        with open(os.path.join(root, path), 'w', encoding='utf-8') as out:
            out.write(text)


# Each planted tree, its order and the text its fault must show; the first
# two have none.
PLANTED_ORDER = '```layers\nlow\nmid other  # a comment\nhigh\nmid/main.cpp\n```\n'
PLANTED_ALLOWING = '```layers\nlow\nhigh\nallow low/old.cpp -> high/top.h\n```\n'
PLANTED_TREES = [
    (PLANTED_ORDER, {'low/a.h': '', 'mid/b.h': '#include "low/a.h"\n', 'mid/c.cpp': '#include "mid/b.h"\n',
                     'high/d.cpp': '  #  include "other/e.h"\n#include <cstdio>\n', 'other/e.h': '',
                     'mid/main.cpp': '#include "high/d.h"\n#include "mid/b.h"\n', 'high/d.h': ''}, None),
    (PLANTED_ALLOWING, {'low/old.cpp': '#include "high/top.h"\n', 'high/top.h': ''}, None),
    (PLANTED_ORDER, {'low/a.h': '#include "mid/b.h"\n', 'mid/b.h': ''}, 'a layer above its own'),
    (PLANTED_ORDER, {'mid/b.h': '#include "other/e.h"\n', 'other/e.h': ''}, 'a folder of its own layer'),
    (PLANTED_ORDER, {'mid/b.h': '#include "mid/main.cpp"\n', 'mid/main.cpp': ''}, 'a layer above its own'),
    (PLANTED_ORDER, {'stray/f.cpp': ''}, 'folder stray is not placed'),
    (PLANTED_ORDER, {'high/d.h': '#include "stray/f.h"\n', 'stray/f.h': ''}, 'not placed in the order'),
    (PLANTED_ORDER, {'loose.cpp': ''}, 'folder . is not placed'),
    (PLANTED_ORDER, {'mid/b.h': '#include "mid/c.h"\n', 'mid/c.h': '#include "mid/b.h"\n'},
     'files include each other in a circle'),
    (PLANTED_ORDER, {'mid/b.h': '#include "b2.h"\n'}, 'no file of the tree'),
    (PLANTED_ORDER, {'low/a.h': ''}, 'mid/main.cpp is placed but is not in the tree'),
    (PLANTED_ALLOWING, {'low/old.cpp': ''}, 'allowed include low/old.cpp -> high/top.h is no longer there'),
]


def SelfCheck():
    failures = []
    for number, (order, files, fault) in enumerate(PLANTED_TREES):
        placement, allowed = ParseLayers(order)
        with tempfile.TemporaryDirectory() as root:
            Plant(root, files)
            found = Check(root, placement, allowed)
        if fault is None and found:
            failures.append('planted tree %d is sound but shows %s' % (number, found))
        elif fault is not None and not any(fault in line for line in found):
            failures.append('planted tree %d: no fault "%s" among %s' % (number, fault, found))
    # Folders in a circle, which the order itself rules out, so the graph is planted directly.
    if FindCircle({'a': {'b'}, 'b': {'c'}, 'c': {'a'}, 'd': {'a'}}) != ['a', 'b', 'c', 'a']:
        failures.append('the circle search misses a circle')
    if FindCircle({'a': {'b', 'c'}, 'b': {'c'}, 'd': {'a'}}) is not None:
        failures.append('the circle search finds a circle where there is none')
    return failures


def main():
    if len(sys.argv) != 2:
        print('usage: layer_check.py SOURCE_DIR')
        return 2
    root = sys.argv[1]
    failures = SelfCheck()
    if failures:
        print('the check no longer finds what it looks for:')
        print('\n'.join(failures))
        return 1
    try:
        with open(os.path.join(root, 'CONTRIBUTING.md'), encoding='utf-8') as contributing:
            placement, allowed = ParseLayers(contributing.read())
    except (OSError, ValueError) as error:
        print('CONTRIBUTING.md gives no order of layers: %s' % error)
        return 1
    faults = Check(root, placement, allowed)
    if faults:
        print('\n'.join(faults))
        return 1
    print('%d source files include only lower layers, in no circle' % len(SourceFiles(root)))
    for path, included in sorted(allowed):
        print('allowed for now: %s -> %s' % (path, included))
    return 0


if __name__ == '__main__':
    sys.exit(main())
