#pragma once

#include "CByteSource.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>

#include <vector>

// Builds a compound file (version 3: 512-byte sectors, 64-byte mini sectors below 4,096 bytes)
// from a tree of storages and streams held in memory. The directory of every storage is a
// balanced red-black tree in the format's name order, so strict readers accept it.
class QIODevice;

class CCompoundFileWriter
{
public:
    static constexpr int kRoot = 0;
    // Version 3 keeps stream sizes in 32 bits; readers commonly take them as signed.
    static constexpr qint64 kMaxFileSize = 0x7FFFFFFF;

    CCompoundFileWriter();

    // Names are at most 31 UTF-16 units; returns the new storage's index.
    int AddStorage(int parent, const QString& name);
    // A large stream's bytes may lie in a file: they are copied into the compound file as it is
    // written.
    void AddStream(int parent, const QString& name, const CByteSource& data);
    // The class id of a storage (the root included), which tells readers what the storage holds.
    void SetClassId(int storage, const QUuid& classId);

    // The whole file; empty when it would exceed kMaxFileSize.
    QByteArray ToBytes() const;
    // The same written to a device, the large streams a block at a time; false when it would
    // exceed kMaxFileSize (*tooLarge then set) or could not be written.
    bool WriteTo(QIODevice& out, bool* tooLarge = nullptr) const;

    // The format's order of names inside one storage: shorter first, then by upper case.
    static bool NameLess(const QString& a, const QString& b);

private:
    struct Entry
    {
        QString name;
        quint8 type = 0; // 1 storage, 2 stream, 5 root
        CByteSource data;
        QList<int> children;
        quint32 left = 0xFFFFFFFF;
        quint32 right = 0xFFFFFFFF;
        quint32 child = 0xFFFFFFFF;
        QUuid classId;
        bool red = false;
        quint32 start = 0xFFFFFFFE;
        quint64 size = 0;
    };

    void BuildTrees(std::vector<Entry>& entries) const;
    quint32 BuildTree(std::vector<Entry>& entries, const QList<int>& sorted, int lo, int hi, int depth,
                      int maxDepth) const;

    std::vector<Entry> m_entries;
};
