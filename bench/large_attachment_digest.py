#!/usr/bin/python3
"""Prints the SHA-256 of the attachment named NAME in a saved output, as an independent reader
finds it (Python's email package, olefile, pypff); nothing when it is not there.

  large_attachment_digest.py NAME eml|maildir FOLDER   every message file below the folder
  large_attachment_digest.py NAME mbox FILE
  large_attachment_digest.py NAME msg FOLDER           every .msg file below the folder
  large_attachment_digest.py NAME pst FILE
"""
import email
import email.policy
import hashlib
import mailbox
import os
import sys


def from_message(message, name):
    for part in message.walk():
        if part.get_filename() == name:
            return hashlib.sha256(part.get_payload(decode=True) or b"").hexdigest()
    return None


def files_below(folder, suffix=""):
    for root, _, names in os.walk(folder):
        for file_name in sorted(names):
            if file_name.endswith(suffix):
                yield os.path.join(root, file_name)


def from_msg(path, name):
    import olefile

    ole = olefile.OleFileIO(path)
    for entry in ole.listdir(streams=False, storages=True):
        if not entry[-1].startswith("__attach_version1.0_"):
            continue
        prefix = "/".join(entry) + "/"
        long_name = prefix + "__substg1.0_3707001F"
        if ole.exists(long_name) and ole.openstream(long_name).read().decode("utf-16-le") == name:
            data = ole.openstream(prefix + "__substg1.0_37010102").read()
            return hashlib.sha256(data).hexdigest()
    return None


def from_pst(path, name):
    import pypff

    store = pypff.file()
    store.open(path)
    folders = [store.get_root_folder()]
    while folders:
        folder = folders.pop()
        folders.extend(folder.sub_folders)
        for message in folder.sub_messages:
            for i in range(message.number_of_attachments):
                attachment = message.get_attachment(i)
                entries = attachment.get_record_set(0).entries if attachment.number_of_record_sets else []
                names = [e.data_as_string for e in entries if e.entry_type == 0x3707 and e.value_type == 0x1F]
                if name in names:
                    size = attachment.get_size()
                    return hashlib.sha256(attachment.read_buffer(size) if size else b"").hexdigest()
    return None


def main():
    name, kind, path = sys.argv[1:4]
    found = None
    if kind in ("eml", "maildir"):
        for file_path in files_below(path):
            with open(file_path, "rb") as f:
                found = from_message(email.message_from_binary_file(f, policy=email.policy.compat32), name)
            if found:
                break
    elif kind == "mbox":
        for message in mailbox.mbox(path):
            found = from_message(message, name)
            if found:
                break
    elif kind == "msg":
        for file_path in files_below(path, ".msg"):
            found = from_msg(file_path, name)
            if found:
                break
    elif kind == "pst":
        found = from_pst(path, name)
    if found:
        print(found)


if __name__ == "__main__":
    main()
