// The real chain: the queue installed in our spooler, the HTML printer rendering a web archive
// of a message in the browser engine, the converter and the real Ghostscript; pdftotext reads
// the result back.
#include "CPdfOutput.h"
#include "PdfPaths.h"
#include "PdfTestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>

#ifdef OLM_WITH_WRITER
#include "CWriterMessage.h"
#include "MhtmlDocument.h"
#include "TestWait.h"
#include "WriterLinkProtocol.h"
#endif

namespace {

// Latin letters with diacritics and Chinese, which pdftotext finds again only if the PDF keeps
// them as text.
const QString kSubject = QStringLiteral("Quarterly report Ünïcode");
const QString kBody = QStringLiteral("Hello from the archive");
const QString kChinese = QStringLiteral("世界你好");

// A 40 by 20 red PNG made in memory, the one image the page draws.
QByteArray PngImage()
{
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A web archive as the writer program makes it: the page first, then its inline image found by
// its Content-Location.
QByteArray MessageArchive()
{
    // The img's cid:image1@archive matches the image part's Content-ID and Content-Location, so
    // the renderer can resolve it from the archive's own parts.
    const QByteArray page = QStringLiteral("<html><head><meta charset=\"utf-8\"><title>%1</title></head><body>"
                                           "<p><b>Subject:</b> %1</p><p>%2</p><p>%3</p>"
                                           "<img src=\"cid:image1@archive\" alt=\"inline\"></body></html>")
                                .arg(kSubject, kBody, kChinese)
                                .toUtf8();
    // Headers must be ASCII, so the subject goes in an RFC 2047 encoded-word of base64 UTF-8; both
    // parts are base64 too, separated by the b1 boundary and closed by --b1--.
    QByteArray mhtml = "MIME-Version: 1.0\r\n"
                       "Subject: =?utf-8?B?" +
                       kSubject.toUtf8().toBase64() +
                       "?=\r\n"
                       "Content-Type: multipart/related; boundary=\"b1\"; type=\"text/html\"\r\n\r\n"
                       "--b1\r\nContent-Type: text/html; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
                       page.toBase64() +
                       "\r\n--b1\r\nContent-Type: image/png\r\nContent-Transfer-Encoding: base64\r\n"
                       "Content-ID: <image1@archive>\r\nContent-Location: cid:image1@archive\r\n\r\n" +
                       PngImage().toBase64() + "\r\n--b1--\r\n";
    return mhtml;
}

// The images the PDF draws, as pdfimages lists them (two header lines, then one per image).
int PdfImageCount(const QString& pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    // -1 when pdfimages fails or hangs.
    if (!process.waitForFinished(TestWait::kHangMs) || process.exitCode() != 0)
        return -1;
    // Empty lines are skipped so the trailing newline counts for nothing: one image gives three
    // lines, 3 - 2 = 1.
    return int(QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts).size()) -
           2;
}

class PdfChainTest : public PdfTest
{
protected:
    // EXPECT rather than ASSERT, since ASSERT needs a void function; the page is written as
    // out/<name> under Base().
    QString WritePage(const QString& name)
    {
        const QString path = Base() + QLatin1String("/out/") + name;
        QDir().mkpath(GetPathFolder(path));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(MessageArchive());
        return path;
    }
};

} // namespace

