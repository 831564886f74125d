// Every mail item of a generated archive, opened as the preview opens it, must come out as a
// message that an independent MIME parser reads with the item's sender, recipients, subject,
// date, body and every attachment byte for byte.
#include "CEmailMessage.h"
#include "EmlFileOperations.h"
#include "ItemEmlTestSupport.h"
#include "ItemGridRow.h"

#include <QDateTime>
#include <QRegularExpression>

namespace {

// Pairs one opened mail row with what it is checked against: the fixture mail it came from, the
// attachment names the preview was handed while that row was open, and a copy of the message file
// that outlives the next open.
struct ParsedMail
{
    // Points into the builder's mail list, so the builder must outlive every ParsedMail.
    const OlmFixtureMail* written = nullptr;
    // Attachment names in the order the preview received them, copied before the next row replaces
    // them.
    QStringList previewAttachments;
    // Named 1.eml, 2.eml and so on in opening order.
    QString copy;
};

QString AddressText(const OlmItemXml::Address& address)
{
    return address.name.isEmpty() ? address.address
                                  : address.name + QStringLiteral(" <") + address.address + QLatin1Char('>');
}

QStringList AddressTexts(const QList<OlmItemXml::Address>& addresses)
{
    QStringList texts;
    for (const OlmItemXml::Address& address : addresses)
        texts << AddressText(address);
    return texts;
}

double ReceivedEpoch(const OlmItemXml::Mail& mail)
{
    // The parser reports dates as seconds since the epoch in a JSON double, so the fixture's ISO
    // text is brought to UTC seconds and widened to double to compare equal.
    return double(QDateTime::fromString(mail.received, Qt::ISODate).toUTC().toSecsSinceEpoch());
}

// Runs each test once per zip layout of the generated archive; ItemEmlTest supplies the engine,
// the list grids, row opening and the parser.
class ItemEmlOutput : public ItemEmlTest, public ::testing::WithParamInterface<OlmZipStyle>
{
protected:
    // Opens every mail row of every folder, keeping a copy of each message (the next item
    // empties the work folder).
    QList<ParsedMail> OpenEveryMailRow(const OlmFixtureBuilder& builder)
    {
        QList<ParsedMail> opened;
        COlmEngine& engine = Engine();
        for (const QString& folder : engine.m_folderPaths) {
            const CMemoryGrid& grid = List(folder);
            for (int row = 0; row < grid.RowCount(); ++row) {
                if (grid.Text(row, kCellFolderName) != folder)
                    continue; // a calendar, task or note row
                const QString subject = grid.Text(row, kCellSubject);
                // Rows are matched to fixture mails by subject only, so the fixture's subjects
                // must be distinct; a miss fails the expectation but the loop goes on.
                const OlmFixtureMail* written = WrittenMail(builder, subject);
                EXPECT_TRUE(written) << subject.toStdString();
                const QString eml = OpenRow(row);
                EXPECT_FALSE(eml.isEmpty()) << subject.toStdString();
                // The index counts only rows already kept, so the copies are numbered without
                // gaps.
                const QString copy = PathOf(QStringLiteral("%1.eml").arg(opened.size() + 1));
                // A failed row is dropped rather than ending the test; the size check in the test
                // then reports the shortfall.
                if (!written || eml.isEmpty() || !QFile::copy(eml, copy))
                    continue;
                opened.append({written, m_preview.m_attachments, copy});
            }
        }
        return opened;
    }

    // Linear search for the first mail with this subject; the pointer stays valid only while the
    // builder's list is unchanged.
    static const OlmFixtureMail* WrittenMail(const OlmFixtureBuilder& builder, const QString& subject)
    {
        for (const OlmFixtureMail& mail : builder.Mails()) {
            if (mail.mail.subject == subject)
                return &mail;
        }
        return nullptr;
    }

