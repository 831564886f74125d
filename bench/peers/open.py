#!/usr/bin/env python3
"""Peer of olm-bench scan: opens an OLM archive with zipfile (which reads the ZIP64 central
directory) and groups the item files by folder. Leaves out what the signature scan adds: walking
the local headers, which also finds the entries of a damaged or missing central directory.
usage: open.py ARCHIVE"""

import sys
import time

from olm_peer import open_archive, print_figures

start = time.perf_counter()
archive, folders = open_archive(sys.argv[1])
seconds = time.perf_counter() - start
print_figures(entries=len(archive.infolist()), folders=len(folders), seconds=seconds)
