#!/usr/bin/python3
"""Reads a store file with independent readers and prints what they saw as JSON.

  pst_judge.py pypff FILE          folders and messages as libpff's bindings walk them
  pst_judge.py readpst FILE DIR    the messages readpst exports, parsed with Python's email
  pst_judge.py pffexport FILE DIR  the messages libpff's export tool writes, attached messages
                                   followed (the bindings cannot open those)
  pst_judge.py check FILE          the file's own structure: header, B-tree pages, blocks,
                                   allocation maps (CRCs, signatures, ids, overlaps)
"""
import email
import email.policy
import hashlib
import json
import os
import struct
import subprocess
import sys
import zlib


def digest(data):
    return hashlib.sha256(data or b"").hexdigest()


def record_values(item, wanted):
    """The values of some properties of an item, by property id."""
    values = {}
    if item.number_of_record_sets == 0:
        return values
    for entry in item.get_record_set(0).entries:
        name = wanted.get(entry.entry_type)
        if name is None:
            continue
        if entry.value_type in (2, 3):
            values[name] = entry.data_as_integer
        elif entry.value_type == 0x0B:
            values[name] = bool(entry.data_as_boolean)
        elif entry.value_type == 0x1F:
            values[name] = entry.data_as_string
    return values


MESSAGE_PROPERTIES = {0x1A: "class", 0xE07: "flags", 0x17: "importance", 0x0C1F: "sender_address"}
FOLDER_PROPERTIES = {0x3602: "count", 0x3603: "unread", 0x3613: "container_class"}


def pypff_dump(path):
    import pypff
    f = pypff.file()
    f.open(path)
    out = {"folders": []}

    def message_entry(m):
        entry = {
            "subject": m.subject or "",
            "sender": m.sender_name or "",
            "body": (m.plain_text_body or b"").decode("utf-8", "replace"),
            "html": (m.html_body or b"").decode("utf-8", "replace"),
            "attachments": [],
        }
        entry.update(record_values(m, MESSAGE_PROPERTIES))
        if m.delivery_time is not None:
            entry["delivered"] = m.delivery_time.isoformat()
        for i in range(m.number_of_attachments):
            a = m.get_attachment(i)
            info = record_values(a, {0x3705: "method", 0x3707: "name"})
            if info.get("method") == 5:  # an attached message, read as a message of its own
                inner = a.get_sub_item(0) if a.number_of_sub_items else None
                seen = message_entry(inner) if inner is not None else {}
                seen["message"] = info.get("name", "")
                entry["attachments"].append(seen)
                continue
            size = a.get_size()
            data = a.read_buffer(size) if size else b""
            entry["attachments"].append({"name": info.get("name", ""), "size": size, "sha256": digest(data)})
        return entry

    def walk(folder, path):
        name = folder.name or ""
        here = path + [name]
        messages = [message_entry(folder.get_sub_message(i)) for i in range(folder.number_of_sub_messages)]
        record = {"path": "/".join(here), "messages": messages}
        record.update(record_values(folder, FOLDER_PROPERTIES))
        out["folders"].append(record)
        for i in range(folder.number_of_sub_folders):
            walk(folder.get_sub_folder(i), here)

    walk(f.get_root_folder(), [])
    f.close()
    return out


def readpst_message(msg):
    body = msg.get_body(preferencelist=("plain",))
    html = msg.get_body(preferencelist=("html",))
    attachments = []
    for part in msg.iter_attachments():
        if part.get_content_type() == "message/rfc822":
            inner = part.get_payload(0) if part.is_multipart() else None
            text = inner.get_payload() if inner is not None and not inner.keys() else None
            if isinstance(text, str) and text.startswith((">From ", "From ")):
                # readpst starts the attached message with a quoted "From " line.
                inner = email.message_from_string(text.split("\n", 1)[-1], policy=email.policy.default)
            seen = readpst_message(inner) if inner is not None else {}
            seen["message"] = str(inner["Subject"]) if inner is not None else ""
            attachments.append(seen)
            continue
        data = part.get_payload(decode=True) or b""
        attachments.append({"name": part.get_filename() or "", "size": len(data), "sha256": digest(data)})
    return {
        "subject": str(msg["Subject"] or ""),
        "from": str(msg["From"] or ""),
        "to": str(msg["To"] or ""),
        "cc": str(msg["Cc"] or ""),
        "body": body.get_content() if body is not None else "",
        "html": html.get_content() if html is not None else "",
        "attachments": attachments,
    }


