#pragma once

#include "CByteSource.h"
#include "CCalendarEventRecord.h"
#include "CContactRecord.h"
#include "CItemProperty.h"
#include "CNoteRecord.h"
#include "CTaskRecord.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

class COlmEngine;
class CXmlDocument;
class CXmlNode;

// Item kind of a file, and of a folder: the same numbers.
enum ItemKind
{
    ItemKindMail = 0,
    ItemKindContacts = 1,
    ItemKindCalendar = 2,
    ItemKindTasks = 3,
    ItemKindNotes = 4,
};

// Reads one item file of an archive: a mail item into the message fields, or an
// address-book, calendar, tasks or notes file into lists of records. Every node is visited
// in document order; a node whose tag has an item prefix becomes the current tag, and its
// value (or the XML text of the list members beneath it) is stored under that tag.
class COlmItemReader
{
public:
    COlmItemReader() = default;

    // Reads one item file. A file that does not load (missing, malformed, over the limits,
    // no root) changes nothing here or in the engine, and gives false. Before each call the
    // caller empties the current tag and the message fields (ClearMessageFields); after
    // using the result it sets m_nKind back to 0.
    bool ParseItemFile(const QString& path);
    // The same for an item file's bytes held in memory.
    bool ParseItemBytes(QByteArray xml);

    // Empties the current tag and the message fields.
    void ClearMessageFields();

    // The non-empty fields of the item read last, in the order of their tables: a mail item's
    // message fields, or the current record of a contacts, calendar, tasks or notes file.
    CItemProperties CurrentItemProperties() const;

    // The size in bytes of the last item file that loaded.
    qint64 LastFileBytes() const { return m_lastFileBytes; }

    void ReadItemNode(const CXmlNode& node);
    void WalkItemNode(const CXmlNode& node);

    void SetMessageField(const QString& value);
    void SetContactField(const QString& value);
    void SetEventField(const QString& value);
    void SetTaskField(const QString& value);
    void SetNoteField(const QString& value);

    // One address member's XML text to an address: mode 0 gives "Name<addr>" (the bare
    // address without a name, nothing without "emailAddress"), modes 1 and 2 the bare
    // address. Attribute values are decoded from their XML escapes ("&amp;" -> "&").
    static QString FormatAddress(const QString& text, int mode);
    // The type digit of an address member; -1 when the member names no type.
    static int GetAddressType(const QString& text);
    // Appends every "OPFCategoryCopyName" value of the text, decoded, to the ","-joined list.
    static void CollectCategoryNames(const QString& text, QString& list);

    COlmEngine* m_pEngine = nullptr; // the owning engine, not owned
    int m_nKind = ItemKindMail;

    CContactRecord m_contact;
    CCalendarEventRecord m_event;
    CTaskRecord m_task;
    CNoteRecord m_note;
    QList<CContactRecord> m_closedContacts;
    QList<CCalendarEventRecord> m_closedEvents;
    QList<CTaskRecord> m_closedTasks;
    QList<CNoteRecord> m_closedNotes;

    QString m_strCurrentTag;

    // Message fields of a mail item. Dates are UTC display texts.
    QString m_strBody;
    QString m_strCc;
    QString m_strBcc;
    QString m_strFrom;
    QString m_strFlagStatus;
    QString m_strHtmlBody;
    QString m_strModDate;
    QString m_strReceived; // falls back to the sent date, then the mod date
    QString m_strSent;
    QString m_strSubject;
    QString m_strThreadTopic;
    QString m_strTo;
    QString m_strHasRichText;
    QString m_strIsRead; // "1E0" in real files: compare with NumericTextEquals
    QString m_strPriority;
    QString m_strAttachmentList; // the members' XML texts, concatenated
    QString m_strHasHtml;
    QString m_strDue;
    QString m_strStart;
    QString m_strCompleted;
    QString m_strReminder;
    // The original MIME source, kept by some items instead of a body, sender and subject.
    QString m_strSource;
    // A body of more than LargeDataThreshold bytes is not held as a text: its UTF-8 bytes lie in a
    // temporary file, and m_strBody or m_strHtmlBody stays empty.
    CByteSource m_largeBody;
    CByteSource m_largeHtmlBody;
    bool HasBody() const { return !m_strBody.isEmpty() || !m_largeBody.IsEmpty(); }
    bool HasHtmlBody() const { return !m_strHtmlBody.isEmpty() || !m_largeHtmlBody.IsEmpty(); }

private:
    bool ReadsValueUnder(const QString& tag) const;
    // Keeps a large body's bytes in a temporary file; false (nothing kept) when the node's text
    // is not large or no file can be written.
    bool KeepLargeBody(const QString& tag, const CXmlNode& node);
    void AppendUniqueEntry(const QString& tag, QString& field, const QString& entry, const QString& separator);
    void StartFile();
    void CloseFile();
    // Sender, recipients, subject and date of an item that keeps only its source, from the
    // source's header, where the item has none of its own.
    void FillFromSource();

    // The entries of the recipient and attachment lists, by tag; the reader is the only
    // writer of those fields besides callers emptying them.
    QHash<QString, QSet<QString>> m_listedEntries;

    // A member's XML text holds its children, so members nested in members would be
    // serialised once per level. Real members are flat; the budget keeps a hostile nesting
    // linear in the size of the file.
    bool ReadDocument(const CXmlDocument& document);

    static constexpr qint64 kXmlTextBudgetPerByte = 8;
    static constexpr qint64 kXmlTextBudgetBase = 1024 * 1024;
    qint64 m_xmlTextBudget = kXmlTextBudgetBase;
    qint64 m_lastFileBytes = 0;
};
