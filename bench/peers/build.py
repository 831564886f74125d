#!/usr/bin/env python3
"""Peer of olm-bench eml: builds the message of every mail of an OLM archive (olm_peer.py says
what a message holds and leaves out) and writes it to OUTDIR/<n>.eml; the figure is messages
per second, the open left out.
usage: build.py ARCHIVE OUTDIR"""

import email.policy
import os
import sys
import time

from olm_peer import build_message, mail_entries, open_archive, print_figures, read_mail

archive, folders = open_archive(sys.argv[1])
out = sys.argv[2]
os.makedirs(out, exist_ok=True)
messages = 0
start = time.perf_counter()
for _, name in mail_entries(folders):
    msg = build_message(archive, read_mail(archive, name))
    messages += 1
    with open(os.path.join(out, f"{messages}.eml"), "wb") as f:
        f.write(msg.as_bytes(policy=email.policy.SMTP))
seconds = time.perf_counter() - start
print_figures(messages=messages, seconds=seconds, messages_per_s=messages / seconds)
