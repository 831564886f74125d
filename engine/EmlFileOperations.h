#pragma once

#include <QString>
#include <QStringList>

// A ";"-separated list of "Name<addr>" entries and bare addresses as the comma-separated quoted
// list "\"Name\"<addr>,..." that the e-mail object's recipient lists take. Empty entries are
// skipped; a bare address stands as its own name.
QString NormaliseAddressList(const QString& list);

class CEmailMessage;

// Adds the three ";"-separated lists to a message in memory.
void ReaddressEml(CEmailMessage& email, const QString& to, const QString& cc, const QString& bcc);

// Adds the three ";"-separated lists to a saved message and saves it again. False when the
// message cannot be loaded or saved; the file is then left as it was.
bool ReaddressEml(const QString& emlPath, const QString& to, const QString& cc, const QString& bcc);

// Appends the file name of each attachment of the message (empty names skipped).
void ListEmlAttachmentNames(const QString& emlPath, QStringList& names);
void ListEmlAttachmentNames(const CEmailMessage& email, QStringList& names);
