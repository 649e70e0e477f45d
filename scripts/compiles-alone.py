#!/usr/bin/env python3
"""Every source of the release product compiles on its own, not only beside the others of its
unity batch.

The release tree compiles in unity batches; a source that leans on what an earlier source of
its batch included or declared compiles there and nowhere else. This check compiles each source
alone, with the release tree's flags and warnings as errors, in a tree of its own that builds
source by source (build/alone, configured here; nothing is linked).

A source whose compiler run would be the one already checked is not compiled again: its key is
the compiler's version, the source's compile command and the content of every project file it
can include (its #include "..." lines followed through the tree, whatever #if they stand under,
and the precompiled header's list), and scripts/compiles-alone.keys holds the key of every
source as it last compiled alone. A change to a source or to any header it can reach changes
its key, so that source is compiled alone again; once all pass, the file is written anew with
the keys of today's sources (commit it with the change, or the next run compiles those sources
again). System headers are covered by the compiler's version only.

Usage: compiles-alone.py [--all] [--jobs N]   (--all compiles every source, keys or not)
"""
import argparse
import hashlib
import json
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TREE = os.path.join(ROOT, "build", "alone")
KEYS = os.path.join(ROOT, "scripts", "compiles-alone.keys")
INCLUDE = re.compile(rb'^\s*#\s*include\s*"([^"]+)"', re.M)


def file_digest(path, cache={}):
    # The generated precompiled header names its headers by absolute path: the tree's place on
    # the disk is no part of the key.
    if path not in cache:
        with open(path, "rb") as f:
            cache[path] = hashlib.sha256(f.read().replace(ROOT.encode(), b"@ROOT@")).hexdigest()
    return cache[path]


def project_includes(path, cache={}):
    """The project files that `path` names in its #include "..." lines (root-relative, or
    beside it), whether or not an #if keeps them."""
    if path not in cache:
        found = []
        with open(path, "rb") as f:
            text = f.read()
        for name in INCLUDE.findall(text):
            name = name.decode("utf-8", "replace")
            for candidate in (os.path.join(ROOT, name), os.path.join(os.path.dirname(path), name)):
                if os.path.isfile(candidate):
                    found.append(os.path.normpath(candidate))
                    break
        cache[path] = found
    return cache[path]


def closure(start):
    seen, todo = set(), list(start)
    while todo:
        path = todo.pop()
        if path in seen:
            continue
        seen.add(path)
        todo.extend(project_includes(path))
    return seen


def relative(path):
    path = os.path.normpath(path)
    if path.startswith(ROOT + os.sep):
        return os.path.relpath(path, ROOT)
    return path


def compiler_version(compiler, cache={}):
    if compiler not in cache:
        out = subprocess.run([compiler, "--version"], capture_output=True, text=True, check=True).stdout
        cache[compiler] = out.splitlines()[0] if out else compiler
    return cache[compiler]


def key_of(entry):
    command = entry["command"]
    words = command.split()
    # The precompiled header stands in for its list of headers: it is included first.
    forced = [os.path.join(entry["directory"], words[i + 1]) for i, w in enumerate(words[:-1]) if w == "-include"]
    source = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
    files = closure([source] + [f for f in forced if os.path.isfile(f)])
    h = hashlib.sha256()
    h.update(compiler_version(words[0]).encode())
    h.update(command.replace(TREE, "@TREE@").replace(ROOT, "@ROOT@").encode())
    for path in sorted(files, key=relative):
        name = relative(path).replace(TREE, "@TREE@")
        h.update(b"\0" + name.encode() + b"\0" + file_digest(path).encode())
    return relative(source), h.hexdigest()


def read_keys():
    # A merge of two branches keeps both their lines (.gitattributes: merge=union); a source
    # with two keys is compiled again unless one of them is today's.
    keys = {}
    if os.path.isfile(KEYS):
        with open(KEYS) as f:
            for line in f:
                parts = line.split()
                if len(parts) == 2 and not line.startswith("#"):
                    keys.setdefault(parts[0], set()).add(parts[1])
    return keys


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--all", action="store_true")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    args = parser.parse_args()

    subprocess.run(["cmake", "--preset", "alone"], cwd=ROOT, check=True, stdout=subprocess.DEVNULL)
    with open(os.path.join(TREE, "compile_commands.json")) as f:
        # The precompiled headers' own compiler runs are built as the sources need them.
        entries = [e for e in json.load(f) if not os.path.join(e["directory"], e["file"]).startswith(TREE + os.sep)]
    known = read_keys()
    current, objects = {}, []
    for entry in entries:
        name, key = key_of(entry)
        current[name] = key
        if args.all or key not in known.get(name, ()):
            objects.append(re.search(r" -o (\S+)", entry["command"]).group(1))
    print(f"compiles alone: {len(objects)} of {len(entries)} sources to compile "
          f"({len(entries) - len(objects)} unchanged since they last compiled alone)", flush=True)
    if objects:
        # -k 0: every source that does not compile alone is reported, not only the first.
        run = subprocess.run(["ninja", "-C", TREE, "-k", "0", "-j", str(args.jobs)] + objects)
        if run.returncode != 0:
            print("compiles alone: the sources above do not compile on their own", file=sys.stderr)
            return 1
    if {name: {key} for name, key in current.items()} != known:
        with open(KEYS, "w") as f:
            f.write("# The key of each source of the release product as it last compiled on its own\n"
                    "# (scripts/compiles-alone.py writes it; commit it with the sources).\n")
            for name in sorted(current):
                f.write(f"{name} {current[name]}\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
