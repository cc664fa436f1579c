#!/usr/bin/env python3
"""Sizes of a MinGW program by library and object, from its link map
(ld -Map): the bytes each input file brings into the sections that the
stripped executable keeps on disk."""
import collections
import os
import re
import sys

# Output sections that take room in the file (.bss takes none, the debug
# sections go with stripping).
KEPT = ('.text', '.data', '.rdata', '.eh_frame', '.pdata', '.xdata', '.rsrc', '.idata', '.CRT', '.tls')
INPUT = re.compile(r'^ (\S+)?\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*)$')


def library_and_object(path):
    match = re.match(r'(.*?)\((.*)\)$', path)
    if match:
        return os.path.basename(match.group(1)), match.group(2)
    return os.path.basename(path), os.path.basename(path)


def sizes(map_path):
    by_file = collections.Counter()
    output = None
    pending = None  # an input section name alone on its line
    in_map = False
    for line in open(map_path, errors='replace'):
        line = line.rstrip('\n')
        if line.startswith('Linker script and memory map'):
            in_map = True
            continue
        if not in_map:
            continue
        if line and not line.startswith(' '):
            output = line.split()[0]
            pending = None
            continue
        if output not in KEPT:
            continue
        match = INPUT.match(line)
        if match:
            size = int(match.group(3), 16)
            path = match.group(4).strip()
            if size and not path.startswith('*') and '=' not in path:
                by_file[library_and_object(path)] += size
            pending = None
        elif re.match(r'^ \S+$', line):
            pending = line.strip()
    return by_file


def main():
    by_file = sizes(sys.argv[1])
    top = int(sys.argv[2]) if len(sys.argv) > 2 else 25
    by_library = collections.Counter()
    for (library, _), size in by_file.items():
        by_library[library] += size
    total = sum(by_file.values())
    print(f'{"library":40} {"KiB":>8}')
    for library, size in by_library.most_common():
        if size >= 1024:
            print(f'{library:40} {size / 1024:8.1f}')
    print(f'{"all":40} {total / 1024:8.1f}\n')
    print(f'{"object (library)":60} {"KiB":>8}')
    for (library, obj), size in by_file.most_common(top):
        print(f'{obj + " (" + library + ")":60} {size / 1024:8.1f}')


main()
