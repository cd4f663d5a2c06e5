/*
 * Drives a real group panel through both ways its groups travel: as text through Saveable's save
 * and load, and as files through loadGroupFile or the menu. The tests build a GroupPanelSession,
 * bring it into a known state, load or save, and then compare the panel's rows with the groups
 * VProcessGroup holds, since the two must agree after a load. A text load is complete when it
 * returns. A file load goes on from the event loop while isLoading() is true, so those tests wait
 * for it, or end it early with another load, a save or a reset.
 */
#include "tst_kivprocessgroupwidgetfixture.h"

#include "common/mainwindow/groupcolours.h"
#include "common/widgets/tests/modalanswer.h"
#include "debugger/breakpoints/breakpoint.h"
#include "debugger/breakpoints/breakpointmodel.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// The panel's groups in group files and session files: what is written,
// how a file is read back into a real session, what bad files do, and the
// Save and Load entries with their file dialogs.
class TestKIVProcessGroupWidgetFiles : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs these slots as tests by their names. One ending in _data is no test of its own:
    // it fills the table for the slot with the same name before the suffix, so the two must be
    // renamed together.
    void exampleDocument();
    void roundTripKeepsGroups();
    void reading_data();
    void reading();
    void refusedDocumentsChangeNothing_data();
    void refusedDocumentsChangeNothing();
    void oneProcessChangesNoGroup();
    void manualRanks_data();
    void manualRanks();
    void carriageReturnsComeBack();
    void automaticRowsAreNotWritten();
    void breakpointsAreSetAgain();
    void saveAndLoadThroughTheMenu();
    void failedSaveIsReportedAndLeavesNoFile();
    void fileLoadInTurns();
};

namespace {

// Puts the children between the root tags as they stand, without escaping. Callers write
// references such as &#13; themselves, and can pass broken content on purpose.
QString document(const QString &children)
{
    return QStringLiteral("<?xml version=\"1.0\"?>\n<groups>") + children
            + QStringLiteral("</groups>\n");
}

// Must be called before the action that opens the dialog, because a modal dialog holds up the
// caller until it is answered. The name is captured by value, as the lambda runs after this
// function has returned.
void typeIntoFileDialog(QObject *context, const QString &name)
{
    // accept() is protected in QFileDialog but public in QDialog, hence the cast. The call is
    // virtual, so the file dialog's own accept() still runs.
    answerNextModal<QFileDialog>(context, [name](QFileDialog *dialog) {
        chooseFileInDialog(dialog, name);
        static_cast<QDialog *>(dialog)->accept();
    });
}

// The colour count a save writes.
int colourCount(KIVProcessGroupWidget &panel)
{
    // Reads the count from the saved text. A save finishes a file load that is still running, so
    // calling this in the middle of one would change what is being tested.
    const QString text = panel.Saveable::save();
    // 12 is the length of the opening tag, so from points at the first digit. The number ends at
    // the next '<': in "<colorcount>4</colorcount>" that leaves "4".
    const int from = text.indexOf(QStringLiteral("<colorcount>")) + 12;
    return text.mid(from, text.indexOf(QLatin1Char('<'), from) - from).toInt();
}

} // namespace

// Pins the exact text of a save, down to the indentation, the order of the elements and the line
// feed at the end. Any change to the format shows up here first.
void TestKIVProcessGroupWidgetFiles::exampleDocument()
{
    // Twelve processes instead of the default eight, since the group 0-3,8 needs a rank 8 to
    // exist.
    GroupPanelSession s(12);
    s.panel->addGroup(QStringLiteral("User Defined 1"), ranks("0-3,8"));
    s.panel->addGroup(QStringLiteral("Workers"), ranks("4-7"));
    const QString expected = QStringLiteral("<?xml version=\"1.0\"?>\n"
                                            "<groups>\n"
                                            "    <colorcount>4</colorcount>\n"
                                            "    <viewmode>AutomaticView</viewmode>\n"
                                            "    <group>\n"
                                            "        <name>User Defined 1</name>\n"
                                            "        <color>4289724362</color>\n"
                                            "        <processes>0-3,8</processes>\n"
                                            "    </group>\n"
                                            "    <group>\n"
                                            "        <name>Workers</name>\n"
                                            "        <color>4294963887</color>\n"
                                            "        <processes>4-7</processes>\n"
                                            "    </group>\n"
                                            "</groups>\n");
    QCOMPARE(s.panel->Saveable::save(), expected);
    // Colours are written as the decimal value of a QRgb, alpha in the top byte. 4289724362 is
    // 0xFFAFFFCA: alpha 255, red 0xAF = 175, green 255, blue 0xCA = 202.
    QCOMPARE(QColor(QRgb(4289724362u)), QColor(175, 255, 202));
    QCOMPARE(QColor(QRgb(4294963887u)), QColor(255, 242, 175));
}

