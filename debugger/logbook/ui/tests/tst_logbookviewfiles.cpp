// The logbook view's files: the logbook XML and the HTML report that
// carries it, written and read back; opens that fail keep the logbook
// shown; exports that cannot write warn; and the offline report rewritten
// at the end of a snapshot and of the session, whose loss ends the run (a
// child process: this program run again with the name of one scene).
#include "debugger/logbook/ui/logbookview.h"

#include "common/config/kivconfig.h"
#include "common/utils/singleton.h"
#include "common/widgets/tests/modalanswer.h"
#include "debugger/logbook/logbookmodel.h"
#include "debugger/logbook/logmessage.h"
#include "debugger/logbook/logoutput.h"
#include "debugger/logbook/logstop.h"
#include "debugger/logbook/offlinesupport.h"
#include "debugger/logbook/ui/htmllog.h"
#include "debugger/logbook/ui/logbookwidget.h"
#include "testing/envsetting.h"
#include "failingwrites.h"

#include <QDir>
#include <QMessageBox>
#include <QProcess>
#include <QImage>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {

// A file that cannot be opened gives the same empty string as an empty file, so a test for a
// missing file asks QFileInfo::exists instead. The bytes are read as UTF-8, whatever the locale.
QString readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// The file is closed, and so flushed, when the helper returns, so the caller can open it by name
// at once. A failed QVERIFY returns from this helper alone and marks the running test as failed.
void writeFile(const QString &path, const QString &text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

// Takes the message column, 3, of the top-level rows. Rows below an entry, such as its details,
// are not in the list, so its size is the number of entries shown.
QStringList entries(const LogbookView &view)
{
    QStringList texts;
    const QTreeWidget *tree = view.getLogbookWidget()->tree();
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        texts << tree->topLevelItem(i)->text(3);
    return texts;
}

// Restoring in the destructor brings the old directory back even where a failed QVERIFY leaves the
// test early. As a local of the test it also does so before cleanup() removes the temporary
// directory.
class CurrentDir
{
public:
    // The initializer reads the old path before the body changes it.
    explicit CurrentDir(const QString &path)
        : mOld(QDir::currentPath())
    {
        QDir::setCurrent(path);
    }
    ~CurrentDir() { QDir::setCurrent(mOld); }

private:
    QString mOld;
};

// Enough text that its report is far larger than the limit of a test.
void logMany(LogbookView *view)
{
    // 200 rows of more than 200 characters make over 40,000 characters, about ten times the 4096
    // bytes that the tests allow a file.
    for (int i = 0; i < 200; ++i) {
        // The message is a local that is gone after its turn of the loop, so the tests count on
        // the view not needing it once log() returns.
        const LogMessage message = LogMessage::create(
            LogMessage::Info, QStringLiteral("row %1 ").arg(i) + QString(200, QLatin1Char('x')),
            CompactSet<int>());
        view->log(&message);
    }
}

// The text is short and known, so a later read tells a file left alone from one cut short, emptied
// or replaced.
void writeOldReport(const QString &path)
{
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old report");
}

// An offline run whose report cannot be written whole: it ends with status
// 1; surviving the flush prints "survived".
int runScene(const QString &scene, const QStringList &arguments)
{
    // Each way out has its own status: 2 for a wrong call, 3 when the limit could not be set, 0
    // after surviving. The parent expects 1, so a scene that failed to set itself up cannot pass
    // for a lost report.
    if (scene != QLatin1String("offlineReportLost") || arguments.size() != 2)
        return 2;
    const QDir dir(arguments.at(0));
    KIVConfig config(dir.filePath("system"), dir.filePath("user"));
    config.setOffline(true);
    // The report goes into the "out" directory that the parent has made, apart from the
    // configuration's paths. The parent can then list "out" and expect the report alone. With
    // "run.txt" as second argument the target is out/run.txt.
    config.setOfflineOutputFile(dir.filePath("out/" + arguments.at(1)));
    QWidget dock;
    auto *view = new LogbookView(MainLogbook, &dock, nullptr);
    logMany(view);
    {
        // Set after the logging and lifted at the end of the block, so that flushLog() is what
        // runs into it.
        FileSizeLimit limit(4096);
        if (!limit.isSet())
            return 3;
        view->flushLog();
    }
    // Reached if flushLog() returns. The parent looks for this word on standard output to know
    // that the run went on.
    fputs("survived\n", stdout);
    return 0;
}

} // namespace

