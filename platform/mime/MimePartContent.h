#pragma once

#include "CByteSource.h"

#include <QString>

typedef struct _GMimeObject GMimeObject;
typedef struct _GMimePart GMimePart;
typedef struct _GMimeStream GMimeStream;

// The content of parts of a parsed message for readers that keep it (the writer's formats, the
// PST store). A large part (more than LargeDataThreshold bytes) goes into a temporary file of the
// private temporary folder, decoded a block at a time, instead of into memory.

// Whether the part (with what it holds) is large: its stored content is more than
// LargeDataThreshold bytes.
bool IsLargePart(GMimeObject* object);
// A leaf part's decoded bytes.
CByteSource DecodedPartContent(GMimePart* part);
// A message (an attached one, or any other object) written as it stands.
CByteSource SerialisedObject(GMimeObject* object);
// A stream over a message file from which a parser reads the parts as they are needed (the
// parts' contents stay in the file); null when the file cannot be opened. The caller unrefs it.
GMimeStream* OpenMessageFileStream(const QString& path);
