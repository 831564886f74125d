/*
 * Property tag constants used when writing the store. Each is a 32-bit value whose low 16 bits are
 * the property type that TypeOfTag extracts. That type decides how a property value or table cell
 * is laid out, for example its cell width or whether it goes on the heap. The upper 16 bits tell
 * the properties apart.
 */
#pragma once

#include <QtGlobal>

// The property tags the store writes.
namespace PstTag {

// These four carry PtLong (0x0003) or PtBinary (0x0102) in their low halves.
constexpr quint32 NameidBucketCount = 0x00010003;
constexpr quint32 NameidStreamGuid = 0x00020102;
constexpr quint32 NameidStreamEntry = 0x00030102;
constexpr quint32 NameidStreamString = 0x00040102;
constexpr quint32 Importance = 0x00170003;
constexpr quint32 MessageClass = 0x001A001F;
constexpr quint32 Sensitivity = 0x00360003;
// The type 0x001F marks Subject as Unicode text, so in a table it is a variable cell kept on the
// heap and cut to 2048 bytes.
constexpr quint32 Subject = 0x0037001F;
// Type 0x0040 is PtSysTime, which takes an 8-byte cell in a table.
constexpr quint32 ClientSubmitTime = 0x00390040;
constexpr quint32 SentRepresentingName = 0x0042001F;
constexpr quint32 SentRepresentingAddressType = 0x0064001F;
constexpr quint32 SentRepresentingEmailAddress = 0x0065001F;
constexpr quint32 ConversationTopic = 0x0070001F;
constexpr quint32 TransportMessageHeaders = 0x007D001F;
constexpr quint32 SenderName = 0x0C1A001F;
constexpr quint32 SenderAddressType = 0x0C1E001F;
constexpr quint32 SenderEmailAddress = 0x0C1F001F;
constexpr quint32 RecipientType = 0x0C150003;
constexpr quint32 DisplayBcc = 0x0E02001F;
constexpr quint32 DisplayCc = 0x0E03001F;
constexpr quint32 DisplayTo = 0x0E04001F;
constexpr quint32 MessageDeliveryTime = 0x0E060040;
constexpr quint32 MessageFlags = 0x0E070003;
constexpr quint32 MessageSize = 0x0E080003;
// Type 0x000B is PtBoolean, which takes a 1-byte cell.
constexpr quint32 Responsibility = 0x0E0F000B;
constexpr quint32 MessageStatus = 0x0E170003;
constexpr quint32 HasAttachments = 0x0E1B000B;
constexpr quint32 AttachSize = 0x0E200003;
constexpr quint32 RecordKey = 0x0FF90102;
constexpr quint32 ObjectType = 0x0FFE0003;
constexpr quint32 EntryId = 0x0FFF0102;
// Body is text (0x001F) while Html is binary (0x0102); both are variable cells.
constexpr quint32 Body = 0x1000001F;
constexpr quint32 Html = 0x10130102;
constexpr quint32 InternetMessageId = 0x1035001F;
constexpr quint32 DisplayName = 0x3001001F;
constexpr quint32 AddressType = 0x3002001F;
constexpr quint32 EmailAddress = 0x3003001F;
constexpr quint32 CreationTime = 0x30070040;
constexpr quint32 LastModificationTime = 0x30080040;
constexpr quint32 SearchKey = 0x300B0102;
constexpr quint32 ValidFolderMask = 0x35DF0003;
constexpr quint32 IpmSubtreeEntryId = 0x35E00102;
constexpr quint32 IpmWastebasketEntryId = 0x35E30102;
constexpr quint32 FinderEntryId = 0x35E70102;
constexpr quint32 ContentCount = 0x36020003;
constexpr quint32 ContentUnreadCount = 0x36030003;
constexpr quint32 Subfolders = 0x360A000B;
constexpr quint32 ContainerClass = 0x3613001F;
// The two attachment data tags share their upper half and differ only in type: PtBinary here and
// PtObject in the next.
constexpr quint32 AttachDataBinary = 0x37010102;
constexpr quint32 AttachDataObject = 0x3701000D;
constexpr quint32 AttachExtension = 0x3703001F;
constexpr quint32 AttachFilename = 0x3704001F;
constexpr quint32 AttachMethod = 0x37050003;
constexpr quint32 AttachLongFilename = 0x3707001F;
constexpr quint32 RenderingPosition = 0x370B0003;
constexpr quint32 AttachMimeTag = 0x370E001F;
constexpr quint32 AttachContentId = 0x3712001F;
constexpr quint32 DisplayType = 0x39000003;
constexpr quint32 SmtpAddress = 0x39FE001F;
constexpr quint32 SendRichInfo = 0x3A40000B;
constexpr quint32 InternetCodepage = 0x3FDE0003;
constexpr quint32 MessageCodepage = 0x3FFD0003;
constexpr quint32 SenderSmtpAddress = 0x5D01001F;
constexpr quint32 SentRepresentingSmtpAddress = 0x5D02001F;
constexpr quint32 PstPassword = 0x67FF0003;
constexpr quint32 AttachmentHidden = 0x7FFE000B;

} // namespace PstTag
