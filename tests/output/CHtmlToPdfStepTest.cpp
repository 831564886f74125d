/*
 * Tests the HTML-to-PDF step against shell scripts that act as the HTML printer. Each script reads
 * request lines, takes the second tab-separated field as the request id, and answers with a DONE
 * line carrying that id, a status and two times. The tests check that only a complete PDF reaches
 * the target, that a hanging printer is ended at the time limit, and that a stop ends the printer
 * with the programs it started, which HasEnded confirms from /proc.
 */
#include "CHtmlToPdfStep.h"
#include "PdfPaths.h"
#include "PdfTestSupport.h"
#include "TestWait.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <csignal>

namespace {

// Gone, or ended and waiting for its parent to collect it.
bool HasEnded(pid_t process)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(process));
    // A stat file that cannot be opened means the process is gone.
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray fields = stat.readAll();
    // The command name in stat sits in parentheses and may itself hold ')', so the state letter is
    // taken two bytes after the last one: for "42 (sleep) Z 1" it is Z, a process that has ended.
    const qsizetype end = fields.lastIndexOf(')');
    return end > 0 && fields.mid(end + 2, 1) == "Z";
}

class HtmlToPdfStepTest : public PdfTest
{
protected:
    // A stand-in for the HTML printer that serves requests by writing `output` as Ghostscript's
    // result and answering with `status`.
    QString PrinterWriting(const QByteArray& output, int status = 0)
    {
        // The output is placed inside printf's format, so it must come already escaped for printf:
        // "%%PDF-1.4 body\\n%%%%EOF\\n" is written as "%PDF-1.4 body", a line end, "%%EOF" and a
        // line end. It also must not contain a single quote.
        QString body = QStringLiteral("while IFS= read -r line; do\n"
                                      "  id=$(printf '%s' \"$line\" | cut -f2)\n");
        if (!output.isEmpty())
            body += QStringLiteral("  printf '%1' > '%2'\n").arg(QString::fromLatin1(output), PdfOutputPath());
        // The answer fields are the id, the status, then 12 and 34, which the step reports as
        // LastRenderMs and LastJobMs.
        body += QStringLiteral("  printf 'DONE\\t%s\\t%1\\t12\\t34\\n' \"$id\"\ndone").arg(status);
        return WriteScript(Base() + QLatin1String("/program/PrintHtml"), body);
    }

    QString Page() const { return Base() + QLatin1String("/1.MHT"); }
    QString Target() const { return Base() + QLatin1String("/1.pdf"); }
};

} // namespace

TEST_F(HtmlToPdfStepTest, CopiesACompletePdfAndRemovesTheOutput)
{
    CHtmlToPdfStep step(PrinterWriting("%%PDF-1.4 body\\n%%%%EOF\\n"));
    ASSERT_TRUE(step.HtmlToPdf(Page(), Target())) << step.LastError().toStdString();
    QFile pdf(Target());
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_EQ(pdf.readAll(), QByteArray("%PDF-1.4 body\n%%EOF\n"));
    // After the copy to the target, the printer's output file must no longer exist.
    EXPECT_FALSE(QFileInfo::exists(PdfOutputPath()));
    EXPECT_EQ(step.LastRenderMs(), 12);
    EXPECT_EQ(step.LastJobMs(), 34);
}

TEST_F(HtmlToPdfStepTest, AnItemWithoutAFinishedPdfFailsAndGetsNoFile)
{
    struct Case
    {
        const char* name;
        QByteArray output;
        int status;
    } cases[] = {
        {"nothing printed", {}, 0},
        {"the printer failed", "%%PDF-1.4 body\\n%%%%EOF\\n", 5},
        {"a half-written PDF", "%%PDF-1.4 body without its end", 0},
        {"not a PDF", "garbage garbage garbage\\n%%%%EOF", 0},
    };
    for (const Case& c : cases) {
        // A stale output of an earlier job, complete in itself, must never pass for this one.
        WriteAll(PdfOutputPath(), "%PDF-1.4 stale\n%%EOF\n");
        CHtmlToPdfStep step(PrinterWriting(c.output, c.status));
        // Each case fails even though a complete stale file is left at the output path, so the
        // step cannot be judging that file on its own.
        EXPECT_FALSE(step.HtmlToPdf(Page(), Target())) << c.name;
        EXPECT_FALSE(step.LastError().isEmpty()) << c.name;
        EXPECT_FALSE(QFileInfo::exists(Target())) << c.name;
    }
}

TEST_F(HtmlToPdfStepTest, AHangingPrinterIsEndedAtTheTimeLimit)
{
    // exec replaces the shell with sleep, so the printer never answers and only the time limit
    // ends it.
    CHtmlToPdfStep step(WriteScript(Base() + QLatin1String("/program/PrintHtml"), QStringLiteral("exec sleep 3600")));
    step.SetTimeLimit(500);
    int pumped = 0;
    // Returning false asks for no stop; the count shows that the step kept pumping while it
    // waited.
    step.SetPump([&pumped] {
        ++pumped;
        return false;
    });
    EXPECT_FALSE(step.HtmlToPdf(Page(), Target()));
    EXPECT_EQ(step.LastError(), QStringLiteral("the HTML printer did not finish in time"));
    EXPECT_GT(pumped, 0);

    // A printer program that does not exist also fails.
    CHtmlToPdfStep missing(Base() + QLatin1String("/none/PrintHtml"));
    EXPECT_FALSE(missing.HtmlToPdf(Page(), Target()));
}

TEST_F(HtmlToPdfStepTest, StopEndsThePrinterWithEverythingItStarted)
{
    // A printer whose job hangs in a program of its own, as Ghostscript would; Stop comes once
    // the job runs.
    const QString pidFile = Base() + QLatin1String("/job.pid");
    CHtmlToPdfStep step(WriteScript(Base() + QLatin1String("/program/PrintHtml"),
                                    QStringLiteral("sleep 3600 &\necho $! > '%1'\nwait").arg(pidFile)));
    // The pump asks for a stop only once the pid file is complete, ending in a line end, so the
    // stop comes while the job's own sleep is running.
    step.SetPump([&pidFile] {
        QFile pid(pidFile);
        return pid.open(QIODevice::ReadOnly) && pid.readAll().endsWith('\n');
    });
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(step.HtmlToPdf(Page(), Target()));
    // Staying under kHangMs shows that the step did not wait for the hour-long sleep.
    EXPECT_LT(clock.elapsed(), TestWait::kHangMs) << "waited for the job";
    EXPECT_EQ(step.LastError(), CHtmlToPdfStep::kStopped);
    EXPECT_FALSE(QFileInfo::exists(Target()));

    QFile pid(pidFile);
    ASSERT_TRUE(pid.open(QIODevice::ReadOnly));
    const pid_t job = pid_t(pid.readAll().trimmed().toInt());
    ASSERT_GT(job, 0);
    // The backgrounded sleep is a child of the printer, so it must end as well and not only the
    // script.
    EXPECT_TRUE(TestWait::Until([job] { return HasEnded(job); })) << "the printer's job is still running";
}
