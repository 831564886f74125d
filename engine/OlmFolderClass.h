#pragma once

#include <QString>

// Mappings the PST export uses between folders, Outlook container classes and folder kinds.

// The folder kind number (1 to 6) of a container class text, by the first class name it
// contains in any case; 1 (mail) when it names none.
int FolderKindFromClass(const QString& containerClass);

// The container class of a folder by its tree icon kind.
QString ContainerClassForImage(int image);

// The PST file name for an archive: its file name upper-cased with ".OLM" turned into
// ".PST", behind the prefix when one is given.
QString DefaultPstNameFor(const QString& archivePath, bool withPrefix, const QString& prefix);