// Each test function, and each row of its _data function, starts with the fresh directory,
// configuration, dock and view that init() makes. Counts of entries, events and files can
// therefore be exact.
class TestLogbookViewFiles : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void htmlExportNames_data();
    void htmlExportNames();
    void htmlExportReadsBack();
    void theFirstReadableCommentIsTheLogbook();
    void outputReadsBackAsItWas();
    void aFileThatIsNoLogbookKeepsTheLogbookShown_data();
    void aFileThatIsNoLogbookKeepsTheLogbookShown();
    void onlyALogbookCommentOfTheRootCounts_data();
    void onlyALogbookCommentOfTheRootCounts();
    void xmlExportReadsBack();
    void theRootIsFoundPastALongProlog_data();
    void theRootIsFoundPastALongProlog();
    void exportsThatCannotWriteWarn();
    void exportsThatCannotWriteWholeWarn_data();
    void exportsThatCannotWriteWholeWarn();
    void aLostOfflineReportEndsTheRun_data();
    void aLostOfflineReportEndsTheRun();
    void reportsAsText();
    void copiesAnotherModel();
    void openingAFileLeavesTheSession();
    void offlineFlushWritesOneGeneratedReport();
    void offlineFlushByTheSuffix_data();
    void offlineFlushByTheSuffix();
    void aSnapshotEndRewritesTheReport();
    void onlineNothingIsWritten();

private:
    // The default text holds "--", which XML forbids inside a comment, and two characters outside
    // ASCII, so most round trips test the escaping and the encoding too. Tests that look for the
    // text itself in a report pass one without "--".
    void logSome(const QString &text = QStringLiteral("Process stopped -- at a.c:12 \u00e9\u4e2d"));
    QString path(const QString &name) const { return mDir->filePath(name); }
    // Has to be called before the action that opens the box, since a modal box blocks until it is
    // answered. The strings must live until then; details may be null.
    void answerBox(QString *title, QString *text, QString *details);

    std::unique_ptr<QTemporaryDir> mDir;
    std::unique_ptr<KIVConfig> mConfig;
    std::unique_ptr<QWidget> mDock;
    // Not owned here: init() makes the view with the dock, and cleanup() lets go of the dock
    // without deleting the view itself.
    LogbookView *mView = nullptr;
};

// The directory comes first because the configuration's paths lie in it. The view is not handed
// the configuration, yet it follows what the tests set there, so the configuration is made before
// the view.
void TestLogbookViewFiles::init()
{
    mDir = std::make_unique<QTemporaryDir>();
    mConfig = std::make_unique<KIVConfig>(mDir->filePath("system"), mDir->filePath("user"));
    // The doubled slash and the "/./" are there on purpose: htmlExportNames() expects the report
    // to show the cleaned path, /home/u/bin/app.
    mConfig->application = QStringLiteral("/home/u//bin/./app");
    mDock = std::make_unique<QWidget>();
    mView = new LogbookView(MainLogbook, mDock.get(), nullptr);
}

void TestLogbookViewFiles::cleanup()
{
    // The singleton outlives the test. A snapshot test that fails halfway would otherwise leave
    // the flag set for the tests after it.
    Singleton<OfflineSupport>::instance()->snapshotInProgress = false;
    // The reverse of init(): the dock goes while the configuration is still there, and the
    // directory that both may use goes last.
    mDock.reset();
    mConfig.reset();
    mDir.reset();
}

// Logs exactly two entries, a play message with details and a stop. The 2 in the tests' counts of
// events and rows comes from here.
void TestLogbookViewFiles::logSome(const QString &text)
{
    LogMessage start = LogMessage::create(LogMessage::ProgressPlay, QStringLiteral("Play"),
                                          CompactSet<int>());
    // Markup, quotes and "-->" in one text: put into the report's comment unescaped, the "-->"
    // would end that comment before the logbook does.
    start.setDetails(QStringLiteral("<b>bold</b> & \"quoted\" --> ok"));
    mView->log(&start);
    LogStop stop(text, CompactSet<int>());
    stop.setStopReason(LogStop::UserDefinedBreakpoint);
    mView->log(&stop);
}

void TestLogbookViewFiles::answerBox(QString *title, QString *text, QString *details)
{
    // Answers the next box of this type. The texts are copied out before accept(), which closes
    // the box and lets the blocked call return.
    answerNextModal<QMessageBox>(this, [title, text, details](QMessageBox *box) {
        *title = box->windowTitle();
        *text = box->text();
        // Both places where a box can hold a reason are joined, so the tests do not depend on
        // which of them the warning uses.
        if (details)
            *details = box->detailedText() + box->informativeText();
        box->accept();
    });
}

// The suffixes .HTML and .htm are kept as given, while the mixed-case .Html does not count and
// gets .html added. The title takes the name up to its first dot: run.2.log is written as
// run.2.log.html and titled "run logbook".
void TestLogbookViewFiles::htmlExportNames_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("title");
    QTest::newRow("HTML") << "a.HTML" << "a.HTML" << "a logbook";
    QTest::newRow("Html") << "a.Html" << "a.Html.html" << "a logbook";
    QTest::newRow("htm") << "b.htm" << "b.htm" << "b logbook";
    QTest::newRow("two dots") << "run.2.log" << "run.2.log.html" << "run logbook";
}

