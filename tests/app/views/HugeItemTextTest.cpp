// A mail whose subject, recipient and attachment name run to megabytes: every widget holds a
// bounded text of it, while the outputs and the properties keep it whole.
#include "SaveRunFixture.h"

#include "CAdvancePropertyView.h"
#include "CAttachmentListCtrl.h"
#include "CFindMessageDlg.h"
#include "CFoundMessageWnd.h"
#include "CItemPropertiesWnd.h"
#include "CProcessingDlg.h"
#include "CQuensoMailPreviewView.h"
#include "CSaveChoices.h"
#include "CStaticText.h"
#include "ItemGridRow.h"
#include "OlmItemXml.h"
#include "ShownText.h"
#include "WindowMessages.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTreeWidget>

namespace {

// Folder prefix inside the archive. Both the attachment entry and the message XML are placed under
// it.
const QString kInbox = QStringLiteral("Local/com.microsoft.__Messages/Inbox/");
// AddressSanitizer's realloc copies on every growth, which makes the MIME parser's growing of a
// header quadratic: the sanitizer build tries a smaller text, still far beyond what is shown.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitized = true;
#elif defined(__has_feature)
constexpr bool kAddressSanitized = __has_feature(address_sanitizer);
#else
constexpr bool kAddressSanitized = false;
#endif
constexpr qsizetype kHugeChars = kAddressSanitized ? 256 * 1024 : 2 * 1024 * 1024;

// Starts from first and appends the phrase until size is reached, then truncates to exactly size.
// For example, Words(6, "Ann") gives "Ann lo". A first text longer than size is cut as well.
QString Words(qsizetype size, const QString& first)
{
    QString text = first;
    while (text.size() < size)
        text += QStringLiteral(" lorem ipsum dolor");
    text.truncate(size);
    return text;
}

class HugeItemTextTest : public SaveRunTest
{
protected:
    // The recipient is half the subject's length, and the attachment name is 100000 characters
    // plus ".txt". The archive holds the five-byte attachment entry and the message XML, and
    // opening it must yield exactly one engine.
    void SetUp() override
    {
        SaveRunTest::SetUp();
        m_subject = Words(kHugeChars, QStringLiteral("Huge"));
        m_recipient = Words(kHugeChars / 2, QStringLiteral("Ann"));
        m_attachment = Words(100 * 1000, QStringLiteral("Attached")) + QStringLiteral(".txt");
        OlmItemXml::Mail mail = OlmItemXml::SampleMail();
        mail.subject = m_subject;
        mail.to = {{m_recipient, QStringLiteral("ann@example.com")}};
        const QString entry = kInbox + QStringLiteral("com.microsoft.__Attachments/huge@example.com_0000");
        mail.attachments = {{m_attachment, QStringLiteral("text/plain"), QStringLiteral("txt"), entry, QString(), 5}};
        m_path = WriteArchive(
            QStringLiteral("a.olm"),
            {{entry, QByteArray("hello")}, {kInbox + QStringLiteral("message_00000.xml"), OlmItemXml::MailXml(mail)}});
        OpenOne(m_path);
        ASSERT_EQ(Ops().m_engines.size(), 1u);
    }

    // True when shown is a prefix of whole followed by an ellipsis (U+2026), at most
    // kMaxShownChars + 1 characters long. The extra character is the ellipsis. For example,
    // "Huge…" against "Huge lorem" passes, because "Huge" starts the whole text.
    static bool IsShownPartOf(const QString& shown, const QString& whole)
    {
        return shown.size() <= kMaxShownChars + 1 && shown.endsWith(QChar(0x2026)) &&
               whole.startsWith(shown.chopped(1));
    }

    QString m_subject;
    QString m_recipient;
    QString m_attachment;
    QString m_path;
};

} // namespace

