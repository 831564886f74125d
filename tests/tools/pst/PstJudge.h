#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// The independent readers of a store file (libpff's bindings and export tool, readpst) and a structure check,
// run through pst_judge.py; each answer is its JSON, or an object with "failed" set.
namespace PstJudge {

QJsonObject Pypff(const QString& pstPath);
QJsonObject Readpst(const QString& pstPath, const QString& outputFolder);
QJsonObject Check(const QString& pstPath);
// libpff's export tool, which also opens attached messages (the bindings cannot).
QJsonObject Pffexport(const QString& pstPath, const QString& outputFolder);

// The folder with this path (as the reader names it), or an empty object.
QJsonObject Folder(const QJsonObject& dump, const QString& path);
QStringList FolderPaths(const QJsonObject& dump);
// Every message subject of every folder.
QStringList AllSubjects(const QJsonObject& dump);
// The first message with this subject anywhere.
QJsonObject Message(const QJsonObject& dump, const QString& subject);

} // namespace PstJudge
