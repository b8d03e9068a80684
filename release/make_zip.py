#!/usr/bin/env python3
"""Writes a release archive: every file given, inside one top folder.

    make_zip.py OUT.zip FOLDER MTIME FILE...

Entry names with characters beyond ASCII are stored in UTF-8 with the flag that says so (zipfile
sets it), so Japanese names survive extraction by tools that honour it. Every entry carries the time
MTIME (seconds since 1970, UTC), so the same inputs give the same archive.
"""
import os
import sys
import time
import zipfile


def entry(name, mtime, is_dir=False):
    info = zipfile.ZipInfo(name, date_time=time.gmtime(mtime)[:6])
    # Made on Unix, with the MS-DOS attributes too: some extractors take the names of archives made
    # on MS-DOS for code page 437 whatever the UTF-8 flag says.
    info.create_system = 3
    info.external_attr = ((0o40755 << 16) | 0x10) if is_dir else ((0o100644 << 16) | 0x20)
    info.compress_type = zipfile.ZIP_STORED if is_dir else zipfile.ZIP_DEFLATED
    return info


def main(argv):
    if len(argv) < 5:
        sys.exit("usage: make_zip.py OUT.zip FOLDER MTIME FILE...")
    out, folder, mtime, files = argv[1], argv[2], int(argv[3]), argv[4:]
    with zipfile.ZipFile(out, "w") as archive:
        archive.writestr(entry(folder + "/", mtime, is_dir=True), b"")
        for path in files:
            with open(path, "rb") as source:
                archive.writestr(entry(folder + "/" + os.path.basename(path), mtime), source.read(),
                                compresslevel=9)


if __name__ == "__main__":
    main(sys.argv)
