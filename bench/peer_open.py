#!/usr/bin/env python3
"""The open of an archive as a Python user writes it, beside `olm-bench scan`: the archive is
opened with zipfile, every entry name is walked and its folder noted. Prints one JSON line with
the time it took (the interpreter's start-up is not counted).

    bench/peer_open.py ARCHIVE
"""
import json
import sys
import time
import zipfile


def main():
    path = sys.argv[1]
    start = time.perf_counter()
    with zipfile.ZipFile(path) as archive:
        names = [info.filename for info in archive.infolist()]
        folders = {name.rsplit("/", 1)[0] for name in names if "/" in name}
    seconds = time.perf_counter() - start
    print(json.dumps({"archive": path, "entries": len(names), "folders": len(folders),
                      "open_seconds": round(seconds, 4)}))


if __name__ == "__main__":
    main()