// Takes a saved state, disturbs both the groups and the view, and loads the state back. Comparing
// a second save with the first also catches whatever the single checks leave out.
void TestKIVProcessGroupWidgetFiles::roundTripKeepsGroups()
{
    GroupPanelSession s;
    s.panel->addGroup(QStringLiteral("Workers"), ranks("4-7"));
    s.panel->addGroup(QStringLiteral("Evens"), ranks("0,2,4,6"));
    // A colour of the user's, as a file brings it.
    QVERIFY(s.panel->Saveable::load(document(QStringLiteral(
            "<group><name>Workers</name><processes>4-7</processes></group>"
            "<group><name>Evens</name><color>4278190335</color><processes>0,2,4,6</processes>"
            "</group>"))));
    // Changed before the save and again after it, so that the view found at the end can only have
    // come from the document.
    s.panel->setCurrentView(SummaryView);
    const QStringList rows = s.rows();
    const QString saved = s.panel->Saveable::save();

    s.panel->addGroup(QStringLiteral("Other"), ranks("1"));
    s.panel->setCurrentView(DetailedView);
    QVERIFY(s.panel->Saveable::load(saved));
    QCOMPARE(s.rows(), rows);
    // rows() is what the panel shows and groups() what VProcessGroup holds. A load that rebuilt
    // just one of them would leave breakpoints and rows with different ideas of a group.
    QCOMPARE(GroupPanelSession::groups(), rows);
    QCOMPARE(s.panel->getCurrentView(), SummaryView);
    const PListRow *evens = s.row("Evens");
    QVERIFY(evens);
    // 4278190335 is 0xFF0000FF, opaque blue. The file holds this one colour for the group; the
    // highlighted and faded shades have to be worked out again from it when the row is made.
    QCOMPARE(evens->getRowColor().rgb(), QRgb(4278190335u));
    QCOMPARE(evens->getRowColorHL(), getKIVSuperColor(QColor(QRgb(4278190335u))));
    QCOMPARE(evens->getRowColorFaded(), getKIVFadedColor(QColor(QRgb(4278190335u))));
    QCOMPARE(VProcessGroup::getGroup("Evens")->getColor().rgb(), QRgb(4278190335u));
    QCOMPARE(s.panel->Saveable::save(), saved);
}

