/*
 * Checks the message box that reports a failed attach to a remote host, and the logbook entry that
 * replaces it when nobody is there to read a box. Before each test a parser, a tool and a logic
 * are installed as process-wide objects, which the error code consults for the interactive flag,
 * the product name and the help request. The boxes are then found as children of the main window.
 * Closing a box and opening help finish in the event loop, so the tests wait for their effects.
 */
#include "common/mainwindow/attachfailederror.h"
#include "common/mainwindow/maingui.h"
#include "common/mainwindow/mainwindow.h"
#include "common/mainwindow/zorvanetoolwithlogic.h"
#include "common/startup/interactivetoolargparser.h"
#include "debugger/logbook/logmessage.h"

#include <QAbstractButton>
#include <QSignalSpy>
#include <QTextDocument>
#include <QtTest>

namespace {

class Parser : public InteractiveToolArgParser
{
public:
    Parser() : InteractiveToolArgParser(QStringList{QStringLiteral("strix")}, Platform::Other) {}
    // Backed by a plain flag that a test may turn off; init() turns it on again for the next one.
    bool isInteractive() const override { return interactive; }
    bool interactive = true;
};

// Records the help pages it is asked to open.
class HelpLogic : public MainGUI
{
public:
    using MainGUI::MainGUI;
    void launchAssistant(QString page) override { pages << page; }
    QStringList pages;
};

class Tool : public ZorvaneToolWithLogic
{
public:
    QString getFriendlyName() const override { return name; }
    MainGUI *createLogic(MainWindow &window, const ArgParser *parser) override
    {
        return new HelpLogic(window, parser);
    }
    ArgParser *createArgParserAndReadCommandLine(const QStringList &, Platform::Enum) override
    {
        return nullptr;
    }
    // The %2 has to reach the user unchanged. A message built with chained arg() calls would take
    // it for a place marker and put a later argument there.
    QString name = QStringLiteral("Strix %2 Debugger");
};

// Gives the text as the user reads it: escaped characters come back as themselves and the tags are
// gone.
QString plain(const QString &richText)
{
    QTextDocument document;
    document.setHtml(richText);
    return document.toPlainText();
}

// Returns the last box under the main window, or null when there is none. A box that was closed
// but not yet deleted is still found, so tests wait for the deletion instead of calling this
// again.
AttachFailedError *openBox()
{
    const auto boxes = MainWindow::getWindow()->findChildren<AttachFailedError *>();
    return boxes.isEmpty() ? nullptr : boxes.last();
}

} // namespace

class TestAttachFailedError : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void boxShowsHostLiterally();
    void okClosesTheBox();
    void helpOpensTheUserGuide();
    void withoutUserTheLogbookGetsIt();
    void controllerReportsThroughTheBox();

private:
    // The parser and the tool are members because process-wide pointers refer to them from init()
    // until cleanup().
    Parser m_parser;
    Tool m_tool;
};

void TestAttachFailedError::init()
{
    m_parser.interactive = true;
    ArgParser::commandLine = &m_parser;
    ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(&m_tool);
    // Comes last, because the logic is made by the tool set on the line before.
    ZorvaneToolWithLogic::createInitialLogic(nullptr);
}

void TestAttachFailedError::cleanup()
{
    // The logic goes first, while its tool and the window it was given still exist; the window
    // goes last.
    m_tool.deleteLogic();
    ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(nullptr);
    ArgParser::commandLine = nullptr;
    MainWindow::destroyWindow();
}

void TestAttachFailedError::boxShowsHostLiterally()
{
    // The host holds characters that mean something in rich text. Unescaped, the part from the
    // less-than sign on would be read as a tag and vanish from the text.
    AttachFailedError box(nullptr, QStringLiteral("a<b&c"));
    QCOMPARE(box.windowTitle(), QStringLiteral("Cannot connect to remote process"));
    QCOMPARE(box.icon(), QMessageBox::Warning);
    QVERIFY(box.isModal());
    QCOMPARE(box.standardButtons(), QMessageBox::Ok | QMessageBox::Help);
    QCOMPARE(plain(box.text()),
             QStringLiteral("Strix %2 Debugger could not attach to processes on a<b&c.\n"
                            "To debug your program, Strix %2 Debugger needs to attach to a "
                            "process on this node.\n"
                            "Please check the documentation for more information on connecting "
                            "to remote hosts."));
}

void TestAttachFailedError::okClosesTheBox()
{
    AttachFailedError::showError(QStringLiteral("node7"));
    QPointer<AttachFailedError> box = openBox();
    QVERIFY(box);
    QVERIFY(box->isVisible());
    // openBox() depends on this parent, as it searches the main window's children.
    QCOMPARE(box->parentWidget(), MainWindow::getWindow());
    box->button(QMessageBox::Ok)->click();
    // Clicking closes the box, but its deletion comes later from the event loop.
    QTRY_VERIFY_WITH_TIMEOUT(!box, 5000);
    auto *logic = static_cast<HelpLogic *>(m_tool.logic());
    // A click on Ok must not be taken for a help request.
    QVERIFY(logic->pages.isEmpty());
}

void TestAttachFailedError::helpOpensTheUserGuide()
{
    AttachFailedError::showError(QStringLiteral("node7"));
    QPointer<AttachFailedError> box = openBox();
    QVERIFY(box);
    auto *logic = static_cast<HelpLogic *>(m_tool.logic());
    box->button(QMessageBox::Help)->click();
    QVERIFY(logic->pages.isEmpty()); // queued
    QTRY_COMPARE_WITH_TIMEOUT(logic->pages, QStringList{QString()}, 5000);

    // Without a logic a help request does nothing.
    m_tool.deleteLogic();
    AttachFailedError::viewDocumentation();
    // The Help button closes and deletes the box as well.
    QTRY_VERIFY_WITH_TIMEOUT(!box, 5000);
}

void TestAttachFailedError::withoutUserTheLogbookGetsIt()
{
    m_parser.interactive = false;
    // The spy has to exist before the error is reported, as it misses signals emitted earlier.
    QSignalSpy logged(Logbook::instance(), &Logbook::messageLogged);
    AttachFailedError::showError(QStringLiteral("x&y"));
    QVERIFY(!openBox());
    QCOMPARE(logged.size(), 1);
    const auto message = logged.first().at(0).value<LogMessage>();
    QCOMPARE(message.type(), LogMessage::Warning);
    // The ampersand appears as typed, so the logbook gets neither the escaping nor the tags of the
    // box's rich text.
    QVERIFY(message.text().contains(QStringLiteral("could not attach to processes on x&y.")));
    QVERIFY(!message.text().contains(QStringLiteral("<tt>")));
}

void TestAttachFailedError::controllerReportsThroughTheBox()
{
    // Goes through the logic rather than showError(), and must end in the same kind of box.
    m_tool.logic()->reportAttachFailed(QStringLiteral("node3"));
    QPointer<AttachFailedError> box = openBox();
    QVERIFY(box);
    QVERIFY(plain(box->text()).contains(QStringLiteral("processes on node3.")));
    box->button(QMessageBox::Ok)->click();
    QTRY_VERIFY_WITH_TIMEOUT(!box, 5000);
}

QTEST_MAIN(TestAttachFailedError)
#include "tst_attachfailederror.moc"
