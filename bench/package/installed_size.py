# SPDX-FileCopyrightText: the Zelvane authors
# SPDX-License-Identifier: GPL-3.0-or-later

"""Installed size of the zelvane package and of everything it pulls in.

Walks the Depends and Pre-Depends of the installed zelvane package through the installed
packages (an alternative counts as the first one installed) and adds up their Installed-Size.
Prints the package alone, the whole closure, and what it adds to a minimal system (the essential
and required packages with their own dependencies), with the largest additions. Run after
installing the package.

    /usr/bin/python3 bench/package/installed_size.py [--recommends]
"""

import argparse
import re
import subprocess


def installed():
    out = subprocess.run(["dpkg-query", "-W", "-f",
                          "${Package}\t${Status}\t${Installed-Size}\t${Priority}\t${Essential}\t"
                          "${Provides}\t${Pre-Depends}\t${Depends}\t${Recommends}\n"],
                         capture_output=True, text=True, check=True).stdout
    packages, provides = {}, {}
    for line in out.splitlines():
        name, status, size, priority, essential, prov, pre, dep, rec = line.split("\t")
        if "installed" not in status.split():
            continue
        name = name.split(":")[0]
        packages[name] = dict(size=int(size or 0), priority=priority, essential=essential == "yes",
                              depends=", ".join(x for x in (pre, dep) if x), recommends=rec)
        for item in filter(None, (p.strip() for p in prov.split(","))):
            provides.setdefault(re.split(r"[\s(]", item)[0], name)
    return packages, provides


def names(field):
    for group in filter(None, (g.strip() for g in field.split(","))):
        yield [re.split(r"[\s(:]", alt.strip())[0] for alt in group.split("|")]


def closure(packages, provides, roots, extra_fields=None):
    seen, todo = set(), list(roots)
    while todo:
        name = todo.pop()
        if name in seen:
            continue
        seen.add(name)
        fields = packages[name]["depends"]
        if extra_fields and name in extra_fields:
            fields += ", " + extra_fields[name]
        for alternatives in names(fields):
            chosen = next((a if a in packages else provides[a] for a in alternatives
                           if a in packages or a in provides), None)
            if chosen is None:
                raise SystemExit(f"{name}: none of {alternatives} is installed")
            todo.append(chosen)
    return seen


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--recommends", action="store_true", help="follow Recommends of zelvane")
    parser.add_argument("--top", type=int, default=8, help="list the largest added packages")
    args = parser.parse_args()
    packages, provides = installed()
    extra = {"zelvane": packages["zelvane"]["recommends"]} if args.recommends else None
    seen = closure(packages, provides, ["zelvane"], extra)
    # A minimal Debian system: the essential and required packages with what they depend on.
    base = closure(packages, provides, [n for n, p in packages.items()
                                        if p["essential"] or p["priority"] == "required"])
    added = seen - base
    total = sum(packages[n]["size"] for n in seen)
    added_size = sum(packages[n]["size"] for n in added)
    print(f"zelvane alone: {packages['zelvane']['size']} KiB")
    print(f"with its dependencies: {len(seen)} packages, {total / 1024:.1f} MiB")
    print(f"added to a minimal system (essential and required packages): {len(added)} packages, "
          f"{added_size / 1024:.1f} MiB")
    for name in sorted(added, key=lambda n: -packages[n]["size"])[:args.top]:
        print(f"  {name}: {packages[name]['size'] / 1024:.1f} MiB")

if __name__ == "__main__":
    main()
