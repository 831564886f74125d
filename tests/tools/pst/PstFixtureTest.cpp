// A generated archive of every kind the engine turns into messages (mail, events, tasks, notes),
// each item opened as an export run opens it and stored by its tree folder and kind, then read back.
#include "CPstStore.h"
#include "ItemEmlTestSupport.h"
#include "OlmFolderClass.h"
#include "PstJudge.h"
#include "WriterLinkProtocol.h"

#include <QCryptographicHash>
#include <QFile>

namespace {

class PstFixtureTest : public ItemEmlTest
{
protected:
    // One saved item: its folder path in the store and its message class, used to tally what the
    // judges must find.
    struct Stored
    {
        QString folder;
        QString messageClass;
    };

    // Every row of every folder goes into the store; returns what was stored.
    QList<Stored> StoreEveryItem(CPstStore& store)
    {
        // Walks every archive folder and every row of its list, storing each row that opens as an
        // eml file.
        QList<Stored> stored;
        COlmEngine& engine = Engine();
        for (const QString& folder : engine.m_folderPaths) {
            const TreeItem item = engine.TreeItemOfFolderPath(folder);
            // The folder kind comes from the folder's container class and is passed to
            // SelectFolder for every item of that folder.
            const int kind = FolderKindFromClass(engine.ContainerClassForFolder(item));
            const CMemoryGrid& grid = List(folder);
            for (int row = 0; row < grid.RowCount(); ++row) {
                const QString eml = OpenRow(row);
                // A row that gives no eml path is skipped and is not counted in the result.
                if (eml.isEmpty())
                    continue;
                QFile file(eml);
                EXPECT_TRUE(file.open(QIODevice::ReadOnly));
                const QString pstFolder = PstFolderOf(folder);
                EXPECT_TRUE(store.SelectFolder(pstFolder, kind)) << folder.toStdString();
                // The record as the writer reads it back from the viewer's status file.
                const WriterLink::StatusReading status = WriterLink::DecodeStatusText(engine.m_status.Format());
                EXPECT_TRUE(status.read) << status.problem.toStdString();
                EXPECT_TRUE(store.SaveItem(file.readAll(), status.record)) << store.ErrorString().toStdString();
                const QString messageClass = engine.m_status.MessageClass;
                // An item with no message class is counted as IPM.Note.
                stored.append({pstFolder, messageClass.isEmpty() ? QStringLiteral("IPM.Note") : messageClass});
            }
        }
        return stored;
    }

    // The archive's folder path ("local\inbox\") as a store path below the top folder.
    static QString PstFolderOf(const QString& folderPath)
    {
        // For example, "local\inbox\" splits into local and inbox and joins back as "local\inbox";
        // empty parts drop leading and trailing separators.
        QStringList levels = folderPath.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
        return levels.join(QLatin1Char('\\'));
    }
};

TEST_F(PstFixtureTest, AnArchiveOfEveryKindIsReadBackCompletely)
{
    // 24 messages with 6 attachments plus embedded parts give the mail items whose attachments are
    // checked at the end.
    OlmFixtureOptions options;
    options.messages = 24;
    options.attachments = 6;
    options.embeddedParts = true;
    OlmFixtureBuilder builder(options);
    m_archive = OpenArchiveBytes(builder.Build());
    Engine().m_pListView = &m_view;
    Engine().Hooks().preview = &m_preview;

    const QString path = PathOf(QStringLiteral("FIXTURE.PST"));
    CPstStore store;
    ASSERT_TRUE(store.Create(path, QStringLiteral("fixture")));
    const QList<Stored> stored = StoreEveryItem(store);
    // The store is closed before any judge reads the file.
    ASSERT_TRUE(store.Close());

    std::map<QString, int> perFolder;
    std::map<QString, int> perClass;
    for (const Stored& s : stored) {
        ++perFolder[s.folder];
        ++perClass[s.messageClass];
    }
    // Every one of the four kinds must have been stored at least once.
    for (const char* kind : {"IPM.Note", "IPM.Appointment", "IPM.Task", "IPM.StickyNote"})
        EXPECT_GT(perClass[QLatin1String(kind)], 0) << kind;

    const QJsonObject check = PstJudge::Check(path);
    EXPECT_EQ(check[QStringLiteral("errors")].toArray(), QJsonArray());
    const QJsonObject pypff = PstJudge::Pypff(path);
    const QJsonObject readpst = PstJudge::Readpst(path, path + QStringLiteral(".out"));
    ASSERT_EQ(readpst[QStringLiteral("exit")].toInt(-1), 0);
    // pypff must find one subject for each stored item, whatever its kind.
    EXPECT_EQ(PstJudge::AllSubjects(pypff).size(), stored.size());
    // readpst writes mail as messages and the other kinds in their own formats.
    EXPECT_EQ(PstJudge::AllSubjects(readpst).size(), perClass[QStringLiteral("IPM.Note")]);
    // A stored path such as "local\inbox" is looked up as "/Top of Personal Folders/local/inbox";
    // both the listed messages and the folder's own count must match.
    for (const auto& [path, count] : perFolder) {
        const QString top =
            QStringLiteral("/Top of Personal Folders/") + QString(path).replace(QLatin1Char('\\'), QLatin1Char('/'));
        const QJsonObject folder = PstJudge::Folder(pypff, top);
        EXPECT_EQ(folder[QStringLiteral("messages")].toArray().size(), count) << top.toStdString();
        EXPECT_EQ(folder[QStringLiteral("count")].toInt(), count) << top.toStdString();
        for (const QJsonValue& m : folder[QStringLiteral("messages")].toArray())
            ++perClass[m[QStringLiteral("class")].toString() + QStringLiteral(" seen")];
    }
    // Each kind must be seen as often as it was stored.
    for (const char* kind : {"IPM.Note", "IPM.Appointment", "IPM.Task", "IPM.StickyNote"})
        EXPECT_EQ(perClass[QLatin1String(kind) + QStringLiteral(" seen")], perClass[QLatin1String(kind)]) << kind;

    // Mail attachments arrive byte for byte; attached messages arrive as messages.
    for (const OlmFixtureMail& mail : builder.Mails()) {
        SCOPED_TRACE(mail.mail.subject.toStdString());
        const QJsonObject seen = PstJudge::Message(pypff, mail.mail.subject);
        ASSERT_FALSE(seen.isEmpty());
        EXPECT_FALSE(PstJudge::Message(readpst, mail.mail.subject).isEmpty());
        QStringList hashes, messages;
        for (const QJsonValue& a : seen[QStringLiteral("attachments")].toArray()) {
            hashes << a[QStringLiteral("sha256")].toString();
            messages << a[QStringLiteral("message")].toString();
        }
        // Attachments named .eml are matched by name among attached messages; all others are
        // matched by the SHA-256 hex of their bytes.
        for (qsizetype i = 0; i < mail.attachmentData.size(); ++i) {
            const QString name = mail.mail.attachments[i].name;
            if (name.endsWith(QStringLiteral(".eml")))
                EXPECT_TRUE(messages.contains(name)) << name.toStdString();
            else
                EXPECT_TRUE(hashes.contains(QString::fromLatin1(
                    QCryptographicHash::hash(mail.attachmentData[i], QCryptographicHash::Sha256).toHex())))
                    << name.toStdString();
        }
    }
}

} // namespace
