"""What every peer shares: the OLM archive read with zipfile, each mail read with xml.etree,
and each message built with the email package, as a user would script it with the standard
library alone. Each figure is printed as one JSON line, like olm-bench's."""

import email.policy
import json
import posixpath
import zipfile
from datetime import datetime, timezone
from email.headerregistry import Address
from email.message import EmailMessage
from email.utils import format_datetime
from xml.etree import ElementTree

MESSAGES = "com.microsoft.__Messages"
ATTACHMENTS = "com.microsoft.__Attachments"
ITEM_FILES = ("contacts.xml", "calendar.xml", "tasks.xml", "notes.xml")


def print_figures(**figures):
    print(json.dumps(figures), flush=True)


def index_entries(archive):
    """The item files of every folder, in archive order: {folder: [entry name, ...]}. Attachment
    files are reached through their mail's URL, so they are not listed."""
    folders = {}
    for name in archive.namelist():
        if name.endswith("/"):
            continue
        folder, file_name = posixpath.split(name)
        if posixpath.basename(folder) == ATTACHMENTS:
            continue
        lower = file_name.lower()
        if (lower.startswith("message_") and lower.endswith(".xml")) or lower in ITEM_FILES:
            folders.setdefault(folder, []).append(name)
    return folders


def open_archive(path):
    archive = zipfile.ZipFile(path)
    return archive, index_entries(archive)


def mail_entries(folders):
    """(folder, entry name) of every mail file."""
    for folder, names in folders.items():
        for name in names:
            if posixpath.basename(name).lower().startswith("message_"):
                yield folder, name


def text(element, tag):
    child = element.find(tag)
    return (child.text or "") if child is not None else ""


def addresses(element, tag):
    """(name, address) of each member of an address list."""
    members = element.find(tag)
    if members is None:
        return []
    return [(m.get("OPFContactEmailAddressName", ""), m.get("OPFContactEmailAddressAddress", "")) for m in members]


def read_mail(archive, name):
    """The <email> element of a mail file, or None for other item files."""
    return ElementTree.fromstring(archive.read(name)).find("email")


def utc_time(iso_text):
    """OLM times are UTC without a zone."""
    return datetime.fromisoformat(iso_text).replace(tzinfo=timezone.utc) if iso_text else None


def header_addresses(members):
    return [Address(display_name=n, addr_spec=a) for n, a in members if a]


def build_message(archive, mail):
    """The message of one <email> element: sender, recipients, subject, date, the bodies (the
    HTML alone when the plain body only repeats it) and every attachment read from the archive.
    A mail that keeps only its raw source is that source. Leaves out Reply-To, the message id,
    threading headers, inline images (Content-ID) and attached messages as message/rfc822 parts."""
    source = text(mail, "OPFMessageCopySource")
    if source:
        return email.message_from_string(source, policy=email.policy.default)
    msg = EmailMessage()
    sent = utc_time(text(mail, "OPFMessageCopySentTime") or text(mail, "OPFMessageCopyReceivedTime"))
    if sent:
        msg["Date"] = format_datetime(sent)
    for header, tag in (("From", "OPFMessageCopyFromAddresses"), ("To", "OPFMessageCopyToAddresses"),
                        ("Cc", "OPFMessageCopyCCAddresses")):
        members = header_addresses(addresses(mail, tag))
        if members:
            msg[header] = members
    msg["Subject"] = text(mail, "OPFMessageCopySubject")
    plain = text(mail, "OPFMessageCopyBody")
    html = text(mail, "OPFMessageCopyHTMLBody")
    if html and plain and plain != html:
        msg.set_content(plain)
        msg.add_alternative(html, subtype="html")
    elif html:
        msg.set_content(html, subtype="html")
    else:
        msg.set_content(plain)
    for attachment in mail.iterfind("OPFMessageCopyAttachmentList/messageAttachment"):
        url = attachment.get("OPFAttachmentURL")
        if not url:
            continue
        maintype, _, subtype = attachment.get("OPFAttachmentContentType", "").partition("/")
        if not subtype:
            maintype, subtype = "application", "octet-stream"
        msg.add_attachment(archive.read(url), maintype=maintype, subtype=subtype,
                           filename=attachment.get("OPFAttachmentName") or posixpath.basename(url))
    return msg


def folder_path(folder):
    """The folder's path as a mail client shows it: the message folder marker dropped, and no
    component that climbs out of the output folder."""
    parts = [p for p in folder.split("/") if p != MESSAGES]
    return [p if p not in ("", ".", "..") else "_" for p in parts]