// Walks the calls of one run in their order: begin the run, begin the output file, prepare
// printing, print the page, finish the pages, then take the printed and failed lists.
TEST_F(PdfChainTest, AMessagePageBecomesAPdfThatHoldsItsText)
{
    CPdfOutput output(nullptr, QStringLiteral(OLM_PROGRAM_DIR));
    ASSERT_TRUE(output.BeginPdfRun()) << output.LastError().toStdString();
    const QString pdf = Base() + QLatin1String("/out/1.pdf");
    const QString page = WritePage(QStringLiteral("1.MHT"));
    ASSERT_TRUE(output.BeginPdfOutput(pdf));
    ASSERT_TRUE(output.PreparePdfPrint());
    ASSERT_TRUE(output.HtmlToPdf(page, pdf)) << output.LastError().toStdString();
    output.FinishPdfPages();
    EXPECT_TRUE(output.TakeFailedPages().isEmpty());
    EXPECT_EQ(output.TakePrintedPages(), QStringList{pdf});
    // Messages holds what the code would show the user, through the handler PdfTest installs; a
    // clean run shows nothing.
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join(QLatin1Char('\n')).toStdString();

    const QByteArray bytes = ReadAll(pdf);
    // A complete PDF starts with its header and ends with %%EOF once trailing whitespace is
    // trimmed.
    EXPECT_TRUE(bytes.startsWith("%PDF-"));
    EXPECT_TRUE(bytes.trimmed().endsWith("%%EOF"));
    const QString text = PdfText(pdf);
    EXPECT_TRUE(text.contains(kSubject)) << text.toStdString();
    EXPECT_TRUE(text.contains(kBody)) << text.toStdString();
    EXPECT_TRUE(text.contains(kChinese)) << text.toStdString();
    EXPECT_EQ(PdfImageCount(pdf), 1) << "the inline image is drawn";
    // The job's files and the page are gone; only the PDF stays.
    EXPECT_FALSE(QFileInfo::exists(page));
    // The job's argument and output files, and an unfinished .part output, are checked both where
    // an empty folder points and in job 1's folder.
    for (const QString& folder : {QString(), PdfJobFolder(1)}) {
        EXPECT_FALSE(QFileInfo::exists(PdfArgsPath(folder)));
        EXPECT_FALSE(QFileInfo::exists(PdfOutputPath(folder)));
        EXPECT_FALSE(QFileInfo::exists(PdfOutputPath(folder) + QLatin1String(".part")));
    }
    // Both stages report time spent, so neither was skipped.
    EXPECT_GT(output.RenderMs(), 0);
    EXPECT_GT(output.GhostscriptMs(), 0);
}

TEST_F(PdfChainTest, APageThatCannotBePrintedGivesNoPdfEvenWithAStaleOutput)
{
    CPdfOutput output(nullptr, QStringLiteral(OLM_PROGRAM_DIR));
    ASSERT_TRUE(output.BeginPdfRun()) << output.LastError().toStdString();
    const QString pdf = Base() + QLatin1String("/out/2.pdf");
    QDir().mkpath(GetPathFolder(pdf));
    // A stale PDF in job 1's output place must not be taken for the result of a page that fails.
    QFile stale(PdfOutputPath(PdfJobFolder(1)));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("%PDF-1.4 stale\n%%EOF\n");
    stale.close();
    ASSERT_TRUE(output.BeginPdfOutput(pdf));
    ASSERT_TRUE(output.PreparePdfPrint());
    // With one page at a time (a machine of one core) the failure comes back at once; with
    // more, it comes with the pages that are still out.
    const bool printed = output.HtmlToPdf(Base() + QLatin1String("/out/missing.MHT"), pdf);
    output.FinishPdfPages();
    QList<CPdfOutputTarget::FailedPage> failed = output.TakeFailedPages();
    // The failure is counted once however it arrived: at once through HtmlToPdf's result and
    // LastError, or later among the failed pages.
    if (!printed)
        failed.append({pdf, output.LastError()});
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed[0].pdfPath, pdf);
    EXPECT_FALSE(failed[0].reason.isEmpty());
    // No PDF is written for the failed page.
    EXPECT_FALSE(QFileInfo::exists(pdf));
}

TEST_F(PdfChainTest, ARunWithoutGhostscriptStopsBeforeItsFirstItem)
{
    const QString empty = Base() + QLatin1String("/empty");
    QDir().mkpath(empty);
    // Given an empty folder as the third argument, the run finds no Ghostscript and refuses to
    // start, with this exact message.
    CPdfOutput output(nullptr, QStringLiteral(OLM_PROGRAM_DIR), empty);
    EXPECT_FALSE(output.BeginPdfRun());
    EXPECT_EQ(output.LastError(), QStringLiteral("Ghostscript is not installed"));
}