def readpst_dump(path, outdir):
    os.makedirs(outdir, exist_ok=True)
    # One job: its parallel folder jobs sometimes lose a message.
    run = subprocess.run(["readpst", "-q", "-j", "0", "-e", "-o", outdir, path], capture_output=True, text=True)
    out = {"exit": run.returncode, "stderr": run.stderr, "folders": []}
    for root, dirs, files in sorted(os.walk(outdir)):
        dirs.sort()
        emls = sorted((f for f in files if f.endswith(".eml")), key=lambda n: int(n.split(".")[0]))
        messages = []
        for name in emls:
            with open(os.path.join(root, name), "rb") as fh:
                raw = fh.read()
            # readpst writes a "From " line before nested messages; the parser takes it as text.
            messages.append(readpst_message(email.message_from_bytes(raw, policy=email.policy.default)))
        rel = os.path.relpath(root, outdir)
        out["folders"].append({"path": "" if rel == "." else rel.replace(os.sep, "/"), "messages": messages})
    return out


def pffexport_message(folder):
    """A message folder of pffexport: its subject and its attachments, attached messages in
    folders "AttachmentN/Message00001", files named "N_name"."""
    subject = ""
    headers = os.path.join(folder, "OutlookHeaders.txt")
    if os.path.exists(headers):
        for line in open(headers, encoding="utf-8", errors="replace"):
            if line.startswith("Subject:"):
                subject = line.split(":", 1)[1].strip()
    attachments = []
    where = os.path.join(folder, "Attachments")
    names = os.listdir(where) if os.path.isdir(where) else []

    def number(name):
        digits = name[len("Attachment"):] if name.startswith("Attachment") else name.split("_", 1)[0]
        return int(digits) if digits.isdigit() else 0

    for name in sorted(names, key=number):
        path = os.path.join(where, name)
        if os.path.isdir(path):
            inner = [d for d in sorted(os.listdir(path)) if d.startswith("Message")]
            seen = pffexport_message(os.path.join(path, inner[0])) if inner else {}
            seen["message"] = name
            attachments.append(seen)
        else:
            data = open(path, "rb").read()
            attachments.append({"name": name.split("_", 1)[1], "size": len(data), "sha256": digest(data)})
    return {"subject": subject, "attachments": attachments}


def pffexport_dump(path, outdir):
    run = subprocess.run(["pffexport", "-q", "-t", outdir, path], capture_output=True, text=True)
    out = {"exit": run.returncode, "stderr": run.stderr, "folders": []}
    top = outdir + ".export"
    for root, dirs, files in sorted(os.walk(top)):
        dirs.sort()
        if os.path.basename(root).startswith(("Message", "Attachment")) or "/Attachment" in root:
            continue
        messages = [pffexport_message(os.path.join(root, d)) for d in dirs if d.startswith("Message")]
        rel = os.path.relpath(root, top)
        out["folders"].append({"path": "" if rel == "." else rel.replace(os.sep, "/"), "messages": messages})
    return out


def crc(data):
    return zlib.crc32(data, 0xFFFFFFFF) ^ 0xFFFFFFFF


def sig(ib, bid):
    ib ^= bid
    return ((ib >> 16) ^ ib) & 0xFFFF


FILL_LIMITS = (3584, 2560, 2048, 1792, 1536, 1280, 1024, 768, 512, 256, 128, 64, 32, 16, 8)


def fill_level(free):
    for level, limit in enumerate(FILL_LIMITS):
        if free >= limit:
            return level
    return 15