void TestLogbookViewFiles::htmlExportNames()
{
    QFETCH(QString, given);
    QFETCH(QString, written);
    QFETCH(QString, title);
    logSome();
    QVERIFY(mView->exportHtml(path(given), false));
    QVERIFY(QFileInfo::exists(path(written)));
    // Where a suffix was added, the name as given must not have been written as well.
    if (given != written)
        QVERIFY(!QFileInfo::exists(path(given)));
    const QString html = readFile(path(written));
    QVERIFY(html.contains(title));
    // init() gave the path as /home/u//bin/./app, so this finds it only if it was cleaned for
    // display.
    QVERIFY(html.contains(QStringLiteral("Debugging /home/u/bin/app")));
}

void TestLogbookViewFiles::htmlExportReadsBack()
{
    logSome();
    QVERIFY(mView->exportHtml(path("saved.html"), false));
    // The pane plays the part of the other logbook in a comparison. It starts empty, so all it
    // shows afterwards came from the file.
    LogbookView pane(CompareRight, nullptr, nullptr);
    QVERIFY(pane.openHtml(path("saved.html")));
    // The generated XML is the widest comparison at hand: it takes in what entries() leaves out,
    // such as the details of the play message.
    QCOMPARE(pane.getLogbookModel()->generateXML(), mView->getLogbookModel()->generateXML());
    QCOMPARE(pane.getLogbookModel()->events().size(), 2);
    QCOMPARE(entries(pane), entries(*mView));
    QCOMPARE(pane.getFilename(), path("saved.html"));
    QCOMPARE(pane.getLogbookWidget()->filename(), path("saved.html"));
}

void TestLogbookViewFiles::theFirstReadableCommentIsTheLogbook()
{
    logSome();
    QVERIFY(mView->exportHtml(path("saved.html"), false));
    QString html = readFile(path("saved.html"));
    const int body = html.indexOf(QStringLiteral("</body>"));
    QVERIFY(body > 0);
    // "</body>" has 7 characters, so the note lands right behind the closing tag and ahead of the
    // logbook's comment. The reader has to pass over a comment it cannot read and try the next
    // one.
    html.insert(body + 7, QStringLiteral("<!-- made by hand -->"));
    writeFile(path("edited.html"), html);
    LogbookView pane(CompareLeft, nullptr, nullptr);
    QVERIFY(pane.openHtml(path("edited.html")));
    QCOMPARE(entries(pane), entries(*mView));
}

// Program output is kept as it came, and may hold the report's escape of
// "--" as well as "--" itself.
void TestLogbookViewFiles::outputReadsBackAsItWas()
{
    // The second text already looks like an escaped "--". If writing replaced "--" and reading
    // replaced it back and no more, this text would come back as "a -- b"; the escape itself has
    // to survive the trip.
    const QStringList texts{QStringLiteral("a -- b\n"), QStringLiteral("a &hyphen;&hyphen; b\n")};
    CompactSet<int> ranks;
    ranks.parseRanges(QStringLiteral("0"));
    for (const QString &text : texts) {
        // The output is given both as raw bytes and as decoded text. The comparison below reads
        // the decoded side.
        LogRawOutput output(ranks, QStringLiteral("program"), QStringLiteral("output"),
                            text.toUtf8(), text);
        mView->log(&output);
    }
    QVERIFY(mView->exportHtml(path("saved.html"), false));
    LogbookView pane(CompareRight, nullptr, nullptr);
    QVERIFY(pane.openHtml(path("saved.html")));
    QStringList read;
    // Comparing the list with texts checks order and number too: two outputs logged one after the
    // other stay two events in the model.
    for (const LogbookEvent *event : pane.getLogbookModel()->events())
        if (const auto *output = dynamic_cast<const LogRawOutput *>(event))
            read << output->decodedData();
    QCOMPARE(read, texts);
    QCOMPARE(pane.getLogbookModel()->generateXML(), mView->getLogbookModel()->generateXML());
}

void TestLogbookViewFiles::aFileThatIsNoLogbookKeepsTheLogbookShown_data()
{
    QTest::addColumn<QString>("content");
    // The reason the box gives after the file's name.
    QTest::addColumn<QString>("reason");
    // The <br> is never closed, so </body> does not match the element that is open. That is fine
    // in HTML as browsers read it, but an error for an XML parser.
    QTest::newRow("plain page") << "<html><body><p>Hi<br></body></html>"
                                << "it is not well-formed XML (line 1: Opening and ending tag "
                                   "mismatch.).";
    QTest::newRow("empty") << ""
                           << "it is not well-formed XML (line 1: Premature end of document.).";
    QTest::newRow("cut short") << "<html><body><!-- <logbook><message-event"
                               << "it is not well-formed XML (line 1: Premature end of "
                                  "document.).";
    // From here on the files are well-formed and the reason changes. Without a comment there is no
    // logbook at all; with comments of which none can be read, the box says that instead.
    QTest::newRow("no comment") << "<html><body/></html>"
                                << "it holds no logbook.";
    QTest::newRow("comment no logbook") << "<html><body/><!-- a note --></html>"
                                        << "no logbook could be read from it.";
    // Being XML is not enough for a comment: its root has to be that of a logbook.
    QTest::newRow("comment of other XML") << "<html><body/><!-- <notes><n/></notes> --></html>"
                                          << "no logbook could be read from it.";
}