void TestKIVProcessGroupWidgetFiles::reading_data()
{
    QTest::addColumn<QString>("children");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("colourCount");
    QTest::addColumn<int>("warnings");
    // Of the last row: as written, or the palette colour it took.
    QTest::addColumn<QString>("colour");

    // The session has ranks 0 to 7, so 100 is dropped and the rest of the list stays. W has no
    // colour of its own and takes palette colour 4 even though the file sets the count to 7.
    QTest::newRow("ranks outside the session")
            << "<colorcount>7</colorcount><group><name>W</name><processes>0-3,100</processes>"
               "</group>"
            << QStringList{"All:0-7", "W:0-3"} << 7 << 0 << "palette 4";
    // Strange elements, comments and loose text are passed over at both levels, inside the root
    // and inside a group, without a warning and without losing the known elements next to them.
    QTest::newRow("unknown elements and other nodes")
            << "<foo>1</foo><!-- note -->text<group><name>W</name><bar/>x<processes>1</processes>"
               "</group><groupaddcount>9</groupaddcount>"
            << QStringList{"All:0-7", "W:1"} << 4 << 0 << "palette 4";
    // Numbers that cannot be read count as 0. The colour then comes back as 4278190080, which is
    // 0xFF000000, opaque black, and not as a palette colour. V ends up with no rank and gets no
    // row.
    QTest::newRow("bad numbers")
            << "<colorcount>abc</colorcount><group><name>W</name><color>zz</color>"
               "<processes>2</processes></group><group><name>V</name><processes>x</processes>"
               "</group>"
            << QStringList{"All:0-7", "W:2"} << 0 << 0 << "4278190080";
    QTest::newRow("tags in any case")
            << "<ColorCount>5</ColorCount><GROUP><NAME>W</NAME><Processes>2</Processes></GROUP>"
            << QStringList{"All:0-7", "W:2"} << 5 << 0 << "palette 4";
    // A rank may stand in the name attribute, in any case, or in the element's text. 5, 6 and 1
    // are kept; 99, -1 and 42 lie outside 0 to 7 and are dropped, which leaves 1,5-6.
    QTest::newRow("process elements")
            << "<group><name>W</name><process name=\"5\"/><process NAME=\"6\"/><process>1</process>"
               "<process>99</process><process>-1</process><process name=\"42\"/></group>"
            << QStringList{"All:0-7", "W:1,5-6"} << 4 << 0 << "palette 4";
    // The second element adds to the group instead of replacing it or making another row: 1 and 2
    // become 1-2.
    QTest::newRow("a group named twice")
            << "<group><name>W</name><processes>1</processes></group>"
               "<group><name>W</name><processes>2</processes></group>"
            << QStringList{"All:0-7", "W:1-2"} << 4 << 0 << "palette 4";
    // The group keeps all its ranks whatever the file lists, but does take the file's colour. It
    // is the only row here, so the colour check on the last row falls on it.
    QTest::newRow("the group of all processes")
            << "<group><name>All</name><color>4278190335</color><processes>0-3</processes></group>"
            << QStringList{"All:0-7"} << 4 << 0 << "4278190335";
    // The name must come first, as the other children need a group to apply to. The processes and
    // the colour ahead of W give two warnings, and the process under the empty name gives the
    // third. Just the 3 after the name counts.
    QTest::newRow("children before the name")
            << "<group><processes>1</processes><color>1</color><name>W</name>"
               "<processes>3</processes></group><group><name></name><process>2</process></group>"
            << QStringList{"All:0-7", "W:3"} << 4 << 3 << "palette 4";
    // The first range is cut to the session's ranks, 0-7. V gets no row although its 6 is a valid
    // rank: a list with negative or backward ranges is not searched for its good parts.
    QTest::newRow("wide and odd ranges")
            << "<group><name>W</name><processes>0-2147483645</processes></group>"
               "<group><name>V</name><processes>-5--1,7-3,6</processes></group>"
            << QStringList{"All:0-7", "W:0-7"} << 4 << 0 << "palette 4";
}

// Loads one table row into a session that already has groups, then checks the rows, the colour
// count, the signals and the selection.
void TestKIVProcessGroupWidgetFiles::reading()
{
    QFETCH(QString, children);
    QFETCH(QStringList, rows);
    QFETCH(int, colourCount);
    QFETCH(int, warnings);
    QFETCH(QString, colour);
    GroupPanelSession s;
    // Every group but the first goes, automatic ones too.
    s.panel->addGroup(QStringLiteral("Old"), ranks("1"));
    s.panel->addGroup(QStringLiteral("Root"), ranks("0"), true);
    // Made after the groups above were added, so it counts the signals of the load alone. One is
    // expected for the whole load, however many groups the document has.
    QSignalSpy added(s.panel.get(), &KIVProcessGroupWidget::processAdded);
    // Each call expects one message, and Qt Test fails the test if an expected message never
    // comes. This proves that the warnings are given, besides keeping them out of the log.
    for (int i = 0; i < warnings; ++i)
        QTest::ignoreMessage(QtWarningMsg, "KIVProcessGroupWidget::load : no group name");
    QVERIFY(s.panel->Saveable::load(document(children)));
    QCOMPARE(s.rows(), rows);
    QCOMPARE(GroupPanelSession::groups(), rows);
    // The leading :: is needed because the fetched variable of the same name hides the helper
    // function here.
    QCOMPARE(::colourCount(*s.panel), colourCount);
    QCOMPARE(added.count(), 1);
    // "palette " is 8 characters long, so mid(8) is the index: "palette 4" becomes the value of
    // getKIVColor(4). Any other text is already a QRgb in decimal.
    if (colour.startsWith(QStringLiteral("palette ")))
        colour = QString::number(getKIVColor(colour.mid(8).toInt()).rgb());
    QCOMPARE(QString::number(s.panel->getRow(s.panel->getNumRows() - 1)->getRowColor().rgb()),
             colour);
    // The first process of the group of all processes is selected.
    QCOMPARE(s.panel->getSelectedRow(), s.row("All"));
    QCOMPARE(s.row("All")->getSelectedList(), ranks("0"));
}