    static void CheckAttachments(const QJsonObject& summary, const OlmFixtureMail& written)
    {
        const OlmItemXml::Mail& mail = written.mail;
        // attachmentData runs alongside mail.attachments, so position i in one holds the bytes of
        // attachment i in the other.
        for (qsizetype i = 0; i < mail.attachments.size(); ++i) {
            const OlmItemXml::Attachment& attachment = mail.attachments[i];
            SCOPED_TRACE(attachment.name.toStdString());
            const QJsonObject part = PythonMimeParser::PartNamed(summary, attachment.name);
            // An ASSERT here leaves only this helper, so the remaining mails are still checked.
            ASSERT_FALSE(part.isEmpty());
            EXPECT_EQ(part[QLatin1String("type")].toString(), attachment.contentType);
            // An attached message is re-encoded by the parser, so instead of bytes this checks
            // that the inner subject occurs in the raw attachment; the non-empty check keeps an
            // empty subject from passing trivially.
            if (attachment.contentType == QLatin1String("message/rfc822")) {
                const QJsonObject inner = part[QLatin1String("message")].toObject();
                EXPECT_TRUE(written.attachmentData[i].contains(inner[QLatin1String("subject")].toString().toUtf8()));
                EXPECT_FALSE(inner[QLatin1String("subject")].toString().isEmpty());
                continue;
            }
            // Every other part must decode to exactly the bytes the fixture stored.
            EXPECT_EQ(PythonMimeParser::PartData(part), written.attachmentData[i]);
            if (!attachment.contentId.isEmpty()) {
                // The header carries the ID inside angle brackets, e.g. "image001.png@x" becomes
                // "<image001.png@x>".
                EXPECT_EQ(part[QLatin1String("content_id")].toString(),
                          QString(QLatin1Char('<') + attachment.contentId + QLatin1Char('>')));
                EXPECT_TRUE(mail.htmlBody.contains(QStringLiteral("cid:") + attachment.contentId))
                    << "the HTML's reference resolves to the attached part";
            }
        }
    }
};

} // namespace

TEST_P(ItemEmlOutput, EveryMailItemBecomesACompleteStandardMessage)
{
    OlmFixtureOptions options;
    options.zip.style = GetParam();
    options.messages = 12;
    options.attachments = 4;
    options.zipAttachment = true;
    // The zip attachment and embedded parts are asked for so that inline images and attached
    // messages occur; the counts at the end confirm they did.
    options.embeddedParts = true;
    OlmFixtureBuilder builder(options);
    m_archive = OpenArchiveBytes(builder.Build());
    // The preview hook must be in place before any row is opened, so m_preview records each row's
    // attachment list.
    Engine().Hooks().preview = &m_preview;

    const QList<ParsedMail> opened = OpenEveryMailRow(builder);
    // Every written mail must turn up as an opened row; a failed or missing row makes the counts
    // differ.
    ASSERT_EQ(opened.size(), builder.Mails().size());
    QStringList copies;
    for (const ParsedMail& mail : opened)
        copies << mail.copy;
    // All copies go to the parser in one batch and the summaries come back in the same order, so
    // index i pairs with opened[i].
    const QList<QJsonObject> summaries = ParseMessageFiles(copies);
    ASSERT_EQ(summaries.size(), opened.size());

    int inlineImages = 0;
    int attachedMessages = 0;
    for (qsizetype i = 0; i < opened.size(); ++i) {
        const OlmItemXml::Mail& mail = opened[i].written->mail;
        SCOPED_TRACE(mail.subject.toStdString());
        const QJsonObject& summary = summaries[i];
        EXPECT_EQ(Addresses(summary, "from"), AddressTexts(mail.from));
        EXPECT_EQ(Addresses(summary, "to"), AddressTexts(mail.to));
        EXPECT_EQ(Addresses(summary, "cc"), AddressTexts(mail.cc));
        EXPECT_EQ(summary[QLatin1String("subject")].toString(), mail.subject);
        EXPECT_EQ(summary[QLatin1String("date")].toDouble(), ReceivedEpoch(mail));
        // The message must carry exactly one date field.
        EXPECT_EQ(summary[QLatin1String("date_fields")].toInt(), 1);
        EXPECT_EQ(MessageBodyText(summary, "html"), mail.htmlBody);

        QStringList names;
        for (const OlmItemXml::Attachment& attachment : mail.attachments) {
            names << attachment.name;
            // The tallies run across all mails; the checks after the loop make sure the branches
            // for content IDs and attached messages in CheckAttachments were reached at all.
            inlineImages += attachment.contentId.isEmpty() ? 0 : 1;
            attachedMessages += attachment.contentType == QLatin1String("message/rfc822") ? 1 : 0;
        }
        // The preview must be handed the attachment names in the fixture's order.
        EXPECT_EQ(opened[i].previewAttachments, names);
        CheckAttachments(summary, *opened[i].written);
    }
    EXPECT_GT(inlineImages, 0);
    EXPECT_GT(attachedMessages, 0);
}