void TestLogbookViewFiles::aFileThatIsNoLogbookKeepsTheLogbookShown()
{
    QFETCH(QString, content);
    QFETCH(QString, reason);
    logSome();
    writeFile(path("page.html"), content);
    QString title, text;
    answerBox(&title, &text, nullptr);
    // The view already shows two entries. Clearing them before the file proved readable would lose
    // them, which the counts of rows and of events below would show.
    QVERIFY(!mView->openHtml(path("page.html")));
    QCOMPARE(title, QStringLiteral("Tavrel KIV"));
    QCOMPARE(text, QStringLiteral("Sorry, this file is not a valid logbook file.\n\"%1\": %2")
                       .arg(path("page.html"), reason));
    QCOMPARE(entries(*mView).size(), 2);
    QCOMPARE(mView->getLogbookModel()->events().size(), 2);
    // The view must not take the name of a file that it did not open.
    QVERIFY(mView->getFilename().isEmpty());
    // Neither is a logbook XML file; a missing one gives false without a box.
    QVERIFY(!mView->openXml(path("page.html")));
    // No answer is prepared for these calls, so a modal box here would hold up the test.
    QVERIFY(!mView->openXml(path("missing.xml")));
    QVERIFY(!mView->openHtml(path("missing.html")));
    QCOMPARE(mView->getLogbookModel()->events().size(), 2);
    QCOMPARE(entries(*mView).size(), 2);
}

void TestLogbookViewFiles::onlyALogbookCommentOfTheRootCounts_data()
{
    QTest::addColumn<QString>("edit");
    // The events read, or -1 for no logbook.
    QTest::addColumn<int>("events");
    // XML allows comments and white space after the root, but no second element, so the whole file
    // stops being well-formed although its logbook is intact.
    QTest::newRow("element after the root") << "after" << -1;
    QTest::newRow("comment left open after the root") << "open" << -1;
    // The logbook itself is unchanged and the file well-formed; what rules it out is that its
    // comment is a child of the body and no longer of the root.
    QTest::newRow("the logbook inside the body") << "body" << -1;
    // The earlier logbook holds one event and the written one two, so the count alone tells which
    // of them was read.
    QTest::newRow("an earlier logbook of the root") << "earlier" << 1;
    QTest::newRow("as written") << "none" << 2;
}

// The last comment of a report is read ahead while the file is checked;
// what is shown is still the first readable logbook comment of the root of
// a well-formed file.
void TestLogbookViewFiles::onlyALogbookCommentOfTheRootCounts()
{
    QFETCH(QString, edit);
    QFETCH(int, events);
    logSome();
    QVERIFY(mView->exportHtml(path("saved.html"), false));
    QString html = readFile(path("saved.html"));
    // Adding 7 gives the place right behind "</body>"; adding 3 to the last "-->" gives the end of
    // the report's last comment.
    const int bodyEnd = html.indexOf(QStringLiteral("</body>")) + 7;
    const int commentStart = html.lastIndexOf(QStringLiteral("<!--"));
    const int commentEnd = html.lastIndexOf(QStringLiteral("-->")) + 3;
    // If "</body>" were missing, indexOf would give -1 and bodyEnd would be 6, so the check
    // against 7 catches it. The other two conditions fix the layout that the edits rely on: body
    // first, then the logbook's comment.
    QVERIFY(bodyEnd > 7 && commentStart > bodyEnd && commentEnd > commentStart);
    LogbookModel other;
    other.addEvent(new LogMessage(
        LogMessage::create(LogMessage::Info, QStringLiteral("other"), CompactSet<int>())));
    if (edit == QLatin1String("after")) {
        html += QStringLiteral("<extra/>");
    } else if (edit == QLatin1String("open")) {
        html += QStringLiteral("<!-- x");
    } else if (edit == QLatin1String("body")) {
        // The comment lies behind the body, so cutting it out first leaves bodyEnd valid. Going
        // back 7 characters puts it just inside the closing tag.
        const QString comment = html.mid(commentStart, commentEnd - commentStart);
        html.remove(commentStart, commentEnd - commentStart);
        html.insert(bodyEnd - 7, comment);
    } else if (edit == QLatin1String("earlier")) {
        // The XML goes into the comment without any escaping, which works because the text of this
        // one message holds no "--".
        html.insert(bodyEnd, QStringLiteral("<!--%1-->").arg(other.generateXML()));
    }
    writeFile(path("edited.html"), html);
    QString title, text;
    // An answer is prepared only where a box is expected; otherwise it would be left waiting for
    // one that does not come.
    if (events < 0)
        answerBox(&title, &text, nullptr);
    LogbookView pane(CompareLeft, nullptr, nullptr);
    QCOMPARE(pane.openHtml(path("edited.html")), events >= 0);
    if (events < 0) {
        QVERIFY2(text.startsWith(QStringLiteral("Sorry, this file is not a valid logbook file.\n\"")
                                 + path("edited.html") + QStringLiteral("\": ")),
                 qPrintable(text));
        // A new pane that fails to open a file stays empty: nothing that was read ahead may have
        // reached its model.
        QVERIFY(pane.getLogbookModel()->events().isEmpty());
        return;
    }
    QCOMPARE(pane.getLogbookModel()->events().size(), events);
    // One event is the mark of the "earlier" row, so the expected logbook is the inserted one
    // there and the exported one in "as written".
    const QString expected = events == 1 ? other.generateXML() : mView->getLogbookModel()->generateXML();
    QCOMPARE(pane.getLogbookModel()->generateXML(), expected);
    // The messages' pictures come as they would on the GUI thread.
    for (int i = 0; i < events; ++i) {
        const auto *message = dynamic_cast<const LogMessage *>(pane.getLogbookModel()->events().at(i));
        const auto *original = dynamic_cast<const LogMessage *>(
            (events == 1 ? other : *mView->getLogbookModel()).events().at(i));
        QVERIFY(message && original);
        // Compared as images, pixel by pixel, since both messages hold pictures of their own.
        QCOMPARE(message->icon().toImage(), original->icon().toImage());
    }
}

