#!/usr/bin/env python3
"""Reads an Outlook message file with olefile (an independent compound-file reader) and prints
its properties as JSON: the message's, each recipient's and each attachment's (recursing into
attached messages). Strings are decoded, binary values base64, times ISO 8601 UTC."""
import base64
import datetime
import json
import struct
import sys

import olefile

TYPES_FIXED = {0x0002: 2, 0x0003: 4, 0x000B: 2, 0x0014: 8, 0x0040: 8}


def filetime(value):
    return (datetime.datetime(1601, 1, 1) + datetime.timedelta(microseconds=value // 10)).isoformat()


def read_object(ole, path, header_size):
    stream = ole.openstream(path + ["__properties_version1.0"]).read()
    props = {}
    for at in range(header_size, len(stream), 16):
        tag, flags, value = struct.unpack_from("<IIQ", stream, at)
        ptype = tag & 0xFFFF
        key = "%08X" % tag
        if ptype == 0x001F:
            data = ole.openstream(path + ["__substg1.0_%08X" % tag]).read()
            if len(data) + 2 != (value & 0xFFFFFFFF):
                raise ValueError("size of %s is %d, stream holds %d" % (key, value & 0xFFFFFFFF, len(data)))
            props[key] = data.decode("utf-16-le")
        elif ptype == 0x0102:
            data = ole.openstream(path + ["__substg1.0_%08X" % tag]).read()
            props[key] = base64.b64encode(data).decode("ascii")
        elif ptype == 0x000D:
            props[key] = "object"
        elif ptype == 0x0040:
            props[key] = filetime(value)
        elif ptype == 0x000B:
            props[key] = bool(value & 0xFFFF)
        elif ptype == 0x0003:
            props[key] = struct.unpack("<i", struct.pack("<I", value & 0xFFFFFFFF))[0]
        else:
            props[key] = value
    return stream, props


def read_message(ole, path, top):
    stream, props = read_object(ole, path, 32 if top else 24)
    next_recip, next_attach, recip_count, attach_count = struct.unpack_from("<IIII", stream, 8)
    message = {"props": props, "recipients": [], "attachments": [],
               "counts": [recip_count, attach_count],
               "clsid": ole.getclsid("/".join(path)) if path else ole.root.clsid}
    for i in range(recip_count):
        message["recipients"].append(read_object(ole, path + ["__recip_version1.0_#%08X" % i], 8)[1])
    for i in range(attach_count):
        attach_path = path + ["__attach_version1.0_#%08X" % i]
        attachment = {"props": read_object(ole, attach_path, 8)[1]}
        if ole.exists("/".join(attach_path + ["__substg1.0_3701000D"])):
            attachment["message"] = read_message(ole, attach_path + ["__substg1.0_3701000D"], False)
        message["attachments"].append(attachment)
    return message


def main():
    ole = olefile.OleFileIO(sys.argv[1], raise_defects=olefile.DEFECT_INCORRECT)
    result = read_message(ole, [], True)
    result["nameid"] = ole.exists("__nameid_version1.0")
    json.dump(result, sys.stdout)


if __name__ == "__main__":
    main()