// A message is built once, with its sender and recipients, straight into memory. It must have the
// bytes of the longer road it replaced: the base message built into a file, then loaded, given
// the item's subject, sender and recipients and saved again (MIME boundaries aside, which are
// random).
TEST_P(ItemEmlOutput, AMessageBuiltOnceHasTheBytesOfTheBuildAndReaddressRoad)
{
    OlmFixtureOptions options;
    options.zip.style = GetParam();
    options.messages = 8;
    options.attachments = 3;
    options.embeddedParts = true;
    OlmFixtureBuilder builder(options);
    m_archive = OpenArchiveBytes(builder.Build());
    COlmEngine& engine = Engine();
    // Boundaries are "=-" followed by 20 characters from the base64 alphabet; they are random per
    // build and must be masked before comparing.
    const QRegularExpression boundary(QStringLiteral("=-[A-Za-z0-9+/]{20}"));
    // Replaces each distinct boundary with its rank of first appearance, e.g. boundaries B, A, B
    // become <boundary 0>, <boundary 1>, <boundary 0>, so the nesting still has to match while the
    // random text does not.
    const auto numbered = [&](const QByteArray& bytes) {
        // Latin-1 maps each byte to one character, so binary attachment bytes survive and compare
        // exactly.
        QString text = QString::fromLatin1(bytes);
        QStringList seen;
        for (const QRegularExpressionMatch& match : boundary.globalMatch(text)) {
            if (!seen.contains(match.captured()))
                seen << match.captured();
        }
        for (qsizetype i = 0; i < seen.size(); ++i)
            text.replace(seen[i], QStringLiteral("<boundary %1>").arg(i));
        return text;
    };
    int compared = 0;
    for (const QString& folder : engine.m_folderPaths) {
        const CMemoryGrid& grid = List(folder);
        for (int row = 0; row < grid.RowCount(); ++row) {
            if (grid.Text(row, kCellFolderName) != folder)
                continue;
            SCOPED_TRACE(grid.Text(row, kCellSubject).toStdString());
            const QString once = OpenRow(row);
            ASSERT_FALSE(once.isEmpty());
            QFile file(once);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray built = file.readAll();

            // The longer road starts from the item's folder entry; without one there is no base
            // message to build.
            const std::optional<COlmItemLocation> location = engine.ItemLocationOfRow(grid.Row(row));
            ASSERT_TRUE(location && location->m_pFolderEntry);
            // Relies on the reader still holding the item read by OpenRow, so this must run before
            // another row is opened.
            const QString base = engine.BuildItemEml(engine.m_reader, *location->m_pFolderEntry);
            CEmailMessage email;
            ASSERT_TRUE(email.LoadEml(base));
            // Subject, sender and the recipients left by OpenRow are applied after loading, in the
            // order of the longer road.
            email.SetSubject(engine.m_reader.m_strSubject);
            email.SetFrom(engine.m_reader.m_strFrom);
            ReaddressEml(email, engine.m_strCurTo, engine.m_strCurCc, engine.m_strCurBcc);
            EXPECT_EQ(numbered(built), numbered(email.ToBytes()));
            ++compared;
        }
    }
    // Each fixture mail must have been compared once.
    EXPECT_EQ(compared, builder.Mails().size());
}

// Names each instance after its zip style, so a failure shows which layout broke.
INSTANTIATE_TEST_SUITE_P(ZipStyles, ItemEmlOutput,
                         ::testing::Values(OlmZipStyle::RealLayout, OlmZipStyle::DeflatedWithDescriptors),
                         [](const ::testing::TestParamInfo<OlmZipStyle>& info) {
                             return info.param == OlmZipStyle::RealLayout ? "RealLayout" : "DeflatedWithDescriptors";
                         });
