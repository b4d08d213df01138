#!/usr/bin/env python3
"""What holds the memory: heaptrack's stacks of one moment (heaptrack_print --flamegraph-cost-type
peak -F FILE writes them, root first, one stack and its bytes a line), summed by the part of the
program that holds them, largest first. Stacks no rule knows are named by the deepest function of
the program in them.

    scripts/heap_holders.py STACKS [--others N]
"""
import collections
import re
import sys

# The first rule whose pattern is found in a stack names its holder.
RULES = [
    ("sound and music", r"zo::clips::|ClipLibrary|ClipStream|zo::detail::Mixer|AudioClip|zo::synth::"),
    ("dot ramps", r"Draw2D::FillRamp|Draw2D::Ramp\("),
    ("sprite bake surface", r"SpriteCache::EnsureBakeSurface"),
    ("sprite bakes", r"SpriteCache::"),
    ("text cache", r"TextRenderer::"),
    ("star field backdrop", r"StarField::MakeBackdrop"),
    ("render target", r"Display::Create"),
    ("fonts", r"TTF_OpenFont|FT_"),
    ("store (SQLite)", r"sqlite3|KeyValueStore"),
    ("scenes, templates, assets", r"SceneData|AssetStore|LoadScene|Template|SpriteShape::Parse"),
]


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: heap_holders.py STACKS [--others N]")
    others_shown = int(sys.argv[sys.argv.index("--others") + 1]) if "--others" in sys.argv else 8
    holders = collections.Counter()
    others = collections.Counter()
    for line in open(sys.argv[1]):
        stack, _, count = line.rstrip().rpartition(" ")
        if not count.isdigit():
            continue
        size = int(count)
        for name, pattern in RULES:
            if re.search(pattern, stack):
                holders[name] += size
                break
        else:
            frames = [f for f in stack.split(";") if "zo::" in f]
            holders["other"] += size
            others[(frames[-1] if frames else stack.split(";")[-1])[:80]] += size
    total = sum(holders.values())
    for name, size in holders.most_common():
        print(f"{size / 2**20:8.2f} MiB  {name}")
    print(f"{total / 2**20:8.2f} MiB  in all")
    for name, size in others.most_common(others_shown):
        print(f"{size / 2**20:8.2f} MiB    other: {name}")


if __name__ == "__main__":
    main()