// Listing the inbox selects and previews its first row. That row's cell keeps the whole subject,
// while both its display and tooltip roles are cut.
TEST_F(HugeItemTextTest, TheListAndThePreviewHoldABoundedTextAndTheOutputsTheWholeOne)
{
    SendWindowMessage(frame.get(), WM_LIST_FOLDER, Folder(RootOf(m_path), QStringLiteral("Local/Inbox")));
    CItemReportCtrl* grid = frame->ListView()->GridCtrl();
    ASSERT_EQ(grid->model()->rowCount(), 1);
    const CGridRow* row = grid->GetCurRow();
    ASSERT_NE(row, nullptr) << "the listing previews its first row";
    EXPECT_EQ(row->GetItem(kCellSubject)->Text(), m_subject);
    for (int role : {int(Qt::DisplayRole), int(Qt::ToolTipRole)})
        EXPECT_TRUE(IsShownPartOf(grid->model()->index(0, kCellSubject).data(role).toString(), m_subject)) << role;

    // The preview's header and attachment list.
    CQuensoMailPreviewView* preview = g_pPreviewView;
    EXPECT_TRUE(IsShownPartOf(preview->m_strSubject, m_subject));
    // The To text is checked only for its bound and its start, not for an ellipsis.
    EXPECT_TRUE(preview->m_strTo.size() <= kMaxShownChars + 1 && preview->m_strTo.startsWith(QStringLiteral("Ann")));
    for (const CQuensoMailPreviewView::HeaderText& text : preview->HeaderTexts())
        EXPECT_LE(text.Text.size(), kMaxShownChars + 1) << qPrintable(text.Text.left(40));
    ASSERT_EQ(preview->AttachmentList()->count(), 1);
    const QListWidgetItem* attachment = preview->AttachmentList()->item(0);
    EXPECT_TRUE(IsShownPartOf(attachment->text(), m_attachment));
    EXPECT_EQ(attachment->data(CAttachmentListCtrl::kShownNameRole).toString(), m_attachment);

    // The properties keep the whole subject; only the window's title is cut.
    frame->ListView()->PropertiesRequest (*row)();
    auto* properties = frame->findChild<CItemPropertiesWnd*>();
    ASSERT_NE(properties, nullptr);
    // The title's first kTitle.size() + 3 characters are skipped before the check, so only the
    // subject part must be the cut form.
    EXPECT_TRUE(IsShownPartOf(properties->windowTitle().mid(CItemPropertiesWnd::kTitle.size() + 3), m_subject));
    QTableWidget* fields = properties->View()->Grid();
    const QList<QTableWidgetItem*> found = fields->findItems(QStringLiteral("OPFMessageCopySubject"), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    // The path column names a file whose content must be the whole subject.
    QFile value(fields->item(found.first()->row(), CAdvancePropertyView::kPathColumn)->text());
    ASSERT_TRUE(value.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(value.readAll()), m_subject);
    properties->close();

    // An EML save writes the whole subject; its progress line shows a bounded one.
    qsizetype longestLine = 0;
    // Runs during the save. It records the longest second progress line seen, then pumps events
    // and returns whether to stop.
    Ops().m_engines.front()->Hooks().stop = [&] {
        longestLine = qMax(longestLine, frame->ProcessingDialog()->m_wndLine2->text().size());
        return Ops().PumpAndCheckStop();
    };
    AnswerWizard(CSaveChoices::kEml);
    ASSERT_TRUE(frame->OnCommand(CommandIds::kSave));
    EXPECT_GT(longestLine, 0);
    EXPECT_LE(longestLine, kMaxShownChars + 1);
    const QJsonArray saved = RunPython(kReadMessages, {m_out}).array();
    ASSERT_EQ(saved.size(), 1);
    // The header comes folded into lines; unfolding removes each line break before a blank.
    static const QRegularExpression fold(QStringLiteral("\\r?\\n(?=[ \\t])"));
    EXPECT_EQ(saved[0].toObject()[QStringLiteral("subject")].toString().remove(fold), m_subject);
}

// The lowercase search "huge" must find the one mail whose subject starts with "Huge". Its result
// cell, the opened window's title and that window's preview subject must each be the cut form.
TEST_F(HugeItemTextTest, AFoundMessageWindowHasABoundedTitle)
{
    CFindMessageDlg dialog(Ops());
    dialog.show();
    dialog.MirrorTree()->topLevelItem(0)->setCheckState(0, Qt::Checked);
    dialog.findChild<QLineEdit*>(QStringLiteral("m_subject"))->setText(QStringLiteral("huge"));
    dialog.OnFindNow();
    ASSERT_EQ(dialog.ResultGrid()->Model()->rowCount(), 1);
    EXPECT_TRUE(IsShownPartOf(dialog.ResultGrid()->model()->index(0, kCellSubject).data().toString(), m_subject));

    ASSERT_TRUE(dialog.ResultGrid()->SetCurSel(0));
    CFoundMessageWnd* window = dialog.OpenFoundMessage();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IsShownPartOf(window->windowTitle(), m_subject));
    EXPECT_TRUE(IsShownPartOf(window->View()->m_strSubject, m_subject));
    dialog.close();
}
