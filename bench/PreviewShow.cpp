// olm-preview-show: opens one item of a small generated archive in the preview, the way a click
// on its row does, and leaves the window open, so the preview can be looked at (and screenshot):
//   olm-preview-show mail|signed|calendar|task|contact|note
#include "CMemoryFolderTree.h"
#include "CMemoryGrid.h"
#include "CMemoryListView.h"
#include "CMemoryProgress.h"
#include "COlmEngine.h"
#include "CQuensoMailPreviewView.h"
#include "ItemGridRow.h"
#include "OlmFixtureBuilder.h"
#include "OlmItemXml.h"
#include "OlmZipWriter.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

// Mail entries sit under this inbox prefix, and attachment entries sit in a subfolder of it.
const QString kInbox = QStringLiteral("Local/com.microsoft.__Messages/Inbox/");
const QString kAttachments = kInbox + QStringLiteral("com.microsoft.__Attachments/");

// Draws the text in white, bold and 28 pixels high, centred on a 240x120 image filled with the
// colour, and returns the image as PNG bytes, so the two inline pictures carry real image data.
QByteArray Picture(const QColor& colour, const QString& text)
{
    QImage image(240, 120, QImage::Format_RGB32);
    image.fill(colour);
    QPainter painter(&image);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(28);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(image.rect(), Qt::AlignCenter, text);
    painter.end();
    // The QBuffer writes the PNG into the byte array in memory, and no file is created.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Gives the archive four attachment entries and an HTML mail that uses them, a signed mail, and
// one file each for the calendar, tasks, notes and contacts.
QList<OlmZipItem> Items()
{
    QList<OlmZipItem> items;
    OlmItemXml::Mail mail;
    mail.subject = QStringLiteral("Photos from the site visit – Übersicht");
    mail.from = {{QStringLiteral("Ann Lee"), QStringLiteral("ann@example.com")}};
    mail.to = {{QStringLiteral("Jürgen Müller"), QStringLiteral("juergen@example.de")},
               {QStringLiteral("Bob Stone"), QStringLiteral("bob@example.com")}};
    mail.cc = {{QStringLiteral("Carl Clark"), QStringLiteral("carl@example.org")}};
    mail.received = QStringLiteral("2011-06-21T23:48:10");
    mail.hasHtml = true;
    // The HTML uses the two pictures through cid: references, and it also holds an outside link
    // and a 1x1 remote image, so the preview shows how it handles each kind.
    mail.htmlBody = QStringLiteral(
        "<html><body style=\"font-family:sans-serif\"><p>Hello Jürgen,</p><p>here are the two pictures from "
        "Tuesday:</p><p><img src=\"cid:north@01CC3A1B\"> <img src=\"cid:south@01CC3A1B\"></p>"
        "<p>The full report is attached. See also <a href=\"https://example.com/site\">the site page</a>."
        "</p><p>Ann</p><img src=\"https://tracker.example.com/pixel.gif\" width=1 height=1></body></html>");
    mail.body = mail.htmlBody;
    // parts, ids and types are parallel lists indexed by n. Only the two pictures have content
    // ids, and those ids match the cid: references in the HTML.
    const QList<QPair<QString, QByteArray>> parts{
        {QStringLiteral("north.png"), Picture(QColor(40, 110, 190), QStringLiteral("North"))},
        {QStringLiteral("south.png"), Picture(QColor(200, 90, 40), QStringLiteral("South"))},
        {QStringLiteral("Site report.pdf"), QByteArray("%PDF-1.4\n%report\n")},
        {QStringLiteral("Budget.xlsx"), QByteArray("PK")}};
    const QStringList ids{QStringLiteral("north@01CC3A1B"), QStringLiteral("south@01CC3A1B"), QString(), QString()};
    const QStringList types{QStringLiteral("image/png"), QStringLiteral("image/png"), QStringLiteral("application/pdf"),
                            QStringLiteral("application/vnd.ms-excel")};
    for (qsizetype n = 0; n < parts.size(); ++n) {
        const QString entry = kAttachments + QStringLiteral("site@example.com_%1").arg(n, 4, 10, QLatin1Char('0'));
        // The mail's attachment record and the archive entry appended after it use the same entry
        // name, and the record stores the size of the bytes written there.
        mail.attachments.append({parts[n].first, types[n], QString(), entry, ids[n], parts[n].second.size()});
        items.append({entry, parts[n].second});
    }
    items.append({kInbox + QStringLiteral("message_00000.xml"), OlmItemXml::MailXml(mail)});
    OlmItemXml::Mail signedMail;
    signedMail.source = QString::fromUtf8(OlmFixtureBuilder::SignedSourceMessage());
    // The signed mail is given only as its raw source message.
    signedMail.sourceOnly = true;
    items.append({kInbox + QStringLiteral("message_00001.xml"), OlmItemXml::MailXml(signedMail)});

    OlmItemXml::Event event = OlmItemXml::SampleEvent();
    event.uuid.clear(); // the frame hands the preview no second key
    items.append({QStringLiteral("Local/Calendar/Calendar.xml"), OlmItemXml::CalendarXml({event})});
    items.append({QStringLiteral("Local/Tasks/Tasks.xml"), OlmItemXml::TasksXml({OlmItemXml::SampleTask()})});
    items.append({QStringLiteral("Local/Notes/Notes.xml"), OlmItemXml::NotesXml(OlmFixtureBuilder::Notes())});
    items.append(
        {QStringLiteral("Local/Address Book/Contacts.xml"), OlmItemXml::ContactsXml({OlmItemXml::SampleContact()})});
    return items;
}

// Describes one command-line choice: its name, the text looked for in the scanned folder paths,
// the item type passed to the preview and to OpenItem, and the grid row to open.
struct Shape
{
    const char* name;
    const char* folder; // a part of the folder path
    int itemType;
    int row;
};

constexpr Shape kShapes[] = {
    {"mail", "inbox", 5, 0}, {"signed", "inbox", 1, 1}, {"calendar", "calendar", 10, 0},
    {"task", "tasks", 9, 0}, {"note", "notes", 12, 0},  {"contact", "address book", 11, -1},
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // With no argument the mail is shown, and an unknown name prints the usage line and exits with
    // 2.
    const QString kind = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("mail");
    const Shape* shape = nullptr;
    for (const Shape& each : kShapes) {
        if (kind == QLatin1String(each.name))
            shape = &each;
    }
    if (!shape) {
        std::fprintf(stderr, "usage: olm-preview-show mail|signed|calendar|task|note|contact\n");
        return 2;
    }

    // QTemporaryDir removes the folder, the archive and the engine's work folder when main
    // returns, and that includes after app.exec().
    QTemporaryDir folder;
    const QString archive = folder.filePath(QStringLiteral("show.olm"));
    OlmZipLayout layout;
    // Build creates the whole zip in memory and fills layout with each entry's local header
    // offset, which the contact branch below needs.
    const QByteArray bytes = OlmZipWriter::Build(OlmZipOptions{}, Items(), &layout);
    QFile file(archive);
    // If the file cannot be opened or the write is short, the program exits with 1.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return 1;
    file.close();

    CMemoryFolderTree tree;
    CMemoryProgress progress;
    CMemoryListView cards;
    auto engine = std::make_unique<COlmEngine>(folder.filePath(QStringLiteral("work/")));
    engine->m_hRootItem = tree.InsertItem(archive, 0, 9);
    engine->Hooks().progress = &progress;
    engine->m_pListView = &cards;
    // The folder paths and keys searched next exist only after both the open and the scan have
    // succeeded.
    if (!engine->OpenArchive(archive) || !engine->ScanArchive(&tree, false))
        return 1;
    // folderKey stays 0 if no path contains the shape's folder text, and if several paths do, the
    // last one wins.
    TreeItem folderKey = 0;
    for (qsizetype i = 0; i < engine->m_folderPaths.size(); ++i) {
        if (engine->m_folderPaths[i].contains(QLatin1String(shape->folder)))
            folderKey = engine->m_folderKeys[i];
    }
    CMemoryGrid grid(12);
    engine->ListFolderItems(folderKey, &grid, false, nullptr);

    CQuensoMailPreviewView view;
    view.setWindowTitle(QStringLiteral("Preview: ") + kind);
    view.resize(1100, 720);
    view.show();
    // As the frame leaves the preview when it lists a folder.
    view.SetRecipients(QString(), QString(), QString());
    view.SetDate(QString());
    view.SetHeader(QString(), QString(), -1, QString());
    // The hooks and the grid are set before OpenItem, so the item opens into this view through the
    // listed grid.
    engine->Hooks().preview = &view;
    engine->m_pListGrid = &grid;
    std::optional<COlmItemLocation> location;
    // Any row outside the grid goes to the contact branch: -1 for contacts, and also row 1 if the
    // inbox listed only one row.
    if (shape->row >= 0 && shape->row < grid.RowCount()) {
        const int row = shape->row;
        // The header and date come from the row's From, Subject and date cells, as a click on the
        // row would show them.
        view.SetHeader(grid.Text(row, kCellFrom), grid.Text(row, kCellSubject), shape->itemType, QString());
        view.SetDate(grid.Text(row, kCellDateTime));
        location = engine->ItemLocationOfRow(grid.Row(row));
    } else {
        // Contacts list as cards; their preview is asked for by the contact's keys.
        const OlmItemXml::Contact contact = OlmItemXml::SampleContact();
        view.SetHeader(QString(), contact.displayName, shape->itemType, QString());
        // The date is the ModDate of the first contact the engine parsed, or empty if it parsed
        // none.
        view.SetDate(engine->m_contacts.isEmpty() ? QString() : engine->m_contacts.first().ModDate);
        // The contact's location is built from the local header offset of the Contacts.xml entry
        // and the folder key, and the last matching entry wins.
        for (const OlmFixtureEntry& entry : layout.entries) {
            if (entry.name.endsWith(QLatin1String("Contacts.xml")))
                location = engine->ItemLocationOfValues(quint64(entry.localHeaderOffset), quint64(folderKey));
        }
    }
    // With no location, or if OpenItem returns an empty string, the program exits with 1, and
    // otherwise the window stays open until the user quits.
    if (!location || engine->OpenItem(shape->itemType, *location).isEmpty()) {
        std::fprintf(stderr, "olm-preview-show: the item did not open\n");
        return 1;
    }
    return app.exec();
}