void TestLogbookViewFiles::xmlExportReadsBack()
{
    logSome();
    // An existing file with other content shows that the export replaces it whole.
    writeFile(path("log.xml"), QStringLiteral("old"));
    QVERIFY(mView->exportXml(path("log.xml")));
    const QString xml = readFile(path("log.xml"));
    // UTF-8 whatever the locale says.
    QVERIFY(xml.contains(QStringLiteral("\u00e9\u4e2d")));
    // The file is the model's XML and nothing more, unlike the HTML report, which wraps it in a
    // comment.
    QCOMPARE(xml, mView->getLogbookModel()->generateXML());
    // Nothing is left beside it.
    QCOMPARE(QDir(mDir->path()).entryList(QDir::Files | QDir::Hidden).filter("log"),
             QStringList{"log.xml"});
    LogbookView pane(CompareLeft, nullptr, nullptr);
    QVERIFY(pane.openXml(path("log.xml")));
    QCOMPARE(pane.getLogbookModel()->generateXML(), xml);
    QCOMPARE(entries(pane), entries(*mView));
    QString title, text;
    answerBox(&title, &text, nullptr);
    // The directories on the way do not exist, so the file cannot be created; the export gives
    // false and its warning names the path.
    QVERIFY(!mView->exportXml(path("no/such/dir/log.xml")));
    QCOMPARE(title, QStringLiteral("Tavrel KIV"));
    QVERIFY(text.contains(path("no/such/dir/log.xml")));
}

// The root is looked for a piece of the text at a time: a prolog longer
// than a piece, and a character of two code units at a piece's end, change
// nothing.
void TestLogbookViewFiles::theRootIsFoundPastALongProlog_data()
{
    QTest::addColumn<QString>("prolog");
    QTest::addColumn<QString>("root");
    QTest::addColumn<bool>("opened");
    // This character lies outside the basic plane, so QString stores it as a surrogate pair, two
    // units that mean nothing apart.
    const QString pair = QStringLiteral("\U0001F600");
    const auto comment = [](const QString &text) { return QStringLiteral("<!--%1-->\n").arg(text); };
    QTest::newRow("short") << comment(QStringLiteral("note")) << "logbook" << true;
    // 40,000 characters are more than two pieces of 1 << 14, or 16,384, so the root lies beyond
    // the second piece.
    QTest::newRow("long") << comment(QString(40000, QLatin1Char('a'))) << "logbook" << true;
    // With the 22 characters of the declaration line and the 4 of "<!--", the pair's first unit
    // stands at index 16384 + offset. At -2 the pair just fits into the first 16,384 units, at -1
    // it is split, with units 16383 and 16384 on either side, and at 0 it starts the next piece.
    for (int offset = -3; offset <= 1; ++offset) {
        const QString name = QStringLiteral("pair at a piece's end %1").arg(offset);
        // The comment starts after the declaration line, "<?xml version=\"1.0\"?>\n".
        const int before = (1 << 14) - 22 - 4 + offset;
        QTest::newRow(qPrintable(name))
            << comment(QString(before, QLatin1Char('b')) + pair + QString(20000, QLatin1Char('c')))
            << "logbook" << true;
    }
    // Finding some root behind the prolog is not enough; its name still decides.
    QTest::newRow("other root past a long prolog")
        << comment(QString(40000, QLatin1Char('a'))) << "notes" << false;
    // The comment is never closed, so there is no root to find. The search has to stop at the end
    // of the text and give false.
    QTest::newRow("prolog never ends") << QStringLiteral("<!--") + QString(40000, QLatin1Char('a'))
                                       << "logbook" << false;
}