void TestKIVProcessGroupWidgetFiles::refusedDocumentsChangeNothing_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("not XML") << "colorcount 3";
    QTest::newRow("empty") << "";
    // The colour count is complete before the text breaks off, yet it must not be applied. A
    // document has to be read to its end before anything in the panel is touched.
    QTest::newRow("cut short") << "<?xml version=\"1.0\"?>\n<groups><colorcount>3</colorcount>"
                                  "<group><name>W</na";
    QTest::newRow("another root") << "<?xml version=\"1.0\"?><breakpoints><colorcount>3"
                                     "</colorcount></breakpoints>";
    // Tags below the root match in any case, but the root itself has to be in lower case.
    QTest::newRow("root in capitals") << "<?xml version=\"1.0\"?><Groups><colorcount>3"
                                         "</colorcount></Groups>";
    // These characters are not allowed in XML 1.0, so the whole document is refused, not just the
    // group or the name that holds them.
    QTest::newRow("control characters in a group's name")
            << document(QStringLiteral("<group><name>Work\x02\x11s</name><processes>4-7"
                                       "</processes></group>"));
    QTest::newRow("a zero in the relabelling expression")
            << document(QStringLiteral("<manual>rank") + QChar(0)
                        + QStringLiteral("</manual>"));
    // This one is well-formed XML and its entity is tiny. It is the declaration that has it
    // refused, not an error in the text or the size of the expansion.
    QTest::newRow("entity declaration")
            << "<?xml version=\"1.0\"?><!DOCTYPE groups [<!ENTITY a \"aaaaaaaaaa\">]>"
               "<groups><colorcount>3</colorcount><group><name>&a;</name></group></groups>";
}

// Compares whole saves before and after, which covers the colour count and the view as well as the
// groups. Each text is tried as a string and then as a file.
void TestKIVProcessGroupWidgetFiles::refusedDocumentsChangeNothing()
{
    QFETCH(QString, text);
    GroupPanelSession s;
    s.panel->addGroup(QStringLiteral("Old"), ranks("1-2"));
    const QString before = s.panel->Saveable::save();
    QVERIFY(!s.panel->Saveable::load(text));
    QCOMPARE(s.panel->Saveable::save(), before);
    QCOMPARE(GroupPanelSession::groups(), s.rows());
    // Nor from the file menu.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("refused.kgf"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
    file.close();
    s.panel->loadGroupFile(path);
    // Checked without waiting: a refused file never starts the work in the event loop, so the
    // panel is not left disabled.
    QVERIFY(!s.panel->isLoading());
    QCOMPARE(s.panel->Saveable::save(), before);
}

// With a single process the group elements are skipped and no processAdded is sent, but the colour
// count, the view and the relabelling are still taken. The view's value is in lower case here, so
// it too is read in any case.
void TestKIVProcessGroupWidgetFiles::oneProcessChangesNoGroup()
{
    GroupPanelSession s(1);
    QSignalSpy added(s.panel.get(), &KIVProcessGroupWidget::processAdded);
    QVERIFY(s.panel->Saveable::load(document(QStringLiteral(
            "<colorcount>9</colorcount><viewmode>summaryview</viewmode><manual>x+1</manual>"
            "<group><name>W</name><processes>0</processes></group>"))));
    QCOMPARE(s.rows(), QStringList{QStringLiteral("All:0")});
    QCOMPARE(::colourCount(*s.panel), 9);
    QCOMPARE(s.panel->getCurrentView(), SummaryView);
    QVERIFY(s.panel->isRanksChanged());
    QCOMPARE(s.panel->manualRanksExpression(), QStringLiteral("x+1"));
    QCOMPARE(added.count(), 0);
}

void TestKIVProcessGroupWidgetFiles::manualRanks_data()
{
    QTest::addColumn<QString>("manual");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QString>("expression");
    // Turning relabelling off leaves the expression set earlier in place, so "rank+1" is still
    // there.
    QTest::newRow("no") << "no" << false << "rank+1";
    QTest::newRow("yes") << "yes" << true << "";
    QTest::newRow("expression") << "x[0]" << true << "x[0]";
    // Only "no" and "yes" in lower case are keywords. Anything else is taken as an expression,
    // including "No".
    QTest::newRow("No is an expression") << "No" << true << "No";
}

