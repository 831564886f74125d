#pragma once

#include "TestWait.h"
#include "WriterLinkProtocol.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// A message that carries what the output formats must keep: names and a subject in Greek,
// Chinese and emoji, To, Cc and Bcc, a date with a zone, a plain and an HTML body that shows an
// inline image, a binary attachment above the compound file's mini-stream limit, an attachment
// with a non-ASCII name, and an attached message.
namespace RichMessage {
QByteArray Bytes();
QByteArray PdfBytes();
QByteArray PngBytes();
QByteArray NoteBytes();
inline const QString kSubject = QStringLiteral("Quarterly <report> & \u0395\u03BB\u03BB\u03B7\u03BD\u03B9\u03BA\u03AC "
                                               "\u4E2D\u6587 \U0001F600");
inline const QString kSenderName = QStringLiteral("\u03A3\u03BF\u03C6\u03AF\u03B1 \u03A0\u03B1\u03C0\u03AC");
inline const QString kSenderAddress = QStringLiteral("sophia@example.com");
inline const QString kPlainBody = QStringLiteral("Plain body: \u0393\u03B5\u03B9\u03AC \u03C3\u03BF\u03C5. "
                                                 "\u4F60\u597D\u4E16\u754C. \U0001F600 <tag> & done.");
inline const QString kHtmlText = QStringLiteral("HTML body \u4F60\u597D");
inline const QString kNoteName = QStringLiteral("\u03B1\u03C1\u03C7\u03B5\u03AF\u03BF.txt");
inline const QString kInnerSubject = QStringLiteral("Inner message");
} // namespace RichMessage

// The status record the viewer writes for a mail item.
WriterLink::StatusRecord MailStatus();

// Runs a program to its end; its exit code (-1 when it did not run), standard output in *out.
int RunProgram(const QString& program, const QStringList& args, QByteArray* out = nullptr,
               int timeoutMs = TestWait::kHangMs);

// The system's Python, which has the packaged readers (olefile).
QString DebianPython();

// The text of an RTF file as unrtf reads it (its HTML output, which keeps every character).
QString ReadRtfWithUnrtf(const QString& path);

// The MSG file as olefile reads it (read_msg.py); empty with a failure when it cannot.
QJsonObject ReadMsgWithOlefile(const QString& path);
// The MSG file converted by msgconvert into a message file, then read by Python's email package.
QJsonObject ReadMsgWithMsgconvert(const QString& path, const QString& workFolder);
