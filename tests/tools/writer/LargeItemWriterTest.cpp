// Large items in the writer program: above the threshold (set small through the test hook) the
// conversion file is read from disk and large parts go through temporary files, with the same
// output as in memory; above the cap an item is refused with its size and the cap, without being
// read.
#include "BoundaryNames.h"
#include "CPstStore.h"
#include "CWriterConversion.h"
#include "CWriterDispatcher.h"
#include "CWriterStore.h"
#include "FilesBelow.h"
#include "LargeDataThresholdScope.h"
#include "PstJudge.h"
#include "TempFolder.h"
#include "WriterLinkProtocol.h"
#include "WriterTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

namespace {

// Below the rich message's binary attachment and its bodies, above its small parts.
constexpr qint64 kThreshold = 1024;

class LargeItemWriterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        Write(QStringLiteral("EmlFile.Eml"), RichMessage::Bytes());
        Write(QStringLiteral("status.t"), WriterLink::EncodeStatus(MailStatus()));
    }

    QString PathOf(const QString& name) const { return m_folder.filePath(name); }

    void Write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(PathOf(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size());
    }

    // The converted file's bytes; empty with a failure when the conversion fails.
    QByteArray Convert(int format, const QString& target)
    {
        QString reason;
        const bool converted = CWriterConversion::Convert(m_folder.path(), PathOf(QStringLiteral("status.t")),
                                                          PathOf(target), format, &reason);
        EXPECT_TRUE(converted) << qPrintable(reason);
        QFile file(PathOf(target));
        return converted && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_folder;
};

} // namespace

TEST_F(LargeItemWriterTest, EveryFormatGivesTheSameFileOnBothRoadsAndLeavesNoTemporaryFile)
{
    const QStringList before = FilesBelow(GetTempFolderPath());
    const struct
    {
        const char* name;
        int format;
    } formats[] = {
        {"msg", WriterLink::Format::kMsg}, {"txt", WriterLink::Format::kTxt},   {"rtf", WriterLink::Format::kRtf},
        {"doc", WriterLink::Format::kDoc}, {"html", WriterLink::Format::kHtml}, {"mhtml", WriterLink::Format::kMhtml},
        {"eml", WriterLink::Format::kEml},
    };
    for (const auto& f : formats) {
        SCOPED_TRACE(f.name);
        const QByteArray inMemory = Convert(f.format, QStringLiteral("memory.") + QLatin1String(f.name));
        QByteArray streamed;
        {
            const LargeDataThresholdScope scope(kThreshold);
            streamed = Convert(f.format, QStringLiteral("streamed.") + QLatin1String(f.name));
        }
        ASSERT_FALSE(inMemory.isEmpty());
        EXPECT_TRUE(WithBoundariesNamed(streamed) == WithBoundariesNamed(inMemory));
    }
    EXPECT_EQ(FilesBelow(GetTempFolderPath()), before);
}

// The store takes a large message from its file and its large attachment from a temporary file:
// a reader finds the same messages, attachment bytes included.
TEST_F(LargeItemWriterTest, TheStoreKeepsTheSameMessageOnBothRoads)
{
    QJsonObject dumps[2];
    for (int road = 0; road < 2; ++road) {
        const LargeDataThresholdScope scope(road == 0 ? 0 : kThreshold);
        const QString path = PathOf(QStringLiteral("road%1.pst").arg(road));
        CPstStore store;
        ASSERT_TRUE(store.Create(path, QStringLiteral("road")));
        ASSERT_TRUE(store.SelectFolder(QStringLiteral("Inbox"), CPstStore::KindMail));
        ASSERT_TRUE(store.SaveItemFile(PathOf(QStringLiteral("EmlFile.Eml")), MailStatus()))
            << qPrintable(store.ErrorString());
        ASSERT_TRUE(store.Close());
        const QJsonArray messages =
            PstJudge::Folder(PstJudge::Pypff(path),
                             QStringLiteral("/Top of Personal Folders/Inbox"))[QLatin1String("messages")]
                .toArray();
        ASSERT_EQ(messages.size(), 1);
        dumps[road] = messages[0].toObject();
    }
    EXPECT_EQ(dumps[1], dumps[0]);
    EXPECT_FALSE(dumps[0][QLatin1String("attachments")].toArray().isEmpty());
}

// The cap is checked by the file's size: a conversion file above it (sparse, it takes no room) is
// refused at once, in every format and for the store, with its size and the cap.
TEST_F(LargeItemWriterTest, AnItemAboveTheCapIsRefusedWithItsSizeAndTheCap)
{
    QFile conversion(PathOf(QStringLiteral("EmlFile.Eml")));
    ASSERT_TRUE(conversion.open(QIODevice::ReadWrite));
    ASSERT_TRUE(conversion.resize(CWriterConversion::kMaxMessageFileSize + 100 * 1024 * 1024));
    conversion.close();
    const QString expected = QStringLiteral(
        "The item's message is 612.0 MiB, more than the 512.0 MiB the writer program takes for one item");
    for (const int format :
         {WriterLink::Format::kMsg, WriterLink::Format::kTxt, WriterLink::Format::kMhtml, WriterLink::Format::kEml}) {
        QString reason;
        EXPECT_FALSE(CWriterConversion::Convert(m_folder.path(), PathOf(QStringLiteral("status.t")),
                                                PathOf(QStringLiteral("out")), format, &reason));
        EXPECT_EQ(reason, expected);
        EXPECT_FALSE(QFile::exists(PathOf(QStringLiteral("out"))));
    }

    // Stored into the open store: the answer carries the reason to the viewer.
    CWriterDispatcher dispatcher(MakeWriterStore(), m_folder.path());
    QByteArray open(WriterLink::kOpenStoreSize, '\0');
    WriterLink::PutText(open, WriterLink::OpenStore::kFolderOffset, WriterLink::OpenStore::kFolderUnits,
                        m_folder.path());
    WriterLink::PutText(open, WriterLink::OpenStore::kFileNameOffset, WriterLink::OpenStore::kFileNameUnits,
                        QStringLiteral("capped.pst"));
    dispatcher.Handle(WriterLink::kOpenStore, open);
    QByteArray select(WriterLink::kSelectFolderSize, '\0');
    WriterLink::PutText(select, WriterLink::SelectFolder::kPathOffset, WriterLink::SelectFolder::kPathUnits,
                        QStringLiteral("Inbox"));
    WriterLink::PutUInt32(select, WriterLink::SelectFolder::kKindOffset, 1);
    dispatcher.Handle(WriterLink::kSelectFolder, select);
    QByteArray save(WriterLink::kSaveItemSize, '\0');
    WriterLink::PutText(save, WriterLink::SaveItem::kFolderOffset, WriterLink::SaveItem::kFolderUnits, m_folder.path());
    WriterLink::PutUInt32(save, WriterLink::SaveItem::kFormatOffset, WriterLink::Format::kPstStore);
    QByteArray frames;
    for (const QByteArray& frame : dispatcher.Handle(WriterLink::kSaveItem, save))
        frames += frame;
    quint32 number = 0;
    QByteArray payload;
    bool done = true;
    QString reason;
    ASSERT_EQ(WriterLink::TakeFrame(frames, number, payload), 1);
    ASSERT_TRUE(WriterLink::ReadAnswer(payload, done, reason));
    EXPECT_FALSE(done);
    EXPECT_EQ(reason, expected);
}