def heap_fill_errors(data, nodes, blocks):
    """The fill level that the first page and each bitmap page of a node's heap give for every
    page of the heap matches the page's free space (8176 bytes less the page)."""
    where = {}
    for e in blocks:
        bid, ib, cb = struct.unpack_from("<QQH", e, 0)
        where[bid] = (ib, cb)

    def block(bid):
        ib, cb = where.get(bid, (0, 0))
        return data[ib:ib + cb]

    def leaves(bid):
        if not bid & 2:
            return [bid]
        b = block(bid)
        if len(b) < 8 or b[0] != 1:
            return []
        count = struct.unpack_from("<H", b, 2)[0]
        children = list(struct.unpack_from("<%dQ" % count, b, 8))
        return [leaf for child in children for leaf in leaves(child)] if b[1] == 2 else children

    errors = []
    for e in nodes:
        nid, bdata = struct.unpack_from("<QQ", e, 0)
        pages = [block(bid) for bid in leaves(bdata)] if bdata else []
        if len(pages) < 2 or len(pages[0]) < 12 or pages[0][2] != 0xEC:
            continue
        for index, page in enumerate(pages):
            if index < 8:
                holder, at, first = pages[0], 8, 0
            else:
                first = 8 + (index - 8) // 128 * 128
                holder, at = pages[first], 2
            nibble = index - first
            stored = (holder[at + nibble // 2] >> (4 * (nibble % 2))) & 0x0F
            if stored != fill_level(8176 - len(page)):
                errors.append("node %x: heap page %d has fill level %d, not %d"
                              % (nid, index, stored, fill_level(8176 - len(page))))
                break
    return errors


def check(path):
    errors = []
    data = open(path, "rb").read()
    h = data[:564]
    if h[:4] != b"!BDN" or struct.unpack_from("<H", h, 10)[0] != 23:
        return {"errors": ["not a Unicode store header"]}
    if struct.unpack_from("<I", h, 4)[0] != crc(h[8:8 + 471]):
        errors.append("header partial CRC")
    if struct.unpack_from("<I", h, 524)[0] != crc(h[8:8 + 516]):
        errors.append("header full CRC")
    eof, amap_last, amap_free = struct.unpack_from("<QQQ", h, 184)
    nbt_bid, nbt_ib, bbt_bid, bbt_ib = struct.unpack_from("<QQQQ", h, 216)
    if eof > len(data):
        errors.append("file shorter than its header says")
    used = []  # (start, end, what)

    def page(ib, bid, ptype):
        p = data[ib:ib + 512]
        if len(p) < 512:
            errors.append("page beyond the end at %d" % ib)
            return None
        t, t2, s, c, b = struct.unpack_from("<BBHIQ", p, 496)
        if t != ptype or t2 != ptype or b != bid or c != crc(p[:496]) or s != sig(ib, bid):
            errors.append("page at %d: bad trailer" % ib)
        used.append((ib, ib + 512, "page"))
        return p

    def btree(ib, bid, ptype, entries, level=None):
        p = page(ib, bid, ptype)
        if p is None:
            return
        count, cmax, cb, lvl = struct.unpack_from("<BBBB", p, 488)
        for i in range(count):
            if lvl > 0:
                key, cbid, cib = struct.unpack_from("<QQQ", p, i * cb)
                btree(cib, cbid, ptype, entries, lvl - 1)
            else:
                entries.append(p[i * cb:(i + 1) * cb])

    nodes, blocks = [], []
    btree(nbt_ib, nbt_bid, 0x81, nodes)
    btree(bbt_ib, bbt_bid, 0x80, blocks)
    keys = [struct.unpack_from("<Q", e, 0)[0] for e in blocks]
    if keys != sorted(set(keys)):
        errors.append("block tree keys out of order")
    nids = [struct.unpack_from("<Q", e, 0)[0] for e in nodes]
    if nids != sorted(set(nids)):
        errors.append("node tree keys out of order")
    known = set(keys)
    for e in nodes:
        nid, bdata, bsub = struct.unpack_from("<QQQ", e, 0)
        for b in (bdata, bsub):
            if b and b not in known:
                errors.append("node %x names a missing block %x" % (nid, b))
    for e in blocks:
        bid, ib, cb = struct.unpack_from("<QQH", e, 0)
        size = (cb + 16 + 63) // 64 * 64
        blk = data[ib:ib + size]
        tcb, tsig, tcrc, tbid = struct.unpack_from("<HHIQ", blk, size - 16)
        if tcb != cb or tbid != bid or tcrc != crc(blk[:cb]) or tsig != sig(ib, bid):
            errors.append("block %x at %d: bad trailer" % (bid, ib))
        used.append((ib, ib + size, "block"))
    errors += heap_fill_errors(data, nodes, blocks)
    # Every page and block lies in space its allocation map marks as used, and none overlap.
    amap_count = (eof - 0x4400) // 253952
    for k in range(amap_count):
        ib = 0x4400 + k * 253952
        p = data[ib:ib + 512]
        t, t2, s, c, b = struct.unpack_from("<BBHIQ", p, 496)
        if t != 0x84 or c != crc(p[:496]) or b != ib:
            errors.append("allocation map %d: bad trailer" % k)
    used.sort()
    for (a, b, _), (c, d, _) in zip(used, used[1:]):
        if c < b:
            errors.append("overlap at %d" % c)
            break
    for start, end, what in used:
        k = (start - 0x4400) // 253952
        base = 0x4400 + k * 253952
        bits = data[base:base + 496]
        for unit in range((start - base) // 64, (end - base) // 64):
            if not bits[unit // 8] & (0x80 >> (unit % 8)):
                errors.append("%s at %d not marked in its allocation map" % (what, start))
                break
    return {"errors": errors, "nodes": len(nodes), "blocks": len(blocks)}


def main():
    mode = sys.argv[1]
    if mode == "pypff":
        result = pypff_dump(sys.argv[2])
    elif mode == "readpst":
        result = readpst_dump(sys.argv[2], sys.argv[3])
    elif mode == "pffexport":
        result = pffexport_dump(sys.argv[2], sys.argv[3])
    else:
        result = check(sys.argv[2])
    json.dump(result, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
