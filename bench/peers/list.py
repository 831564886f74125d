#!/usr/bin/env python3
"""Peer of olm-bench list: reads every folder of an OLM archive into rows of what a message list
shows (sender, subject, received time in local time, read flag, priority, attachment flag),
and counts the contacts, events, tasks and notes of the other item files as rows (contacts as
cards); the figure is listed items per second, the open left out. Leaves out the folder tree,
icons and the grid itself.
usage: list.py ARCHIVE"""

import posixpath
import sys
import time
from xml.etree import ElementTree

from olm_peer import addresses, open_archive, print_figures, text, utc_time


def mail_row(mail):
    senders = addresses(mail, "OPFMessageCopyFromAddresses")
    received = utc_time(text(mail, "OPFMessageCopyReceivedTime"))
    return (
        senders[0][0] or senders[0][1] if senders else "",
        text(mail, "OPFMessageCopySubject"),
        received.astimezone().strftime("%d.%m.%Y %H:%M") if received else "",
        float(text(mail, "OPFMessageGetIsRead") or 0) != 0,
        int(float(text(mail, "OPFMessageGetPriority") or 3)),
        mail.find("OPFMessageCopyAttachmentList") is not None,
    )


def list_folder(archive, names):
    rows = []
    for name in names:
        root = ElementTree.fromstring(archive.read(name))
        if posixpath.basename(name).lower().startswith("message_"):
            rows.extend(mail_row(mail) for mail in root.iter("email"))
        else:
            rows.extend(item.attrib for item in root)
    return rows


archive, folders = open_archive(sys.argv[1])
items = 0
start = time.perf_counter()
for names in folders.values():
    items += len(list_folder(archive, names))
seconds = time.perf_counter() - start
print_figures(items=items, seconds=seconds, items_per_s=items / seconds)