void TestKIVProcessGroupWidgetFiles::manualRanks()
{
    QFETCH(QString, manual);
    QFETCH(bool, changed);
    QFETCH(QString, expression);
    GroupPanelSession s;
    // Starts with relabelling on and an expression set, so that "no" has something to turn off and
    // "yes" something to clear.
    s.panel->setRanksChanged(true, QStringLiteral("rank+1"));
    QVERIFY(s.panel->Saveable::load(
            document(QStringLiteral("<manual>%1</manual>").arg(manual))));
    QCOMPARE(s.panel->isRanksChanged(), changed);
    QCOMPARE(s.panel->manualRanksExpression(), expression);
    const QString saved = s.panel->Saveable::save();
    // The element is written only while relabelling is on. When the expression is empty it may
    // come out as <manual/>, which the check below allows for.
    QCOMPARE(saved.contains(QStringLiteral("<manual>")), changed);
    if (changed)
        QVERIFY(saved.contains(QStringLiteral("<manual>%1</manual>").arg(expression))
                || (expression.isEmpty() && saved.contains(QStringLiteral("<manual/>"))));
}

// A reader would turn them into line feeds, so that a saved file named
// another group.
void TestKIVProcessGroupWidgetFiles::carriageReturnsComeBack()
{
    GroupPanelSession s;
    const QString name = QStringLiteral("a\rb\r\nc");
    // The returns are given as &#13; because XML readers turn a plain return, or a return with a
    // line feed, into one line feed. A save has to write the reference again, or the name would
    // differ after the next load.
    QVERIFY(s.panel->Saveable::load(document(QStringLiteral(
            "<manual>x&#13;y</manual><group><name>a&#13;b&#13;&#10;c</name>"
            "<processes>1</processes></group>"))));
    QVERIFY(s.row(name));
    const QString saved = s.panel->Saveable::save();
    QVERIFY(s.panel->Saveable::load(saved));
    QCOMPARE(s.rows(), (QStringList{"All:0-7", name + ":1"}));
    QCOMPARE(s.panel->Saveable::save(), saved);
    QVERIFY(saved.contains(QStringLiteral("<manual>x&#13;y</manual>")));
}

void TestKIVProcessGroupWidgetFiles::automaticRowsAreNotWritten()
{
    GroupPanelSession s;
    // The third argument marks the group as an automatic one. Root must be absent from the save
    // while Mine, added in the plain way, is present.
    s.panel->addGroup(QStringLiteral("Root"), ranks("0"), true);
    s.panel->addGroup(QStringLiteral("Mine"), ranks("1-2"));
    const QString saved = s.panel->Saveable::save();
    QVERIFY(saved.contains(QStringLiteral("<name>Mine</name>")));
    QVERIFY(!saved.contains(QStringLiteral("Root")));
    QVERIFY(!saved.contains(QStringLiteral("<name>All</name>")));
}

// A load replaces the groups that breakpoints refer to. The breakpoint has to come back on the new
// Workers group and be sent for its new ranks, 1-2 instead of 4-7.
void TestKIVProcessGroupWidgetFiles::breakpointsAreSetAgain()
{
    GroupPanelSession s;
    s.panel->addGroup(QStringLiteral("Workers"), ranks("4-7"));
    BreakpointModel model;
    Breakpoint *breakpoint = Breakpoint::createBreakpoint(
            QStringLiteral("/src/solve.c"), 12, QString(), QString(), QStringLiteral("Workers"),
            LanguageAuto, false, true);
    QVERIFY(breakpoint && breakpoint->isValid());
    model.addBreakpoint(breakpoint, true);
    // Forgets what setting the breakpoint sent, so the commands found below come from the load
    // alone.
    s.fixture->backend.clearSent();

    QVERIFY(s.panel->Saveable::load(document(
            QStringLiteral("<group><name>Workers</name><processes>1-2</processes></group>"))));
    QCOMPARE(model.getBreakpoints().size(), 1);
    // Looked up afresh in the model: the pointer from before the load is not used again, as the
    // breakpoint is taken out and set anew.
    const Breakpoint *again = model.getBreakpoints().first();
    QCOMPARE(again->getGroup(), VProcessGroup::getGroup("Workers"));
    QCOMPARE(again->getAppliesToRanks(), ranks("1-2"));
    const QList<ScriptedBackend::Sent> added =
            s.fixture->backend.sentNamed(QStringLiteral("add breakpoint"));
    QVERIFY(!added.isEmpty());
    QCOMPARE(added.last().nodes, ranks("1-2"));
    QVERIFY(!s.fixture->backend.sentNamed(QStringLiteral("delete breakpoint")).isEmpty());
}