#ifdef OLM_WITH_WRITER
namespace {

// Newsletters whose own style sheet hides table cells and lays a box over the top of the page.
const char kNewsletter[] = "From: Ann Lee <ann@example.com>\r\n"
                           "To: Bob Baker <bob@example.com>\r\n"
                           "Subject: Spring newsletter\r\n"
                           "Date: Tue, 21 Jun 2011 23:48:10 +0000\r\n"
                           "MIME-Version: 1.0\r\n"
                           "Content-Type: text/html; charset=utf-8\r\n\r\n"
                           "<!DOCTYPE html><html><head><style>\r\n"
                           "body { margin: 0; padding: 0; font-size: 0; color: #fff; }\r\n"
                           "table, th, td { display: none; }\r\n"
                           ".banner { position: absolute; top: 0; left: 0; width: 100%; height: 400px;\r\n"
                           "          background: #c00; font-size: 20px; }\r\n"
                           "</style></head>\r\n"
                           "<!--[if mso]><body class=\"outlook\"><![endif]-->\r\n"
                           "<body><div class=\"banner\">Spring deals inside</div></body></html>\r\n";

// Share of dark pixels (text) in the top band of the first page, as pdftoppm draws it.
double DarkShareAtTop(const QString& pdf, const QString& folder)
{
    const QString prefix = folder + QLatin1String("/page");
    QProcess render;
    // -singlefile writes prefix.png without a page number; -r 50 renders at 50 dpi and -f 1 -l 1
    // takes only the first page.
    render.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("50"),
                                              QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                              QStringLiteral("1"), QStringLiteral("-singlefile"), pdf, prefix});
    if (!render.waitForFinished(TestWait::kHangMs) || render.exitCode() != 0)
        return -1;
    const QImage page(prefix + QLatin1String(".png"));
    if (page.isNull())
        return -1;
    int dark = 0;
    // The band is the top eighth of the page's rows, by integer division: a 585-row page gives 73.
    const int band = page.height() / 8;
    for (int y = 0; y < band; ++y) {
        for (int x = 0; x < page.width(); ++x)
            dark += qGray(page.pixel(x, y)) < 80 ? 1 : 0;
    }
    // A share between 0 and 1; -1 above means the page could not be drawn.
    return double(dark) / (band * page.width());
}

} // namespace

TEST_F(PdfChainTest, TheHeaderBlockStaysVisibleAboveAMailWhoseStyleWouldHideOrCoverIt)
{
    QString reason;
    // The page is built as the writer program builds it, from the parsed message through
    // MakeMhtmlDocument, so its header block meets the mail's own style sheet.
    const std::unique_ptr<CWriterMessage> message = CWriterMessage::Parse(QByteArray(kNewsletter), &reason);
    ASSERT_TRUE(message) << reason.toStdString();
    const QString page = Base() + QLatin1String("/out/1.MHT");
    QDir().mkpath(GetPathFolder(page));
    QFile file(page);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(MakeMhtmlDocument(*message, WriterLink::StatusRecord()));
    file.close();

    CPdfOutput output(nullptr, QStringLiteral(OLM_PROGRAM_DIR));
    ASSERT_TRUE(output.BeginPdfRun()) << output.LastError().toStdString();
    const QString pdf = Base() + QLatin1String("/out/1.pdf");
    ASSERT_TRUE(output.BeginPdfOutput(pdf) && output.PreparePdfPrint());
    ASSERT_TRUE(output.HtmlToPdf(page, pdf)) << output.LastError().toStdString();
    output.FinishPdfPages();
    ASSERT_TRUE(output.TakeFailedPages().isEmpty());

    // The banner lies over the header's lines, so their words may interleave.
    const QString text = PdfText(pdf).simplified();
    for (const char* shown : {"From:", "Ann Lee", "Subject:", "Spring newsletter", "Spring deals inside"})
        EXPECT_TRUE(text.contains(QLatin1String(shown))) << shown << " in:\n" << text.toStdString();
    // The header is drawn on top of the banner, not under it.
    EXPECT_GT(DarkShareAtTop(pdf, Base()), 0.002);
    // When OLM_KEEP_PDF is set, the PDF is copied to the path it names, outliving the temporary
    // folder.
    if (qEnvironmentVariableIsSet("OLM_KEEP_PDF"))
        QFile::copy(pdf, qEnvironmentVariable("OLM_KEEP_PDF"));
}
#endif
