/*
 * Constants of the store layout: page and block sizes, allocation map geometry, page type codes,
 * node id packing, fixed node ids, property type codes and heap client signatures. A node id packs
 * a 5-bit type below its index.
 */
#pragma once

#include <QtGlobal>

// Sizes, node ids and type codes of the Unicode personal store file layout.
namespace Pst {

constexpr int kPageSize = 512;
// 496 = 512 − 16, the page size less the 16-byte trailer.
constexpr int kPageDataSize = 496; // before the page trailer
constexpr int kBlockTrailerSize = 16;
constexpr int kBlockAlign = 64;
constexpr int kMaxBlockData = 8176; // 8 KiB block less its trailer
constexpr int kMaxHeapAllocation = 3580;
constexpr int kHeaderSize = 564;

constexpr quint64 kDListOffset = 0x4200;
constexpr quint64 kFirstAMapOffset = 0x4400;
// 496 × 8 × 64 = 253952 bytes.
constexpr quint64 kAMapCoverage = 496ULL * 8 * 64; // bytes mapped by one allocation map page
constexpr int kAMapsPerPMap = 8;
constexpr int kAMapsInHeaderFMap = 128;
constexpr int kAMapsPerFMap = 496;
constexpr int kAMapsInHeaderFPMap = 128 * 64;
constexpr int kAMapsPerFPMap = 496 * 64;

enum PageType : quint8
{
    PageBbt = 0x80,
    PageNbt = 0x81,
    PageFMap = 0x82,
    PagePMap = 0x83,
    PageAMap = 0x84,
    PageFPMap = 0x85,
    PageDList = 0x86,
};

enum NidType : quint32
{
    NidTypeHid = 0x00,
    NidTypeInternal = 0x01,
    NidTypeNormalFolder = 0x02,
    NidTypeSearchFolder = 0x03,
    NidTypeNormalMessage = 0x04,
    NidTypeAttachment = 0x05,
    NidTypeAssocMessage = 0x08,
    NidTypeHierarchyTable = 0x0D,
    NidTypeContentsTable = 0x0E,
    NidTypeAssocContentsTable = 0x0F,
    NidTypeSearchContentsTable = 0x10,
    NidTypeAttachmentTable = 0x11,
    NidTypeRecipientTable = 0x12,
    NidTypeLtp = 0x1F,
};

// For example, MakeNid(NidTypeLtp, 1) = (1 << 5) | 0x1F = 0x3F; the index must fit in 27 bits, or
// its top bits are shifted out.
constexpr quint32 MakeNid(quint32 type, quint32 index)
{
    return (index << 5) | type;
}
constexpr quint32 NidIndex(quint32 nid)
{
    return nid >> 5;
}
constexpr quint32 NidOfType(quint32 nid, quint32 type)
{
    // Keeps the index and swaps the type: NidOfType(0x122, 0x0E) = 0x120 | 0x0E = 0x12E.
    return (nid & ~0x1FU) | type;
}

constexpr quint32 kNidMessageStore = 0x21;
constexpr quint32 kNidNameToIdMap = 0x61;
constexpr quint32 kNidNormalFolderTemplate = 0xA1;
constexpr quint32 kNidSearchFolderTemplate = 0xC1;
// By the packing above, 0x122 is index 9 with type 0x02, NidTypeNormalFolder.
constexpr quint32 kNidRootFolder = 0x122;
constexpr quint32 kNidSearchManagementQueue = 0x1E1;
constexpr quint32 kNidSearchActivityList = 0x201;
constexpr quint32 kNidHierarchyTableTemplate = 0x60D;
constexpr quint32 kNidContentsTableTemplate = 0x60E;
constexpr quint32 kNidAssocContentsTableTemplate = 0x60F;
constexpr quint32 kNidSearchContentsTableTemplate = 0x610;
constexpr quint32 kNidAttachmentTable = 0x671;
constexpr quint32 kNidRecipientTable = 0x692;
constexpr quint32 kNidIpmSubtree = 0x8022;
constexpr quint32 kNidSearchRoot = 0x8042;
constexpr quint32 kNidDeletedItems = 0x8062;
constexpr quint32 kFirstUserFolderIndex = 0x404;
constexpr quint32 kFirstMessageIndex = 0x10000;

enum PropType : quint16
{
    PtShort = 0x0002,
    PtLong = 0x0003,
    PtBoolean = 0x000B,
    PtObject = 0x000D,
    PtI8 = 0x0014,
    PtString8 = 0x001E,
    PtUnicode = 0x001F,
    PtSysTime = 0x0040,
    PtBinary = 0x0102,
};

// The low 16 bits of a tag are its type: 0x0037001F gives 0x001F, PtUnicode.
constexpr quint16 TypeOfTag(quint32 tag)
{
    return quint16(tag & 0xFFFF);
}

// Heap-on-node client signatures.
constexpr quint8 kHeapSig = 0xEC;
constexpr quint8 kClientTable = 0x7C;
constexpr quint8 kClientBth = 0xB5;
constexpr quint8 kClientPropertyContext = 0xBC;

} // namespace Pst
