#!/usr/bin/env python3
"""Peer of olm-bench parse: reads every item file of an OLM archive (mails, contacts, calendars,
tasks, notes) out of zipfile and parses it with xml.etree; the figure is item XML per second.
Leaves out reading the fields into records, which the listing peer does.
usage: parse.py ARCHIVE"""

import sys
import time
from xml.etree import ElementTree

from olm_peer import open_archive, print_figures

archive, folders = open_archive(sys.argv[1])
files = xml_bytes = 0
start = time.perf_counter()
for names in folders.values():
    for name in names:
        data = archive.read(name)
        ElementTree.fromstring(data)
        files += 1
        xml_bytes += len(data)
seconds = time.perf_counter() - start
print_figures(files=files, xml_bytes=xml_bytes, seconds=seconds, mb_per_s=xml_bytes / seconds / 1e6)
