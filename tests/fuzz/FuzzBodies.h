#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The bodies of the fuzz targets, shared by the libFuzzer entry points and the replay test
// of kept inputs. Each runs one input through the engine the way the application does, with
// every file it makes inside `folder`: a private, existing folder that the caller owns and
// that TMPDIR points to (the engine's shared temporary names live below TMPDIR). Each gives
// false when the run left a file behind in the folder (disk growth over many runs).

// The bytes as an archive file: opened, scanned and indexed into an in-memory folder tree,
// then every indexed entry extracted; the same again through the kit ZIP path. False also when
// the own scan filed an entry otherwise than the name of its header says.
bool FuzzOpenArchive(const QByteArray& input, const QString& folder);

// The bytes as one item file through the item reader, with the texts made from its records.
bool FuzzItemReader(const QByteArray& input);

// One item file with its attachments (see SplitItemInput) in an archive: the item's folder
// is listed into a grid and each row opened into an in-memory preview, then the item is
// converted again as an export run does; both build a message and list its attachments.
bool FuzzItemToMessage(const QByteArray& input, const QString& folder);

// Input of FuzzItemToMessage: the first byte picks the item kind (its value modulo 5: mail,
// contacts, calendar, tasks, notes), the rest is the item XML followed by the attachments,
// each after a kAttachmentSeparator. The XML refers to attachment n by the URL
// FuzzAttachmentUrl(n).
inline constexpr char kAttachmentSeparator[] = "\n--attachment--\n";
inline constexpr int kMaxFuzzAttachments = 8;
QString FuzzAttachmentUrl(int n);
QByteArray JoinItemInput(int kind, const QByteArray& xml, const QList<QByteArray>& attachments);

// The bytes as a message shown in the preview: unpacked into the preview's page folder, twice
// in a row as two messages are, and the folders removed as the preview removes them. False
// also when a part or the page was written outside the page folder.
bool FuzzUnpackMessage(const QByteArray& input, const QString& folder);

// The bytes as what the writer program sends the link, arriving in pieces whose size the first
// byte chooses: frames taken command after command. False when a reply of another number or
// size reached the reply sink, or a reason text went past its bound.
bool FuzzWriterFrames(const QByteArray& input);
// Streams of replies and answers, well-formed and not, as seeds.
QList<QByteArray> WriterFrameStreams();

// What the writer program reads for one item, converted into every output format inside
// `folder` (each output removed again): the status file, kWriterInputSeparator, then the
// conversion file.
inline constexpr char kWriterInputSeparator[] = "\n--message--\n";
bool FuzzWriterInput(const QByteArray& input, const QString& folder);
QByteArray JoinWriterInput(const QByteArray& statusFile, const QByteArray& message);