void TestKIVProcessGroupWidgetFiles::saveAndLoadThroughTheMenu()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("mine.kgf"));
    GroupPanelSession s;
    s.panel->addGroup(QStringLiteral("Workers"), ranks("4-7"));
    const QStringList rows = s.rows();

    // The answer is set up first, since choosing the entry opens the dialog and does not return
    // until it is closed.
    typeIntoFileDialog(this, path);
    QMenu *menu = s.openMenu(nullptr, -1);
    choose(menu, entry(menu, QStringLiteral("Save groups...")));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()), s.panel->Saveable::save());
    file.close();

    s.panel->addGroup(QStringLiteral("Other"), ranks("1"));
    typeIntoFileDialog(this, path);
    menu = s.openMenu(nullptr, -1);
    choose(menu, entry(menu, QStringLiteral("Load groups...")));
    // The groups are made from the event loop, the panel disabled meanwhile.
    QVERIFY(s.panel->isLoading());
    QVERIFY(!s.panel->isEnabled());
    QTRY_VERIFY(!s.panel->isLoading());
    QVERIFY(s.panel->isEnabled());
    // Checked on its own, since a panel can be enabled again and still have its repainting
    // switched off.
    QVERIFY(s.panel->updatesEnabled());
    QCOMPARE(s.rows(), rows);
    QCOMPARE(GroupPanelSession::groups(), rows);

    // A file that is no group file changes nothing, and says nothing.
    const QString junk = dir.filePath(QStringLiteral("junk.kgf"));
    QFile junkFile(junk);
    QVERIFY(junkFile.open(QIODevice::WriteOnly));
    junkFile.write("\x01\x02 not a group file");
    junkFile.close();
    QObject watch;
    // Stays false unless a message box opens. A failed save does show one, so the silence here is
    // a difference between loading and saving.
    bool boxShown = false;
    answerNextModal<QMessageBox>(&watch, [&boxShown](QMessageBox *box) {
        boxShown = true;
        box->reject();
    });
    typeIntoFileDialog(this, junk);
    menu = s.openMenu(nullptr, -1);
    choose(menu, entry(menu, QStringLiteral("Load groups...")));
    QVERIFY(!s.panel->isLoading());
    QCOMPARE(s.rows(), rows);
    QVERIFY(!boxShown);
}

void TestKIVProcessGroupWidgetFiles::failedSaveIsReportedAndLeavesNoFile()
{
    // A folder where no file can be made, not even by root.
    const QString name = QStringLiteral("strix-groups-test.kgf");
    const QString path = QStringLiteral("/proc/") + name;
    GroupPanelSession s;
    s.panel->addGroup(QStringLiteral("Workers"), ranks("4-7"));
    QString text;
    // Two answers are set up in the order they are needed: the file dialog first, then the message
    // box that reports the failure, whose text is kept for the checks.
    typeIntoFileDialog(this, path);
    clickNextMessageBox(this, QMessageBox::Ok, &text);
    QMenu *menu = s.openMenu(nullptr, -1);
    choose(menu, entry(menu, QStringLiteral("Save groups...")));
    QVERIFY2(text.contains(QStringLiteral("could not write the group file")), qPrintable(text));
    QVERIFY(text.contains(name));
    QVERIFY(!QFileInfo::exists(path));
}

