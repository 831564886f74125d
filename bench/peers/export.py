#!/usr/bin/env python3
"""Peer of olm-bench export: writes every mail of an OLM archive (olm_peer.py says what a message
holds and leaves out) as numbered .eml files in a folder tree like the archive's, into one
mailbox.mbox file, or into one mailbox.Maildir; the figure is messages per second of the whole
run but the open. Leaves out contacts, events, tasks and notes (a handful of items in the
benchmark's archives) and the progress and stop checks of a user interface.
usage: export.py ARCHIVE (--eml DIR | --mbox FILE | --maildir DIR)"""

import email.policy
import mailbox
import os
import sys
import time

from olm_peer import build_message, folder_path, mail_entries, open_archive, print_figures, read_mail


def export_eml(archive, folders, out):
    n = 0
    for folder, name in mail_entries(folders):
        msg = build_message(archive, read_mail(archive, name))
        target = os.path.join(out, *folder_path(folder))
        os.makedirs(target, exist_ok=True)
        n += 1
        with open(os.path.join(target, f"{n}.eml"), "wb") as f:
            f.write(msg.as_bytes(policy=email.policy.SMTP))
    return n


def export_mailbox(archive, folders, box):
    n = 0
    box.lock()
    try:
        for _, name in mail_entries(folders):
            box.add(build_message(archive, read_mail(archive, name)))
            n += 1
        box.flush()
    finally:
        box.unlock()
        box.close()
    return n


def main(path, target, destination):
    archive, folders = open_archive(path)
    start = time.perf_counter()
    if target == "--eml":
        saved = export_eml(archive, folders, destination)
    elif target == "--mbox":
        saved = export_mailbox(archive, folders, mailbox.mbox(destination))
    elif target == "--maildir":
        saved = export_mailbox(archive, folders, mailbox.Maildir(destination, create=True))
    else:
        sys.exit(__doc__.splitlines()[-1])
    seconds = time.perf_counter() - start
    print_figures(saved=saved, seconds=seconds, messages_per_s=saved / seconds)


if len(sys.argv) != 4:
    sys.exit(__doc__.splitlines()[-1])
main(*sys.argv[1:])
