#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// The protocol between the viewer and its writer program ("Dravik Outlook Engine" in the
// program's folder). The viewer starts the writer with one argument, the window title it
// chose ("<GUID>" followed by a new GUID); the writer listens on a local socket at
// WriterSocketPath(title) and serves one connection at a time.
//
// Every message in both directions is a frame: a 32-bit little-endian number, a 32-bit
// little-endian byte count, then that many bytes. The viewer sends commands (open-store,
// select-folder, save-item) with their fixed-size records, byte for byte, and the close frame.
// The writer answers each command with exactly one answer frame; before the answer it may send
// any number of reply frames (store size, names), which the viewer hands to its main window.
// Texts inside records are UTF-16LE, zero-terminated within their field; whatever follows the
// terminator is not part of the record. A frame with a payload above kMaxFramePayload is a
// protocol error: the reader drops the connection.
//
// Beside the frames, the item of each save-item command travels in two files that the viewer
// writes and the writer reads: the message and the item's status record (see below).
namespace WriterLink {

// Commands, viewer -> writer.
// A file time (100 ns units since 1601, UTC) of 1970-01-01.
constexpr qint64 kFileTimeUnixEpoch = 116444736000000000LL;

constexpr quint32 kOpenStore = 1124;
constexpr int kOpenStoreSize = 3042;
constexpr quint32 kSelectFolder = 1125;
constexpr int kSelectFolderSize = 10004;
constexpr quint32 kSaveItem = 1126;
constexpr int kSaveItemSize = 1204;
// No payload: the writer finishes what it holds open (the store), then exits.
constexpr quint32 kClose = 0x0010;

// Writer -> viewer. The answer's payload is a 32-bit little-endian result (non-zero: the
// command was carried out), optionally followed by a UTF-16LE reason text for a failure
// (at most kMaxReasonUnits units, no terminator).
constexpr quint32 kAnswer = 0;
constexpr int kMaxReasonUnits = 1024;
constexpr quint32 kReplyStoreSize = 3; // 8 bytes: 64-bit little-endian size of the open store
constexpr int kReplyStoreSizeSize = 8;
constexpr quint32 kReplyNames = 4; // 1,204 bytes: two texts of 300 units at 0 and 600
constexpr int kReplyNamesSize = 1204;

constexpr int kFrameHeaderSize = 8;
constexpr int kMaxFramePayload = 16384;

// Field layout of the records.
namespace OpenStore {
constexpr int kFolderOffset = 0, kFolderUnits = 260;
constexpr int kFileNameOffset = 520, kFileNameUnits = 260;
constexpr int kThirdOffset = 1040, kThirdUnits = 500;
constexpr int kFourthOffset = 2040, kFourthUnits = 500;
constexpr int kFlagOffset = 3040;
} // namespace OpenStore
namespace SelectFolder {
constexpr int kPathOffset = 0, kPathUnits = 5000;
constexpr int kKindOffset = 10000;
} // namespace SelectFolder
namespace SaveItem {
constexpr int kFolderOffset = 0, kFolderUnits = 300;
constexpr int kTargetOffset = 600, kTargetUnits = 300;
constexpr int kFormatOffset = 1200;
} // namespace SaveItem
namespace Names {
constexpr int kFirstOffset = 0, kFirstUnits = 300;
constexpr int kSecondOffset = 600, kSecondUnits = 300;
} // namespace Names

// Formats of the save-item command: a conversion into a file of this kind, or kPstStore for an
// item stored into the open store (sent with an empty target).
namespace Format {
constexpr int kTxt = 0;
constexpr int kRtf = 1;
constexpr int kPstStore = 3;
constexpr int kDoc = 4;
constexpr int kHtml = 5;
constexpr int kMsg = 9;
constexpr int kMhtml = 10;
constexpr int kEml = 1024;
} // namespace Format

// The file name of the writer program in the program's folder.
QString WriterProgramName();

// Before each save-item the viewer hands the item over in two files: its message as
// ConversionFileName() in the conversion folder that the record names, and its status record as
// StatusFileName() in its private temporary folder, which it shares with the writer it started.
QString ConversionFileName();
QString StatusFileName();

// The socket address of the writer started under this title: its file is in the user's private
// temporary folder (see LocalSocketAddress).
QString WriterSocketPath(const QString& windowTitle);

// One frame: header and payload.
QByteArray EncodeFrame(quint32 number, const QByteArray& payload);

// Reads one whole frame from the front of buffer. Returns 1 and removes the frame when one is
// complete, 0 when more bytes are needed, -1 when the header announces a payload above
// kMaxFramePayload (the stream can't be trusted any more).
int TakeFrame(QByteArray& buffer, quint32& number, QByteArray& payload);

// Writes text zero-terminated into a field of units UTF-16 units; false (nothing written)
// when the text and its terminator don't fit: a field is never cut.
bool PutText(QByteArray& record, int offset, int units, const QString& text);

// The text of a field, up to its terminator or the end of the field, whichever comes first.
// An offset or field outside the record reads as empty.
QString GetText(const QByteArray& record, int offset, int units);

void PutUInt32(QByteArray& record, int offset, quint32 value);
quint32 GetUInt32(const QByteArray& record, int offset);

QByteArray AnswerPayload(bool done, const QString& reason = QString());
// False for a payload shorter than 4 bytes; the reason is bounded to kMaxReasonUnits.
bool ReadAnswer(const QByteArray& payload, bool& done, QString& reason);

// What the viewer tells the writer of the item it hands over. On disk: eight lines with CR LF
// between them, UTF-16LE without a byte-order mark: type, name ("NO" when empty), the item time
// as a decimal FILETIME number, class + "<SUBJECT>" + subject (class "IPM.Note" when empty; CR
// and LF of the subject written as blanks), read state, counter, priority, then the item's text,
// which may hold line ends of its own. The defaults are what an item the viewer knows nothing
// about reads back as.
struct StatusRecord
{
    QString Type = QStringLiteral("EMAIL");
    QString Name = QStringLiteral("NO");
    qint64 ItemTime = 0; // FILETIME, UTC; 0 when not known
    QString MessageClass = QStringLiteral("IPM.Note");
    QString Subject;
    qint32 ReadState = 0; // 1 read, 2 unread, 0 not known
    qint32 Counter = 0;
    qint32 Priority = 0; // 1 highest .. 5 lowest, 0 not known
    QString Text;
};

// What reading a status record came to. A record that does not read whole is not trusted at all:
// `record` then stays the default one, and `line` and `problem` say what could not be read.
struct StatusReading
{
    StatusRecord record;
    bool read = false;
    int line = 0; // 1 to 8: the line that could not be read; 0: the file as a whole
    QString problem;
};

// Files above this are not status records (the text line holds at most an item's body).
constexpr qint64 kMaxStatusFileSize = 256ll * 1024 * 1024;

// The eight lines of a record, and the bytes of its status file (from the record or its lines).
QString FormatStatus(const StatusRecord& record);
QByteArray EncodeStatus(const StatusRecord& record);
QByteArray EncodeStatusText(const QString& lines);

// Reads a record back: from the lines, from the bytes of a status file, or from the file itself,
// where a missing file reads as the default record (the viewer had none to give).
StatusReading DecodeStatusText(const QString& text);
StatusReading DecodeStatus(const QByteArray& fileBytes);
StatusReading ReadStatusFile(const QString& path);

} // namespace WriterLink