// Covers every way a running file load can end: by itself, through another load, through a save,
// and through a reset from outside or from one of its own signals. All the cases share one file of
// 600 groups.
void TestKIVProcessGroupWidgetFiles::fileLoadInTurns()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("many.kgf"));
    QString children;
    // Group i gets rank i % 8, so each rank is within the session and no group is dropped for
    // being empty. The last one is G599 with rank 7, as 599 = 74 * 8 + 7.
    for (int i = 0; i < 600; ++i)
        children += QStringLiteral("<group><name>G%1</name><processes>%2</processes></group>")
                            .arg(i)
                            .arg(i % 8);
    {
        // The block closes the file, and so flushes it, before any session reads it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(document(children).toUtf8());
    }

    // Left to the event loop, over several turns for this many groups.
    {
        GroupPanelSession s;
        s.panel->addGroup(QStringLiteral("Old"), ranks("1"));
        QSignalSpy added(s.panel.get(), &KIVProcessGroupWidget::processAdded);
        s.panel->loadGroupFile(path);
        QVERIFY(s.panel->isLoading());
        // Longer than the usual five seconds, to give slow machines time for all the turns.
        QTRY_VERIFY_WITH_TIMEOUT(!s.panel->isLoading(), 20000);
        // The 600 groups of the file and the group of all processes; Old is gone. The signal still
        // comes once, not once per turn.
        QCOMPARE(s.panel->getNumRows(), 601);
        QCOMPARE(VProcessGroup::getTotal(), 601);
        QCOMPARE(s.rows().at(1), QStringLiteral("G0:0"));
        QCOMPARE(s.rows().last(), QStringLiteral("G599:7"));
        QCOMPARE(added.count(), 1);
    }

    // Finished by a load of the session's own: that one runs after it.
    {
        GroupPanelSession s;
        s.panel->loadGroupFile(path);
        QVERIFY(s.panel->isLoading());
        QVERIFY(s.panel->Saveable::load(document(
                QStringLiteral("<group><name>W</name><processes>1</processes></group>"))));
        QVERIFY(!s.panel->isLoading());
        QVERIFY(s.panel->isEnabled());
        // None of the file's 600 groups is left, and none may turn up later, because the first
        // load was brought to its end before the second began.
        QCOMPARE(s.rows(), (QStringList{QStringLiteral("All:0-7"), QStringLiteral("W:1")}));
        QCOMPARE(GroupPanelSession::groups(), s.rows());
    }

    // Finished by a save, which writes every group of the file.
    {
        GroupPanelSession s;
        s.panel->loadGroupFile(path);
        QVERIFY(s.panel->isLoading());
        const QString saved = s.panel->Saveable::save();
        QVERIFY(!s.panel->isLoading());
        // The closing bracket in the search text keeps the root <groups> out of the count.
        QCOMPARE(saved.count(QStringLiteral("<group>")), 600);
    }

    // Given up by a reset: the breakpoints it took are set again.
    {
        GroupPanelSession s;
        s.panel->addGroup(QStringLiteral("Workers"), ranks("4-7"));
        BreakpointModel model;
        model.addBreakpoint(Breakpoint::createBreakpoint(QStringLiteral("/src/solve.c"), 12,
                                                         QString(), QString(),
                                                         QStringLiteral("All"), LanguageAuto,
                                                         false, true),
                            true);
        s.panel->loadGroupFile(path);
        QVERIFY(s.panel->isLoading());
        // A load takes the breakpoints out at its start and sets them again at its end. In between
        // the model is empty, so a load that is given up has to put them back itself.
        QVERIFY(model.getBreakpoints().isEmpty());
        s.panel->reset();
        QVERIFY(!s.panel->isLoading());
        QVERIFY(s.panel->isEnabled());
        QCOMPARE(model.getBreakpoints().size(), 1);
        // Nothing of it runs later.
        s.panel->addGroup(QStringLiteral("All"), true);
        // Lets the event loop run, so that a turn still waiting would have its chance to add rows.
        // The single row is the one added just above.
        QTest::qWait(50);
        QCOMPARE(s.panel->getNumRows(), 1);
    }

    // Reset by a listener while a slice runs: the load ends there.
    {
        GroupPanelSession s;
        int heard = 0;
        // The reset comes from inside the loop that makes the groups. After sending a signal the
        // load has to notice that it was ended, or it would go on adding rows to an emptied panel.
        connect(s.panel.get(), qOverload<>(&KIVProcessGroupWidget::groupAdded), this,
                [&heard, &s] {
                    if (++heard == 10)
                        s.panel->reset();
                });
        s.panel->loadGroupFile(path);
        QTRY_VERIFY(!s.panel->isLoading());
        QVERIFY(s.panel->isEnabled());
        QCOMPARE(s.panel->getNumRows(), 0);
        // No further signal after the tenth: the slice stops at once and does not finish its share
        // of the groups.
        QCOMPARE(heard, 10);
    }
}

QTEST_MAIN(TestKIVProcessGroupWidgetFiles)
#include "tst_kivprocessgroupwidgetfiles.moc"
