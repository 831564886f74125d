#include "FuzzSeeds.h"

#include "FuzzBodies.h"
#include "OlmFixtureBuilder.h"

namespace {

// Small archives: the fuzzer mutates them faster, and every kind of entry is still there.
OlmFixtureOptions SmallOptions(OlmFixtureVariant variant, bool embeddedParts)
{
    OlmFixtureOptions options = OlmFixtureBuilder::OptionsFor(variant);
    options.messages = 4;
    options.attachments = 3;
    options.attachmentSize = 120;
    options.embeddedParts = embeddedParts;
    return options;
}

// Every item file of the archives in its own file, with the attachments of the mail; the mail
// refers to its attachments by the URLs the item-to-message target gives them.
struct ItemSeed
{
    QString name;
    int kind = 0;
    QByteArray xml;
    QList<QByteArray> attachments;
};

QList<ItemSeed> ItemSeeds()
{
    QList<ItemSeed> items;
    OlmFixtureBuilder builder(SmallOptions(OlmFixtureVariant::RealLayout, true));
    builder.Build();
    for (const OlmFixtureMail& written : builder.Mails()) {
        OlmItemXml::Mail mail = written.mail;
        for (qsizetype n = 0; n < mail.attachments.size() && n < kMaxFuzzAttachments; ++n)
            mail.attachments[n].url = FuzzAttachmentUrl(int(n));
        items.append({QStringLiteral("mail-%1").arg(items.size()), 0, OlmItemXml::MailXml(mail),
                      written.attachmentData.mid(0, kMaxFuzzAttachments)});
    }
    OlmItemXml::Mail sample = OlmItemXml::SampleMail();
    for (qsizetype n = 0; n < sample.attachments.size(); ++n)
        sample.attachments[n].url = FuzzAttachmentUrl(int(n));
    items.append({QStringLiteral("mail-sample"), 0, OlmItemXml::MailXml(sample), {QByteArray("attached bytes")}});
    OlmItemXml::Mail source = OlmFixtureBuilder::MailFor(1);
    source.source = QStringLiteral("Subject: raw\r\nFrom: a@example.com\r\n\r\nbody\r\n");
    source.sourceOnly = true;
    items.append({QStringLiteral("mail-source"), 0, OlmItemXml::MailXml(source), {}});
    items.append({QStringLiteral("contacts"), 1, OlmItemXml::ContactsXml(OlmFixtureBuilder::Contacts()), {}});
    items.append({QStringLiteral("contact-sample"), 1, OlmItemXml::ContactsXml({OlmItemXml::SampleContact()}), {}});
    items.append({QStringLiteral("calendar"), 2, OlmItemXml::CalendarXml(OlmFixtureBuilder::Events()), {}});
    items.append({QStringLiteral("event-sample"), 2, OlmItemXml::CalendarXml({OlmItemXml::SampleEvent()}), {}});
    items.append({QStringLiteral("tasks"), 3, OlmItemXml::TasksXml(OlmFixtureBuilder::Tasks()), {}});
    items.append({QStringLiteral("task-sample"), 3, OlmItemXml::TasksXml({OlmItemXml::SampleTask()}), {}});
    items.append({QStringLiteral("notes"), 4, OlmItemXml::NotesXml(OlmFixtureBuilder::Notes()), {}});
    items.append({QStringLiteral("note-sample"), 4, OlmItemXml::NotesXml({OlmItemXml::SampleNote()}), {}});
    items.append({QStringLiteral("categories"),
                  0,
                  OlmItemXml::CategoriesXml({QStringLiteral("Work"), QStringLiteral("Personal")}),
                  {}});
    return items;
}

} // namespace

QList<FuzzInput> OpenArchiveSeeds()
{
    QList<FuzzInput> seeds;
    for (OlmFixtureVariant variant : OlmFixtureBuilder::AllVariants()) {
        const QString name = OlmFixtureBuilder::VariantName(variant);
        seeds.append({name + QStringLiteral(".olm"), OlmFixtureBuilder(SmallOptions(variant, false)).Build()});
        seeds.append({name + QStringLiteral("-embedded.olm"), OlmFixtureBuilder(SmallOptions(variant, true)).Build()});
    }
    return seeds;
}

QList<FuzzInput> ItemReaderSeeds()
{
    QList<FuzzInput> seeds;
    for (const ItemSeed& item : ItemSeeds())
        seeds.append({item.name + QStringLiteral(".xml"), item.xml});
    return seeds;
}

QList<FuzzInput> ItemToMessageSeeds()
{
    QList<FuzzInput> seeds;
    for (const ItemSeed& item : ItemSeeds())
        seeds.append({item.name + QStringLiteral(".item"), JoinItemInput(item.kind, item.xml, item.attachments)});
    return seeds;
}

QList<FuzzInput> WriterFramesSeeds()
{
    QList<FuzzInput> seeds;
    const QList<QByteArray> streams = WriterFrameStreams();
    for (qsizetype n = 0; n < streams.size(); ++n) {
        for (const char piece : {'\x00', '\x06', '\xff'})
            seeds.append({QStringLiteral("stream-%1-%2.frames").arg(n).arg(int(quint8(piece))), piece + streams[n]});
    }
    return seeds;
}
