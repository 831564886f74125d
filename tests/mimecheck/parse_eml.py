#!/usr/bin/env python3
"""Parses message files with Python's standard email package and prints what a mail client
would see, as JSON: the header fields, the bodies and every leaf part with its decoded bytes.
One file gives one object; several give an array of objects in their order."""
import base64
import email
import json
import sys
from email import policy
from email.utils import parsedate_to_datetime


def addresses(message, field):
    result = []
    for header in message.get_all(field, []):
        for group in header.groups:
            # An empty group keeps a recipient known only by name.
            if group.display_name is not None and not group.addresses:
                result.append({"name": group.display_name, "addr": "", "group": True})
            for address in group.addresses:
                result.append({"name": address.display_name, "addr": address.addr_spec})
    return result


def header_defects(message):
    defects = [type(d).__name__ for d in message.defects]
    for field, value in message.items():
        defects += ["%s:%s" % (field, type(d).__name__) for d in getattr(value, "defects", [])]
    return defects


def describe_part(part):
    info = {
        "type": part.get_content_type(),
        "filename": part.get_filename(),
        "content_id": part.get("Content-ID"),
        "disposition": part.get_content_disposition(),
        "charset": part.get_content_charset(),
        "transfer_encoding": part.get("Content-Transfer-Encoding"),
    }
    if part.get_content_type() == "message/rfc822":
        info["message"] = summarise(part.get_payload(0), walk_parts=False)
    else:
        info["data"] = base64.b64encode(part.get_payload(decode=True) or b"").decode("ascii")
        if part.get_content_maintype() == "text":
            info["text"] = part.get_content()
    return info


def leaf_parts(message):
    if message.is_multipart() and message.get_content_type() != "message/rfc822":
        for sub in message.get_payload():
            yield from leaf_parts(sub)
    else:
        yield message


def summarise(message, walk_parts=True):
    date = message["Date"]
    body_html = message.get_body(preferencelist=("html",))
    body_plain = message.get_body(preferencelist=("plain",))
    result = {
        "from": addresses(message, "From"),
        "to": addresses(message, "To"),
        "cc": addresses(message, "Cc"),
        "bcc": addresses(message, "Bcc"),
        "subject": message["Subject"],
        "date": parsedate_to_datetime(str(date)).timestamp() if date else None,
        "date_fields": len(message.get_all("Date", [])),
        "field_names": [name for name, _ in message.items()],
        "content_type": message.get_content_type(),
        "html": body_html.get_content() if body_html is not None else None,
        "plain": body_plain.get_content() if body_plain is not None else None,
        "defects": header_defects(message),
    }
    if walk_parts:
        result["parts"] = [describe_part(p) for p in leaf_parts(message)]
        for part in message.walk():
            result["defects"] += [type(d).__name__ for d in part.defects]
    return result


def parse(path):
    with open(path, "rb") as handle:
        return summarise(email.message_from_binary_file(handle, policy=policy.default))


def main():
    paths = sys.argv[1:]
    json.dump(parse(paths[0]) if len(paths) == 1 else [parse(path) for path in paths], sys.stdout)


if __name__ == "__main__":
    main()