void TestLogbookViewFiles::theRootIsFoundPastALongProlog()
{
    QFETCH(QString, prolog);
    QFETCH(QString, root);
    QFETCH(bool, opened);
    logSome();
    QString xml = mView->getLogbookModel()->generateXML();
    // The first line is the XML declaration, which must stay at the very start of the file; the
    // prolog goes in right behind it.
    const int body = xml.indexOf(QLatin1Char('\n')) + 1;
    QVERIFY(xml.mid(body).startsWith(QStringLiteral("<logbook>")));
    xml.insert(body, prolog);
    // The prologs hold no "<logbook>", so this renames the root alone. In the rows whose root is
    // "logbook" it changes nothing.
    xml.replace(QStringLiteral("<logbook>"), QStringLiteral("<%1>").arg(root));
    xml.replace(QStringLiteral("</logbook>"), QStringLiteral("</%1>").arg(root));
    writeFile(path("long.xml"), xml);
    LogbookView pane(CompareLeft, nullptr, nullptr);
    QCOMPARE(pane.openXml(path("long.xml")), opened);
    // A file turned down leaves the new pane without events; one opened brings the two of
    // logSome().
    QCOMPARE(pane.getLogbookModel()->events().size(), opened ? 2 : 0);
}

void TestLogbookViewFiles::exportsThatCannotWriteWarn()
{
    logSome();
    QString title, text, details;
    answerBox(&title, &text, &details);
    // Not the end of the program: a warning with the reason.
    QVERIFY(!mView->exportHtml(path("no/such/dir/log.html"), false));
    QCOMPARE(title, QStringLiteral("Tavrel KIV"));
    QVERIFY(text.contains(path("no/such/dir/log.html")));
    QVERIFY2(!details.isEmpty(), qPrintable(details));

    // Emptied so that the second check cannot pass on the title that the first box left behind.
    title.clear();
    answerBox(&title, &text, &details);
    // Its result is not looked at here, so the box is what shows the failure.
    mView->exportText(path("no/such/dir/log.txt"));
    QCOMPARE(title, QStringLiteral("Tavrel KIV"));
    QVERIFY(text.contains(path("no/such/dir/log.txt")));
    QCOMPARE(entries(*mView).size(), 2);
}

void TestLogbookViewFiles::exportsThatCannotWriteWholeWarn_data()
{
    QTest::addColumn<QString>("kind");
    // The kind serves as the file's suffix as well, and the test picks the export to call by it.
    QTest::newRow("html") << "html";
    QTest::newRow("text") << "txt";
    QTest::newRow("xml") << "xml";
}

// A full disk at the last write: a warning with the reason, and the file
// there before stays whole.
void TestLogbookViewFiles::exportsThatCannotWriteWholeWarn()
{
    QFETCH(QString, kind);
    QTemporaryDir out;
    // Standard error is caught in a file of another directory, so that the listing of "out" at the
    // end shows the target alone.
    QTemporaryDir elsewhere;
    const QString target = out.filePath("log." + kind);
    writeOldReport(target);
    // Logged before the limit is set, so that the export is what goes over it.
    logMany(mView);
    QString title, text, details;
    answerBox(&title, &text, &details);
    // Starts as true and stays so for the text export, whose branch stores no result; the check
    // below leaves that kind out.
    bool exported = true;
    StandardErrorCapture printed(elsewhere.filePath(QStringLiteral("stderr")));
    {
        FileSizeLimit limit(4096);
        // The test means nothing unless the limit holds: without it the exports would simply
        // succeed.
        QVERIFY(limit.isSet());
        if (kind == QLatin1String("html"))
            exported = mView->exportHtml(target, false);
        else if (kind == QLatin1String("xml"))
            exported = mView->exportXml(target);
        else
            mView->exportText(target);
    }
    printed.text();
    if (kind != QLatin1String("txt"))
        QVERIFY(!exported);
    QCOMPARE(title, QStringLiteral("Tavrel KIV"));
    QVERIFY2(text.contains(target), qPrintable(text));
    // Going over a file size limit fails with EFBIG. Finding the system's own text for it in the
    // box shows that the true reason was passed on.
    QVERIFY2(details.contains(QString::fromLocal8Bit(std::strerror(EFBIG))), qPrintable(details));
    QCOMPARE(readFile(target), QStringLiteral("old report"));
    // Hidden files are listed too, so a partly written file left beside the target would show.
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList {QFileInfo(target).fileName()});
}

void TestLogbookViewFiles::aLostOfflineReportEndsTheRun_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("html") << "run.html";
    QTest::newRow("text") << "run.txt";
}

// Losing the report ends the whole process, so it happens in a child: this program started again
// with --scene. The checks then look at what the child leaves behind: its status, its output and
// the old report.
void TestLogbookViewFiles::aLostOfflineReportEndsTheRun()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("out")));
    const QString target = dir.filePath("out/" + name);
    writeOldReport(target);
    QProcess child;
    // In the child, argv[1] is --scene and argv[2] the scene's name; the directory and the file
    // name after them become the arguments of runScene().
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--scene"), QStringLiteral("offlineReportLost"), dir.path(), name});
    QVERIFY(child.waitForFinished(120000));
    const QByteArray out = child.readAllStandardOutput();
    const QByteArray err = child.readAllStandardError();
    // Checked before the exit code, which means something only if the child ended by itself and
    // did not crash.
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QVERIFY2(!out.contains("survived"), out.constData());
    QCOMPARE(child.exitCode(), 1);
    QVERIFY2(err.contains(target.toLocal8Bit()), err.constData());
    // The run ends, but the report from before is not sacrificed: its content is whole and nothing
    // lies beside it.
    QCOMPARE(readFile(target), QStringLiteral("old report"));
    QCOMPARE(QDir(dir.filePath("out")).entryList(QDir::Files | QDir::Hidden), QStringList {name});
}

