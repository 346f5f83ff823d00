#!/usr/bin/env python3
"""Generates a macOS-like home folder of about 300,000 files for the scan benchmark.

The tree is deterministic (fixed seed) and made of sparse files, so it costs little
disk space: Library/Caches with many application caches, project folders with
node_modules trees and Python environments, large files in Downloads and Movies, mail
attachments, Application Support leftovers, and the folders whose presence stands for
Full Disk Access (Library/Mail, Library/Safari, Library/Containers).

usage: make_home.py DIR   (DIR/home is created; nothing is done when it is up to date)
"""
import os
import shutil
import random
import sys
import time

VERSION = "3"
MiB = 1 << 20
DAY = 86400


class Tree:
    def __init__(self, home, seed=20260506):
        self.home = home
        self.rng = random.Random(seed)
        self.files = 0
        self.now = time.time()

    def file(self, rel, size, age_days=None):
        path = os.path.join(self.home, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.truncate(size)
        if age_days is not None:
            t = self.now - age_days * DAY
            os.utime(path, (t, t))
        self.files += 1

    def small(self):
        return self.rng.choice((0, 120, 900, 4096, 16384, 70000))

    def bundle(self, base, count, depth=2, fanout=8, ext=".bin"):
        """`count` small files spread over nested folders below `base`."""
        for i in range(count):
            parts = [base]
            n = i
            for _ in range(depth):
                parts.append("d%02d" % (n % fanout))
                n //= fanout
            parts.append("f%05d%s" % (i, ext))
            self.file(os.path.join(*parts), self.small(), self.rng.randint(0, 200))


def build(home):
    t = Tree(home)
    r = t.rng
    # Full Disk Access probes.
    for d in ("Library/Mail/V10/MailData", "Library/Safari", "Library/Containers", "Library/Messages"):
        os.makedirs(os.path.join(home, d), exist_ok=True)
    t.bundle("Library/Mail/V10/Mailboxes", 2000, ext=".emlx")
    # Application caches.
    for i in range(120):
        t.bundle("Library/Caches/com.example.app%03d" % i, r.randint(100, 900))
    for name in ("Homebrew", "pip", "Yarn"):
        t.bundle("Library/Caches/" + name, 2000)
    t.bundle("Library/Caches/com.apple.e5rt.e5bundlecache", 300)
    # Application Support: live apps and leftovers, some above the 20 MiB bar.
    for i in range(60):
        base = "Library/Application Support/Tool%02d" % i
        t.bundle(base, r.randint(50, 400))
        if i % 4 == 0:
            t.file(base + "/store.db", 25 * MiB + i, 90)
    t.bundle("Library/Application Support/Google/Chrome/Default/Cache", 3000)
    t.bundle("Library/Application Support/Code/Cache", 1500)
    t.bundle("Library/Logs", 3000, ext=".log")
    t.bundle("Library/Developer/Xcode/DerivedData/App-abc", 10000, depth=3)
    # Mail attachments (some above 512 KiB).
    for i in range(800):
        size = r.choice((60000, 300000, 600 * 1024, 2 * MiB))
        t.file("Library/Containers/com.apple.mail/Data/Library/Mail Downloads/%04d/att%d.pdf" % (i // 10, i),
               size, r.randint(0, 90))
    for i in range(400):
        t.file("Library/Mail Downloads/m%04d.zip" % i, r.choice((30000, 700 * 1024)), r.randint(0, 90))
    # Developer projects: node_modules trees and Python environments.
    for p in range(20):
        proj = "Documents/Projects/web%02d" % p
        t.bundle(proj + "/src", 200, depth=1, ext=".ts")
        for k in range(300):
            pkg = proj + "/node_modules/pkg%03d" % k
            for j in range(25):
                t.file("%s/lib/m%02d.js" % (pkg, j), t.small(), 30)
    for p in range(5):
        proj = "Documents/Projects/py%02d" % p
        t.bundle(proj + "/app", 100, depth=1, ext=".py")
        t.bundle(proj + "/.venv/lib/site-packages", 2000, depth=2, ext=".py")
    # Large files.
    for i in range(40):
        t.file("Downloads/big%02d.iso" % i, r.randint(600, 3000) * MiB, r.choice((5, 20, 45, 120)))
    t.bundle("Downloads/misc", 1500, depth=1)
    for i in range(10):
        t.file("Movies/clip%02d.mov" % i, r.randint(500, 2000) * MiB, r.randint(1, 100))
    t.bundle("Movies/Library", 200, depth=1, ext=".mov")
    t.bundle("Desktop", 1000, depth=1)
    t.bundle("Pictures/Photos", 8000, ext=".jpg")
    t.bundle(".cache/misc", 10000)
    t.bundle(".npm/_cacache", 15000)
    return t.files


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    root = os.path.abspath(sys.argv[1])
    home = os.path.join(root, "home")
    stamp = os.path.join(root, "tree-version")
    if os.path.exists(stamp) and open(stamp).read().strip() == VERSION:
        return 0
    if os.path.exists(home):
        shutil.rmtree(home)
    os.makedirs(home)
    started = time.time()
    files = build(home)
    with open(stamp, "w") as f:
        f.write(VERSION + "\n")
    print("generated %d files under %s in %.1f s" % (files, home, time.time() - started), file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
