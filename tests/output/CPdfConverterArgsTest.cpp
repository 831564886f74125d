/*
 * Tests how a CRLF argument file becomes a Ghostscript command. Its first line is the program. In
 * the expected results the PS2PDF line and empty lines are dropped, -dSAFER is placed first, the
 * output goes to a .part file, and the quoted -I library list is rewritten. The tests also cover
 * which files are refused and what arguments a Ghostscript that stays loaded receives.
 */
#include "CPdfConverterArgs.h"
#include "PdfTestSupport.h"

using PdfConverterArgsTest = PdfTest;

TEST_F(PdfConverterArgsTest, TurnsTheArgumentFileIntoGhostscriptArguments)
{
    const QString gs = WriteScript(Base() + QLatin1String("/bin/gs"), QStringLiteral("exit 0"));
    // The % in this path must come out doubled in -sOutputFile, because Ghostscript reads % in an
    // output file name as a page-number format, while outputPath and partPath keep it single.
    const QString out = Base() + QLatin1String("/100%/temp");
    const QByteArray text = (gs + QLatin1String("\r\nPS2PDF\r\n-dNOPAUSE\r\n-sOutputFile=") + out +
                             QLatin1String("\r\n-I\"/usr/share/gs lib\";\"/fonts\";\r\n\r\n-r600\r\n-\r\n"))
                                .toUtf8();
    CPdfConverterArgs args;
    ASSERT_TRUE(args.FromText(text));
    EXPECT_EQ(args.program, gs);
    EXPECT_EQ(args.outputPath, out);
    EXPECT_EQ(args.partPath, out + QLatin1String(".part"));
    // '-I"/usr/share/gs lib";"/fonts";' becomes '-I/usr/share/gs lib:/fonts': the quotes are
    // dropped and the semicolon separators become colons.
    EXPECT_EQ(args.arguments, (QStringList{QStringLiteral("-dSAFER"), QStringLiteral("-dNOPAUSE"),
                                           QStringLiteral("-sOutputFile=") + Base() + QLatin1String("/100%%/temp.part"),
                                           QStringLiteral("-I/usr/share/gs lib:/fonts"), QStringLiteral("-r600"),
                                           QStringLiteral("-")}));
}

TEST_F(PdfConverterArgsTest, RefusesFilesWithoutAUsableProgramOrOutput)
{
    const QString gs = WriteScript(Base() + QLatin1String("/bin/gs"), QStringLiteral("exit 0"));
    const char* const cases[][2] = {
        {"", "an empty argument file"},
        {"\r\nPS2PDF\r\n-sOutputFile=/tmp/x\r\n", "no program (no settings file)"},
        {"gs\r\nPS2PDF\r\n-sOutputFile=/tmp/x\r\n", "a relative program"},
        {"/no/such/gs\r\n-sOutputFile=/tmp/x\r\n", "a missing program"},
        {"@GS@\r\nPS2PDF\r\n-dBATCH\r\n", "no output"},
        {"@GS@\r\n-sOutputFile=relative\r\n", "a relative output"},
    };
    for (const auto& c : cases) {
        QString text = QString::fromUtf8(c[0]);
        // @GS@ stands for the working script, so each case fails for the reason it names and not
        // for a missing program.
        text.replace(QLatin1String("@GS@"), gs);
        CPdfConverterArgs args;
        EXPECT_FALSE(args.FromText(text.toUtf8())) << c[1];
    }
    // An -I with no folders gives no argument at all.
    EXPECT_EQ(CPdfConverterArgs::LibraryArgument(QStringLiteral("-I")), QString());
}

TEST_F(PdfConverterArgsTest, AGhostscriptThatStaysLoadedKeepsTheSettingsAndTakesItsJobsFromItsPrompt)
{
    const QString gs = WriteScript(Base() + QLatin1String("/bin/gs"), QStringLiteral("exit 0"));
    const QByteArray text = (gs + QLatin1String("\r\nPS2PDF\r\n-dNOPAUSE\r\n-dBATCH\r\n-dSAFER\r\n-sDEVICE=pdfwrite\r\n"
                                                "-sOutputFile=/work/job1/temp\r\n\r\n-r600\r\n"
                                                "-dPDFSETTINGS=/prepress\r\n-\r\n"))
                                .toUtf8();
    CPdfConverterArgs args;
    ASSERT_TRUE(args.FromText(text));
    EXPECT_EQ(args.ServerArguments({QStringLiteral("/work/"), QStringLiteral("/real/work")}),
              (QStringList{
                  QStringLiteral("-dNOPAUSE"), QStringLiteral("-dSAFER"), QStringLiteral("-sDEVICE=pdfwrite"),
                  QStringLiteral("-r600"), QStringLiteral("-dPDFSETTINGS=/prepress"), QStringLiteral("-dNOPROMPT"),
                  QStringLiteral("--permit-file-read=/work/*"), QStringLiteral("--permit-file-write=/work/*"),
                  QStringLiteral("--permit-file-read=/real/work/*"), QStringLiteral("--permit-file-write=/real/work/*"),
                  QStringLiteral("--permit-file-write=/dev/null"), QStringLiteral("-sOutputFile=/dev/null")}));
}