void TestLogbookViewFiles::reportsAsText()
{
    EnvSetting testMode("KIV_OFFLINE_TEST_MODE", "1");
    // Without "--", the text can be looked for as it stands in both the plain and the HTML report.
    logSome(QStringLiteral("Process stopped at a.c:12"));
    QVERIFY(mView->textString().contains(QStringLiteral("Process stopped at a.c:12")));
    const QString html = mView->htmlString();
    QVERIFY(html.contains(QStringLiteral("Process stopped at a.c:12")));
    // No logbook inside.
    QVERIFY(!html.contains(QStringLiteral("<logbook")));
    // The call gives back the text that it writes, so the file can be compared with it exactly.
    const QString text = mView->exportText0(path("report.txt"));
    QVERIFY(text.contains(QStringLiteral("Process stopped at a.c:12")));
    QCOMPARE(readFile(path("report.txt")), text);
}

void TestLogbookViewFiles::copiesAnotherModel()
{
    logSome();
    LogbookView pane(CompareLeft, nullptr, nullptr);
    pane.copyFromLogbookModel(mView->getLogbookModel());
    // After the copy the pane counts as registered, which openingAFileLeavesTheSession() relies on
    // as well.
    QVERIFY(pane.isRegisteredNoReparent());
    QCOMPARE(pane.getLogbookWidget()->filename(), QStringLiteral("Current Logbook"));
    QCOMPARE(entries(pane), entries(*mView));
    QCOMPARE(pane.getLogbookModel()->events().size(), 2);
    // Equal content but other objects: the pane has events of its own and does not share those of
    // the session's model.
    QVERIFY(pane.getLogbookModel()->events().first() != mView->getLogbookModel()->events().first());
}

void TestLogbookViewFiles::openingAFileLeavesTheSession()
{
    logSome();
    QVERIFY(mView->exportHtml(path("saved.html"), false));
    OfflineSupport *support = Singleton<OfflineSupport>::instance();
    {
        LogbookView pane(CompareLeft, nullptr, nullptr);
        pane.copyFromLogbookModel(mView->getLogbookModel());
        support->addLogNoReparent(&pane);
        // log() on the message goes to the registered logs instead of a given view. The pane is
        // registered at this point and receives it.
        LogMessage::create(LogMessage::Info, QStringLiteral("live"), CompactSet<int>()).log();
        QCOMPARE(entries(pane).last(), QStringLiteral("live"));
        QVERIFY(pane.openHtml(path("saved.html")));
        // Once a pane shows a file, live messages must not mix with it. "later" is logged after
        // this and the pane still has the file's two entries.
        QVERIFY(!support->logs().contains(&pane));
        LogMessage::create(LogMessage::Info, QStringLiteral("later"), CompactSet<int>()).log();
        QCOMPARE(entries(pane).size(), 2);
        // Registered again, it leaves the registry when it goes.
        pane.copyFromLogbookModel(mView->getLogbookModel());
        support->addLogNoReparent(&pane);
    }
    // The pane is gone by now. Had its destructor not taken it out, the registry would still hold
    // it; mView was never added in this class.
    QVERIFY(support->logs().isEmpty());
}

void TestLogbookViewFiles::offlineFlushWritesOneGeneratedReport()
{
    mConfig->setOffline(true);
    // A null name means that none has been chosen, so the first flush has to make one up.
    mConfig->setOfflineOutputFile(QString());
    mConfig->setTargetName(QStringLiteral("/bin/app"));
    // The made-up name lands in the current directory, so this keeps the report inside the
    // temporary one.
    CurrentDir here(mDir->path());
    logSome();
    mView->flushLog();
    // The flush stores its name in the configuration. The later write takes it from there, which
    // is why one report is rewritten and no second one appears.
    const QString name = mConfig->getOfflineOutputFile();
    QVERIFY(!name.isNull());
    QVERIFY(QFileInfo(name).isAbsolute());
    QVERIFY(QFileInfo(name).fileName().startsWith(QStringLiteral("app_")));
    QVERIFY(readFile(name).contains(QStringLiteral("Process stopped")));
    // createAnnotation() gives a raw pointer that the caller has to delete. The temporary
    // unique_ptr lives until the end of the statement, so the message is there for the whole of
    // log().
    mView->log(std::unique_ptr<LogMessage>(LogMessage::createAnnotation("one more")).get());
    mView->sessionToBeKilled();
    QCOMPARE(mConfig->getOfflineOutputFile(), name);
    QVERIFY(readFile(name).contains(QStringLiteral("one more")));
    // Two writes, one file: a new name for each write would make this 2.
    QCOMPARE(QDir(mDir->path()).entryList({"*.html"}, QDir::Files | QDir::Hidden).size(), 1);
    // The report carries the logbook.
    LogbookView pane(CompareLeft, nullptr, nullptr);
    QVERIFY(pane.openHtml(name));
    // The two entries of logSome() and the annotation logged between the two writes.
    QCOMPARE(pane.getLogbookModel()->events().size(), 3);
}

