#!/usr/bin/env python3
"""Checks the shape of the product folders: no include cycle between top-level folders, no product file over
800 lines. Prints what it finds and exits 1 when something is wrong. Run from anywhere in the checkout."""
import os
import re
import subprocess
import sys

root = subprocess.run(["git", "rev-parse", "--show-toplevel"], capture_output=True, text=True,
                      cwd=os.path.dirname(os.path.abspath(__file__))).stdout.strip()
files = subprocess.run(["git", "ls-files", "*.cpp", "*.h", "*.c"], capture_output=True, text=True,
                       cwd=root).stdout.split()
not_product = ("tests/", "bench/", "fuzz/", "tools/", "launcher/")
edges, problems = {}, []
for f in files:
    if f.startswith(not_product) or "/" not in f:
        continue
    folder = f.split("/")[0]
    text = open(os.path.join(root, f), encoding="utf-8", errors="replace").read()
    if text.count("\n") > 800:
        problems.append(f"long file: {f} ({text.count(chr(10))} lines)")
    for inc in re.findall(r'#\s*include\s+"([^"]+)"', text):
        dst = inc.split("/")[0] if "/" in inc else folder
        if dst != folder and os.path.isdir(os.path.join(root, dst)):
            edges.setdefault(folder, set()).add(dst)

cycles = set()


def walk(node, path):
    for nxt in edges.get(node, ()):
        if nxt in path:
            cyc = path[path.index(nxt):]
            k = cyc.index(min(cyc))
            cycles.add(" -> ".join(cyc[k:] + cyc[:k] + [min(cyc)]))
        else:
            walk(nxt, path + [nxt])


for n in list(edges):
    walk(n, [n])
problems += [f"folder cycle: {c}" for c in sorted(cycles)]
for p in problems:
    print(p)
sys.exit(1 if problems else 0)
