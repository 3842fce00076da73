#!/usr/bin/env python3
"""Synthetic distributions for the end-to-end benchmarks.

Writes two versions of a release tree into OUT/v1 and OUT/v2:

  v1  FILES files spread over FOLDERS folders (nested up to four deep), whose
      sizes run from a few bytes to MAX_BYTES and add up to about TOTAL_BYTES;
      a log-normal spread: most files are small, a few are large.
  v2  v1 with a share CHANGED of the files rewritten (half of them keep their
      size, half grow or shrink), a fifth of that share removed and as many
      files added, partly in a new folder. Unchanged files are hard links to
      their v1 copies, so the second version costs little disk space.

File contents are random bytes broken by runs of zeros; they compress to
about 60%, as executables and libraries do. The layout, names and sizes
depend only on the seed.

Prints one line: the number of files and bytes of v1 and of v2.
"""
import argparse
import math
import os
import random
import sys

EXTENSIONS = ["dll", "exe", "dat", "pak", "png", "xml", "txt", "qm", "json", "bin"]
WORDS = ["core", "plugins", "resources", "lang", "images", "data", "modules", "help",
         "themes", "fonts", "platforms", "imageformats", "styles", "sounds", "maps"]
CHUNK = 1 << 20


def zero_run_patterns(rng, count=16):
    """Where the zero runs of a chunk lie: runs of 1 to 256 bytes, about two
    fifths of the chunk, at places that differ from pattern to pattern."""
    patterns = []
    for _ in range(count):
        runs, pos = [], 0
        while pos < CHUNK:
            length = rng.randint(1, 256)
            if rng.random() < 0.4:
                runs.append((pos, min(CHUNK, pos + length)))
            pos += length
        patterns.append(runs)
    return patterns


class Content:
    """Random bytes broken by runs of zero bytes: they compress to about 60%,
    at the pace of binaries rather than of text or of noise."""

    def __init__(self, seed):
        self.rng = random.Random(seed)
        self.patterns = zero_run_patterns(self.rng)
        self.zeros = bytes(256)

    def chunk(self, size):
        data = bytearray(os.urandom(size))
        for start, end in self.patterns[self.rng.randrange(len(self.patterns))]:
            if start >= size:
                break
            end = min(end, size)
            data[start:end] = self.zeros[:end - start]
        return data


def draw_sizes(rng, count, total, largest):
    """Sizes from 1 byte to Largest whose sum is about Total: log-normal, so
    that most files are small and a few are large, as in a real release."""
    draws = [rng.gauss(0.0, 2.0) for _ in range(count)]

    def sizes_for(mu):
        return [max(1, min(largest, int(math.exp(mu + d)))) for d in draws]

    low, high = 0.0, math.log(largest)
    for _ in range(40):  # bisect the median until the sum fits
        mid = (low + high) / 2
        if sum(sizes_for(mid)) > total:
            high = mid
        else:
            low = mid
    return sizes_for(low)


def make_folders(rng, count):
    """Count folder paths below the root, each inside the root or an earlier one."""
    folders, parents = [], []
    for i in range(count):
        parent = rng.choice(parents) if parents and rng.random() < 0.7 else ""
        name = "%s%d" % (rng.choice(WORDS), i)
        folder = os.path.join(parent, name) if parent else name
        folders.append(folder)
        if folder.count(os.sep) < 3:
            parents.append(folder)
    return folders


def write_file(path, size, content):
    with open(path, "wb") as f:
        remaining = size
        while remaining > 0:
            piece = min(remaining, CHUNK)
            f.write(content.chunk(piece))
            remaining -= piece


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", required=True, help="folder for v1 and v2 (created)")
    parser.add_argument("--files", type=int, required=True)
    parser.add_argument("--folders", type=int, required=True)
    parser.add_argument("--total-bytes", type=int, required=True)
    parser.add_argument("--max-bytes", type=int, default=32 << 20)
    parser.add_argument("--changed", type=float, default=0.05)
    parser.add_argument("--seed", type=int, default=12)
    args = parser.parse_args()

    rng = random.Random(args.seed)
    content = Content(args.seed)
    v1 = os.path.join(args.out, "v1")
    v2 = os.path.join(args.out, "v2")
    if os.path.exists(v1) or os.path.exists(v2):
        sys.exit("gen_distro: %s already holds a distribution" % args.out)

    folders = make_folders(rng, args.folders)
    sizes = draw_sizes(rng, args.files, args.total_bytes, args.max_bytes)
    files = []
    for i, size in enumerate(sizes):
        folder = rng.choice(folders) if folders else ""
        name = "%s%06d.%s" % (rng.choice(WORDS), i, rng.choice(EXTENSIONS))
        files.append((os.path.join(folder, name), size))

    for root in (v1, v2):
        os.makedirs(root)
        for folder in folders:
            os.makedirs(os.path.join(root, folder), exist_ok=True)
    for path, size in files:
        write_file(os.path.join(v1, path), size, content)

    changed = int(args.files * args.changed)
    moved = max(1, changed // 5) if changed else 0
    picked = rng.sample(range(len(files)), min(len(files), changed + moved))
    rewritten, removed = set(picked[:changed]), set(picked[changed:])
    v2_bytes = 0
    v2_files = 0
    for i, (path, size) in enumerate(files):
        if i in removed:
            continue
        target = os.path.join(v2, path)
        if i in rewritten:
            new_size = size if i % 2 == 0 else max(1, size + rng.randint(-size // 4, size // 4 + 16))
            write_file(target, new_size, content)
            size = new_size
        else:
            os.link(os.path.join(v1, path), target)
        v2_bytes += size
        v2_files += 1
    if moved:
        os.makedirs(os.path.join(v2, "added"))
    for k in range(moved):
        folder = "added" if k % 2 == 0 or not folders else rng.choice(folders)
        size = rng.choice(sizes)
        write_file(os.path.join(v2, folder, "new%06d.%s" % (k, rng.choice(EXTENSIONS))), size, content)
        v2_bytes += size
        v2_files += 1

    print("v1 %d files %d bytes; v2 %d files %d bytes" % (len(files), sum(sizes), v2_files, v2_bytes))


if __name__ == "__main__":
    main()