void TestLogbookViewFiles::offlineFlushByTheSuffix_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("html");
    // The suffix picks the format: txt gives plain text, htm and HTML the report with the logbook
    // inside.
    QTest::newRow("txt") << "report.txt" << false;
    QTest::newRow("htm") << "report.htm" << true;
    QTest::newRow("HTML") << "report.HTML" << true;
}

void TestLogbookViewFiles::offlineFlushByTheSuffix()
{
    QFETCH(QString, name);
    QFETCH(bool, html);
    mConfig->setOffline(true);
    mConfig->setOfflineOutputFile(path(name));
    logSome(QStringLiteral("Process stopped at a.c:12"));
    mView->flushLog();
    const QString report = readFile(path(name));
    QVERIFY(report.contains(QStringLiteral("Process stopped at a.c:12")));
    QCOMPARE(report.contains(QStringLiteral("<html")), html);
    // The logbook's tag may stand in the report as it is or escaped, and either form counts.
    // Comparing with html checks both ways: the tag must be there in HTML and absent from text.
    QCOMPARE(report.contains(QStringLiteral("&lt;logbook")) || report.contains("<logbook"), html);
}

void TestLogbookViewFiles::aSnapshotEndRewritesTheReport()
{
    mConfig->setOffline(true);
    mConfig->setOfflineOutputFile(path("run.html"));
    OfflineSupport *support = Singleton<OfflineSupport>::instance();
    logSome();
    // The test sets the flag itself, as if a snapshot had just begun.
    support->snapshotInProgress = true;
    LogStop paused(QStringLiteral("Paused for a snapshot"), CompactSet<int>());
    // The reason is what matters here: a stop made for the snapshot leaves it running, while the
    // fatal signal further down ends it.
    paused.setStopReason(LogStop::Snapshot);
    mView->log(&paused);
    // The snapshot goes on; nothing written yet.
    QVERIFY(support->snapshotInProgress);
    QVERIFY(!QFileInfo::exists(path("run.html")));
    const LogMessage play
        = LogMessage::create(LogMessage::ProgressPlay, QStringLiteral("Play"), CompactSet<int>());
    // The play message closes the snapshot: it clears the flag and writes the report, which
    // already holds the pause logged before.
    mView->log(&play);
    QVERIFY(!support->snapshotInProgress);
    QVERIFY(readFile(path("run.html")).contains(QStringLiteral("Paused for a snapshot")));

    // A real stop ends the snapshot; the report waits for the next play.
    QFile::remove(path("run.html"));
    // The old report has just been removed, so the file existing again can only mean a new write.
    support->snapshotInProgress = true;
    LogStop crash(QStringLiteral("Segmentation fault"), CompactSet<int>());
    crash.setStopReason(LogStop::FatalSignal);
    mView->log(&crash);
    QVERIFY(!support->snapshotInProgress);
    QVERIFY(!QFileInfo::exists(path("run.html")));
    // The flag is already false here, yet this play still writes the report. That the write is due
    // must therefore be remembered apart from the flag.
    mView->log(&play);
    QVERIFY(readFile(path("run.html")).contains(QStringLiteral("Segmentation fault")));
}

void TestLogbookViewFiles::onlineNothingIsWritten()
{
    mConfig->setOffline(false);
    mConfig->setOfflineOutputFile(QString());
    CurrentDir here(mDir->path());
    logSome();
    mView->flushLog();
    mView->sessionToBeKilled();
    // Without offline mode a flush must not even make up a name: the configuration keeps its null
    // one.
    QVERIFY(mConfig->getOfflineOutputFile().isNull());
    QCOMPARE(QDir(mDir->path()).entryList({"*.html", "*.txt"}, QDir::Files | QDir::Hidden),
             QStringList());
}

int main(int argc, char **argv)
{
    // The scene is looked for before anything of the test framework runs, which would take --scene
    // for an option of its own.
    if (argc >= 3 && qstrcmp(argv[1], "--scene") == 0) {
        QApplication app(argc, argv);
        // mid(3) drops the program, --scene and the scene's name and leaves the directory and the
        // file name, the two arguments that runScene() insists on.
        return runScene(QString::fromLocal8Bit(argv[2]), app.arguments().mid(3));
    }
    QApplication app(argc, argv);
    // A fixed 96 dpi keeps sizes that depend on fonts the same on different screens, as QTEST_MAIN
    // does; main() is written out here for the sake of the scene branch.
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestLogbookViewFiles test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_logbookviewfiles.moc"
