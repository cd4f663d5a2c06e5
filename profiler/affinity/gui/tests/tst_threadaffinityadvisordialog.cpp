/*
 * Drives the thread affinity advisor dialog from outside. Builders turn compact text such as "0-3"
 * into topologies, processes and threads, the data passes through its XML form into a profile, and
 * a dialog opened on that profile is read back through its named child widgets. A typical test
 * waits for the exemplar list, which a timer fills, selects a process row to fill the thread
 * table, and then compares table text, item colours and selections. A fresh configuration store
 * surrounds each run, and changes to its settings reach an open dialog only when queued events are
 * delivered.
 */
#include "profiler/affinity/gui/threadaffinityadvisordialog.h"

#include "common/config/kivconfig.h"
#include "common/config/lumconfig.h"
#include "common/utils/compactset.h"
#include "common/utils/suiteenv.h"
#include "common/widgets/nodetopologyview.h"
#include "common/widgets/tests/modalanswer.h"
#include "debugger/values/nodecputopology.h"
#include "profiler/affinity/gui/threadaffinityadvisoroptions.h"
#include "profiler/affinity/threadaffinitycomment.h"
#include "profiler/affinity/threadaffinityexemplaranalyser.h"
#include "profiler/profile/profilerdata.h"
#include "exampleprofiles/cputopologytext.h"
#include "exampleprofiles/exampleaffinity.h"
#include "testing/hostcputopology.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QHeaderView>
#include <QScrollBar>
#include <QSplitter>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextDocument>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// A thread as "tid@pus", the PUs in compact form over mask bits (logical
// indexes); "~" after the tid gives classification 1.
struct ThreadText
{
    int tid;
    QString pus;
    // 1 is the value the tests use for a thread the back end left out: its row starts unchecked
    // and its PUs stay unshaded until the user ticks it.
    int classification = 0;
    // Decides how the row reads: OpenMPThread gives "OpenMP (LWP 11)", MainThread "Main thread
    // (LWP 11)" and PThread "pthread (LWP 11)".
    TAA::ThreadType type = TAA::OpenMPThread;
};

// Builds a mask from compact text: "0-3,12" sets bits 0 to 3 and bit 12. Empty text and text that
// does not parse both give an empty mask, so a slip in a test's text appears as a thread bound to
// no PU and not as an error here.
AffinityMask maskOf(const QString &bits)
{
    AffinityMask mask;
    CompactSet<int> set;
    if (!bits.isEmpty() && set.fromString(bits)) {
        for (auto range = set.begin(); range != set.end(); ++range) {
            // Ranges are half open: "0-1" arrives with first 0 and end 2. The limit on bit ends
            // the loop at the mask's width, where setBit would ignore the rest of a wide range in
            // any case.
            for (int bit = (*range).first; bit < (*range).end && bit < AffinityMask::Bits; ++bit)
                mask.setBit(bit);
        }
    }
    return mask;
}

// Builds one process record with its variables and threads. The rank comes first here and the pid
// second, while the record's constructor takes the pid first; both are int, so an exchange would
// compile and show only in the row texts and colours.
ThreadAffinityProcessData process(int rank, int pid, const QVector<ThreadText> &threads,
                                  const QMap<QString, QString> &variables = {},
                                  const QString &command = QStringLiteral("./solver"))
{
    ThreadAffinityProcessData result(pid, rank, command);
    for (auto it = variables.cbegin(); it != variables.cend(); ++it)
        result.insertEnvironmentVariable(it.key(), it.value());
    for (const ThreadText &thread : threads)
        result.addThreadData(TypesafeIndex<ThreadUniqueIdTag>(thread.tid), thread.type,
                             maskOf(thread.pus), thread.classification);
    return result;
}

// The topology id is the key under which addNodeCpuTopologyData stored the node's topology. An id
// with nothing stored under it, such as 7 in missingTopology, gives a node whose processes are
// listed but whose drawing stays empty.
ThreadAffinityExemplar exemplar(unsigned int topologyId, const QString &node,
                                const QVector<ThreadAffinityProcessData> &processes)
{
    ThreadAffinityExemplar result(topologyId, node);
    for (const ThreadAffinityProcessData &p : processes)
        result.addProcessData(p);
    return result;
}

// The data as our own writer writes it and our reader reads it back.
ThreadAffinityData roundTrip(const ThreadAffinityData &data)
{
    QByteArray xml;
    {
        // The inner scope ends the writer before its bytes are read.
        QXmlStreamWriter writer(&xml);
        data.writeXml(writer);
    }
    QXmlStreamReader reader(xml);
    // A new reader stands before the start of the document; this moves it onto the root element
    // before readXml takes over.
    reader.readNextStartElement();
    ThreadAffinityData read;
    QString error;
    // A failed read only warns, and whatever was read so far is handed back. The calling test then
    // goes on, so this warning in the log is the place to look when its comparisons fail for no
    // apparent reason.
    if (!read.readXml(reader, &error))
        qWarning("reading the affinity data back failed: %s", qPrintable(error));
    return read;
}

std::unique_ptr<ProfilerData> profileOf(const ThreadAffinityData &data,
                                        const QString &command = QStringLiteral("mpirun ./solver"))
{
    // The caller owns the profile while the dialog gets a bare pointer to it. The tests therefore
    // declare the profile before the dialog, so that it is destroyed after it.
    auto profile = std::make_unique<ProfilerData>();
    profile->setThreadAffinityData(roundTrip(data));
    profile->setCommandLine(command);
    return profile;
}

// One snapshot of one exemplar node over a topology from compact text.
ThreadAffinityData oneNode(const QString &topology,
                           const QVector<ThreadAffinityProcessData> &processes,
                           TAA::Phase phase = TAA::FinalizePhase)
{
    ThreadAffinityData data;
    // The id 1 has to match the one given to the exemplar below, or the node would have no
    // topology. release() gives up the pointer, so the data has the tree from here on.
    data.addNodeCpuTopologyData(1, cpuTopologyFromText(topology).release());
    ThreadAffinitySnapshot snapshot(phase);
    snapshot.addExemplar(exemplar(1, QStringLiteral("node1"), processes));
    data.addSnapshotData(snapshot);
    return data;
}

// A machine of one-PU cores whose PUs have these OS indexes, in logical
// order, with the mapping that says so.
NodeCpuTopology *osNumberedTopology(const QList<int> &osIndexes)
{
    auto *root
        = new NodeCpuTopology(-1, 0, 0, 0, 0, QStringLiteral("Machine"), QString(), QString());
    QMap<int, int> mapping;
    for (int logical = 0; logical < osIndexes.size(); ++logical) {
        auto *core = new NodeCpuTopology(0, 2, quint32(logical), quint32(logical), 1, QString(),
                                         QString(), QString());
        // The third argument is the logical index and the fourth the OS index: for {8, 9, 10, 11}
        // the second core gets a PU with logical index 1 and OS index 9.
        core->addChild(new NodeCpuTopology(0, 3, quint32(logical), quint32(osIndexes.at(logical)),
                                           2, QString(), QString(), QString()));
        root->addChild(core);
        // The mapping runs from OS index to logical index, 8 to 0 and 9 to 1 in the same example.
        // An OS index given twice would overwrite the earlier entry, so the list has to be free of
        // duplicates.
        mapping.insert(osIndexes.at(logical), logical);
    }
    root->setHwlocMapping(mapping);
    return root;
}

// Finds a descendant by object name and type, at whatever depth; the result is null when either
// does not match. The names are thus part of what the dialog has to keep, and T must be the
// widget's class or a base of it.
template<typename T> T *child(QObject *dialog, const char *name)
{
    return dialog->findChild<T *>(QLatin1String(name));
}

// Maps the labels in the drawing to their items. Items with equal labels collapse into one entry,
// so only a label that is unique in the drawing names a definite item. The map holds plain
// pointers into the scene, which is why the tests call this again after a change that may rebuild
// the drawing.
QMap<QString, NodeTopologyItem *> itemsByLabel(QDialog *dialog)
{
    QMap<QString, NodeTopologyItem *> result;
    auto *view = child<NodeTopologyView>(dialog, "mTopologyView");
    for (QGraphicsItem *item : view->scene()->items()) {
        // toGraphicsObject gives null for plain items such as the label texts, and qobject_cast
        // passes null through, so those drop out here.
        if (auto *node = qobject_cast<NodeTopologyItem *>(item->toGraphicsObject())) {
            if (!node->label().isEmpty())
                result.insert(node->label(), node);
        }
    }
    return result;
}

// A cell without an item reads as an empty string, so the list has as many entries as the table
// has rows and a comparison also checks the row count.
QStringList column(QTableWidget *table, int col)
{
    QStringList result;
    for (int row = 0; row < table->rowCount(); ++row)
        result << (table->item(row, col) ? table->item(row, col)->text() : QString());
    return result;
}

// Looks at column 0 alone, as its text identifies the row. In the process table the second column
// cannot be selected at all.
QStringList selectedRows(QTableWidget *table)
{
    QStringList result;
    for (int row = 0; row < table->rowCount(); ++row) {
        if (table->item(row, 0) && table->item(row, 0)->isSelected())
            result << table->item(row, 0)->text();
    }
    return result;
}

// Follows the key order of the map, which is the order of strings and not of numbers: "10" comes
// before "2".
QStringList selectedLabels(QDialog *dialog)
{
    QStringList result;
    for (NodeTopologyItem *item : itemsByLabel(dialog)) {
        if (item->isSelected())
            result << item->label();
    }
    return result;
}

// Waits until the exemplar list is filled (it follows the slider after 1 ms).
bool waitForExemplars(QDialog *dialog, int count)
{
    auto *list = child<QListWidget>(dialog, "mExemplarNodesList");
    // Runs the event loop while it polls and gives up after two seconds. A count the list already
    // has returns at once, so this cannot show a change between two snapshots with equally many
    // exemplars; uncheckingAThreadLeavesItOut waits for the selected record there.
    return QTest::qWaitFor([&]() { return list->count() == count; }, 2000);
}

// Clicks a thread row's check box the way the user does.
void clickCheckBox(QTableWidget *table, int row)
{
    QTableWidgetItem *item = table->item(row, 0);
    // Where the box sits inside the cell depends on the widget style, so the style is asked. It
    // needs the cell's rectangle and the flag for a check indicator to work out the place.
    QStyleOptionViewItem option;
    option.initFrom(table);
    option.rect = table->visualItemRect(item);
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    option.checkState = item->checkState();
    const QRect box
        = table->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, table);
    // visualItemRect gives viewport coordinates and item views take their mouse events on the
    // viewport, so the click has to be sent there and not to the table itself.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
}

// Hides one thread, for the review the dialog's commentary must match.
class HidingFilter : public DefaultThreadAffinityThreadFilter
{
public:
    explicit HidingFilter(int tid)
        : m_tid(tid)
    {
    }
    // The other threads still go through the default rule, so this filter differs from the
    // dialog's starting state by one thread alone.
    bool isThreadDisplayed(const ThreadAffinityThreadData *thread) const override
    {
        return thread->tid().value() != m_tid
            && DefaultThreadAffinityThreadFilter::isThreadDisplayed(thread);
    }

private:
    int m_tid;
};

QString plainCommentary(const ThreadAffinityExemplar &exemplar, const ThreadAffinityData &data,
                        const ThreadAffinityThreadFilter &filter)
{
    // Produces the commentary without the dialog: a view of the exemplar through the filter, the
    // analyser's review of that view, and the comments joined into one HTML text. Comparing the
    // browser with it shows whether the dialog passed its check boxes on to the review.
    const ThreadAffinityExemplarView view(exemplar, data, filter, false);
    QStringList texts;
    for (const ThreadAffinityCommentPtr &comment :
         ThreadAffinityExemplarAnalyser().review(view, data))
        texts << comment->comment();
    // QTextBrowser keeps its text in a QTextDocument as well, so markup, entities and line breaks
    // turn into plain text by the same rules on both sides of the comparison.
    QTextDocument document;
    document.setHtml(texts.join(QLatin1Char('\n')));
    return document.toPlainText();
}

// How well one colour reads on the other, from 1 to 21, by the relative
// luminance of each.
double contrast(const QColor &a, const QColor &b)
{
    // The three weights add up to 1, so white has luminance 1 and black 0; pure red has 0.2126.
    const auto luminance = [](const QColor &colour) {
        const auto linear = [](double c) {
            // Undoes the gamma encoding of one channel, given as 0 to 1; the darkest values lie on
            // the straight part of the curve.
            return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF())
            + 0.0722 * linear(colour.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter. Black and
    // white give 1.05 / 0.05 = 21, two equal colours give 1, and red on black gives 0.2626 / 0.05,
    // about 5.3.
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

// The view as it shows once the drawing has laid itself out and the view
// has followed its extent.
QImage settledGrab(QGraphicsView *view)
{
    // Grabs until two pictures in a row are equal, ten at most, because painting itself can still
    // move items. The first round cannot end the loop, as last is a null image then. A drawing
    // that keeps changing yields the tenth picture.
    QImage last;
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::processEvents();
        const QImage now = view->viewport()->grab().toImage();
        if (now == last)
            break;
        last = now;
    }
    return last;
}

// Where an item's label shows in the view's viewport.
QRect labelInView(QGraphicsView *view, NodeTopologyItem *item)
{
    for (QGraphicsItem *child : item->childItems()) {
        // A simple text item is no QObject, so qobject_cast cannot be used on it. An item whose
        // label is not drawn falls through to a null rectangle; QRect::contains is false for that,
        // so a caller that checks containment fails on a missing label.
        auto *text = dynamic_cast<QGraphicsSimpleTextItem *>(child);
        if (text && text->text() == item->label())
            return view->mapFromScene(text->sceneBoundingRect()).boundingRect();
    }
    return QRect();
}

// The colour most pixels of the area have.
QColor commonest(const QImage &picture, const QRect &area)
{
    // Over a label the box's fill covers more pixels than the strokes of the digits, so the
    // commonest colour is the backdrop the text has to stand out from.
    QHash<QRgb, int> counts;
    // Clipping keeps the pixel reads inside the picture. An area wholly outside counts nothing and
    // gives black.
    const QRect inside = area.intersected(picture.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[picture.pixel(x, y)];
    }
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        // Between colours with equally many pixels the first one in hash order wins, so the answer
        // is definite only where one colour clearly prevails.
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    }
    return QColor::fromRgb(best);
}

// Where a widget's text ends, in the dialog: the label's right edge when
// it wraps, else the end of its one line.
int textRight(QWidget *dialog, QLabel *label)
{
    const int left = label->mapTo(dialog, QPoint(0, 0)).x();
    const int advance = label->fontMetrics().horizontalAdvance(label->text());
    // A label may be wider than its text, so the text's own advance counts, limited by the label's
    // edge: 80 pixels of text in a label 200 wide at x 10 end at 90. This takes the text to begin
    // at the label's left edge.
    return label->wordWrap() ? left + label->width() : left + qMin(advance, label->width());
}

// The label shows its whole text: one line wide enough, or wrapped lines
// high enough.
bool showsWhole(QLabel *label)
{
    // heightForWidth gives the height the wrapped text needs at the present width; a smaller label
    // would cut off its last lines.
    if (label->wordWrap())
        return label->heightForWidth(label->width()) <= label->height();
    return label->fontMetrics().horizontalAdvance(label->text()) <= label->width();
}

// Every column of the table shows whole inside its viewport.
QString cutColumns(QTableWidget *table)
{
    // sizeHintForColumn is public in QAbstractItemView but protected in QTableView, so it has to
    // be called through the base class.
    const QAbstractItemView *view = table;
    // Collects one description for each column that is cut, and the result is empty when none is.
    // Being text and not a bool, it puts the widths into the message of a failed comparison.
    QStringList cut;
    for (int column = 0; column < table->columnCount(); ++column) {
        const int right = table->columnViewportPosition(column) + table->columnWidth(column);
        // A column counts as cut when it is narrower than its contents ask for, or when its right
        // edge passes the viewport: one starting at 80 with width 50 ends at 130 and is cut in a
        // viewport of 120.
        if (table->columnWidth(column) < view->sizeHintForColumn(column)
            || right > table->viewport()->width())
            cut << QStringLiteral("column %1: %2 wide of %3, ends at %4 of %5")
                       .arg(column)
                       .arg(table->columnWidth(column))
                       .arg(view->sizeHintForColumn(column))
                       .arg(right)
                       .arg(table->viewport()->width());
    }
    if (table->horizontalScrollBar()->isVisible())
        cut << QStringLiteral("scrolled sideways");
    return cut.join(QStringLiteral("; "));
}

// Goes through the event queue a few times without waiting, so that a notice queued by a settings
// change arrives along with events it queues in turn. It does not wait for timers to fall due;
// waitForExemplars serves for that.
void deliver()
{
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace

// The advisor over profiles of our own writing, offscreen, with the real
// topology view and configuration store.
class TestThreadAffinityAdvisorDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void form();
    void noSnapshots();
    void sliderOverPhases();
    void rowsCarryTheProfilesOwnRecords();
    // A slot with the suffix _data fills a table for the slot of the same name, which then runs
    // once for each row, with init and cleanup around each run.
    void puPadding_data();
    void puPadding();
    void palettes_data();
    void palettes();
    void processRows();
    void sharedPusAreMarked();
    void uncheckingAThreadLeavesItOut();
    void processVariables();
    void launcherTablesKeepNamesBesideValues();
    void storageDisks_data();
    void storageDisks();
    void openclCoProcessorsAreNotDrawn();
    void detailsShowAsWritten();
    void commentaryLinks_data();
    void commentaryLinks();
    void clickingAPuSelectsItsThreads();
    void missingTopology();
    void topologiesLackingObjects_data();
    void topologiesLackingObjects();
    void logicalIndexes();
    void helpAndOptions();
    void thisMachine();
    void puNumbersReadOnTheirBoxes();
    void paneTitlesStandApart();
    void bindingsShowWhole();
    void highlightKeepsTheNodeInView();

private:
    // Valid between init and cleanup only, as the store behind it is made anew for each run.
    LUMConfig *settings() const { return m_config->getLUMConfig(); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<KIVConfig> m_config;
};

void TestThreadAffinityAdvisorDialog::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // Both directories lie below the temporary one, so a test leaves the user's own settings alone
    // and its changes do not carry over to the next run.
    m_config = std::make_unique<KIVConfig>(m_dir->filePath("system"), m_dir->filePath("user"));
    // The variable may come from the surrounding shell, or from a storageDisks row that failed and
    // returned before its own clearing at the end.
    qunsetenv("STRIX_TOPOLOGY_VIEW_STORAGE_DISK_DRAW_THRESHOLD");
    discardEnvCache();
}

void TestThreadAffinityAdvisorDialog::cleanup()
{
    // The store goes first, while the directory it was opened on still exists. The order of the
    // members gives the same when the fixture itself is destroyed.
    m_config.reset();
    m_dir.reset();
}

void TestThreadAffinityAdvisorDialog::form()
{
    QWidget parent;
    const auto profile = profileOf(oneNode(QStringLiteral("core:2 pu:1"), {}));
    // The parent is declared first so that the dialog is destroyed before it; the other way round
    // the parent would delete a child that lives on the stack.
    ThreadAffinityAdvisorDialog dialog(profile.get(), &parent);
    QCOMPARE(dialog.parent(), &parent);
    QCOMPARE(dialog.objectName(), QStringLiteral("ThreadAffinityAdvisorDialog"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Thread Affinity Advisor"));
    QCOMPARE(dialog.size(), QSize(1025, 770));
    QVERIFY(!dialog.isModal());
    // Non-null only when the filter interface is among the dialog's bases. The dialog is itself
    // the filter that decides which threads count, which is why other tests call isThreadDisplayed
    // on it.
    QVERIFY(dialog.qt_metacast("DefaultThreadAffinityThreadFilter"));
    for (const char *name : {"mCommandGroupBox",
                             "mCommentarySplitter",
                             "mHorizontalSplitter",
                             "mEnvVarsGroupBox",
                             "mEnvVarSplitter",
                             "mGlobalEnvVarWidget",
                             "mProcessSpecificWidget",
                             "mTopologyGroupBox",
                             "mLocationGroupBox",
                             "mLocationGroupBoxSplitter",
                             "mExemplarNodesWidget",
                             "mProcessesOnNodeWidget",
                             "mThreadsInProcessWidget",
                             "mCommentaryGroupBox",
                             "mWarningBox",
                             "mButtonsBox",
                             "mSnapshotLabelLibraryLoadPage",
                             "mSnapshotLabelInitPage",
                             "mSnapshotLabelFinalizePage",
                             "mSnapshotLabelUnknownPage"})
        QVERIFY2(dialog.findChild<QWidget *>(QLatin1String(name)), name);
    // The phase names are labels on the pages of a stacked widget; sliderOverPhases goes through
    // how the pages are turned.
    QCOMPARE(child<QLabel>(&dialog, "mSnapshotLabelInit")->text(),
             QStringLiteral("Initialisation"));
    // Plain text keeps markup in an object's own name or details from being rendered;
    // detailsShowAsWritten feeds it such text.
    QCOMPARE(child<QLabel>(&dialog, "mTopologyDetailsLabel")->textFormat(), Qt::PlainText);
    QCOMPARE(child<QTabWidget>(&dialog, "mEnvVarsTabWidget")->currentWidget()->objectName(),
             QStringLiteral("mOmpEnvVars"));
    QCOMPARE(child<QLineEdit>(&dialog, "mProcessCommandLineEdit")->placeholderText(),
             QStringLiteral("Select an individual process"));
    QCOMPARE(child<QLineEdit>(&dialog, "mCommandLineEdit")->text(),
             QStringLiteral("mpirun ./solver"));
    // isHidden asks for the label's own state. isVisible would be false for each child here, as
    // the dialog has not been shown.
    QVERIFY(child<QLabel>(&dialog, "mLogicalIndexWarningLabel")->isHidden());
    // The links in the commentary are commands for commentaryClicked and not addresses, so the
    // browser must not try to load them itself.
    QVERIFY(!child<QTextBrowser>(&dialog, "mCommentaryTextBrowser")->openLinks());
    QVERIFY(child<QLabel>(&dialog, "mSnapshotLabelUnknown")
                ->toolTip()
                .contains(QLatin1String("support@")));
}

void TestThreadAffinityAdvisorDialog::noSnapshots()
{
    ProfilerData empty;
    ThreadAffinityAdvisorDialog dialog(&empty, nullptr);
    auto *slider = child<QSlider>(&dialog, "mSnapshotSlider");
    // A slider cannot hold 0 to -1: it holds -1 to -1, and no position of
    // it names a phase.
    QCOMPARE(slider->maximum(), -1);
    // Longer than the 1 ms timer behind the list, so a late filling would be seen in the checks
    // below.
    QTest::qWait(20);
    QCOMPARE(child<QListWidget>(&dialog, "mExemplarNodesList")->count(), 0);
    QVERIFY(slider->toolTip().isEmpty());
    QVERIFY(child<QLabel>(&dialog, "mSnapshotLabel")->toolTip().isEmpty());
    // With no phase to name, the stacked pages rest on the one for the finalize phase, although
    // the slider stands at -1.
    QCOMPARE(
        child<QStackedWidget>(&dialog, "mSnapshotNameStackedWidget")->currentWidget()->objectName(),
        QStringLiteral("mSnapshotLabelFinalizePage"));
    QCOMPARE(child<QTableWidget>(&dialog, "mProcessesOnNodeTable")->rowCount(), 0);

    // A null profile has to be accepted as well and also leaves the list empty once the timer has
    // had its time.
    ThreadAffinityAdvisorDialog withoutProfile(nullptr, nullptr);
    QTest::qWait(5);
    QCOMPARE(child<QListWidget>(&withoutProfile, "mExemplarNodesList")->count(), 0);
}

void TestThreadAffinityAdvisorDialog::sliderOverPhases()
{
    ThreadAffinityData data;
    data.addNodeCpuTopologyData(1, cpuTopologyFromText(QStringLiteral("core:4 pu:1")).release());
    // This phase gets two exemplars and the finalize phase one, so the length of the list tells
    // which snapshot it shows.
    ThreadAffinitySnapshot load(TAA::LibraryLoadPhase);
    load.addExemplar(exemplar(1, QStringLiteral("early1"), {process(0, 10, {{11, "0"}})}));
    load.addExemplar(exemplar(1, QStringLiteral("early2"), {process(1, 20, {{21, "1"}})}));
    ThreadAffinitySnapshot finalize(TAA::FinalizePhase);
    finalize.addExemplar(exemplar(1, QStringLiteral("late"), {process(0, 10, {{11, "0-3"}})}));
    data.addSnapshotData(load);
    data.addSnapshotData(finalize);
    const auto profile = profileOf(data);
    ThreadAffinityAdvisorDialog dialog(profile.get(), nullptr);

    auto *slider = child<QSlider>(&dialog, "mSnapshotSlider");
    auto *pages = child<QStackedWidget>(&dialog, "mSnapshotNameStackedWidget");
    auto *list = child<QListWidget>(&dialog, "mExemplarNodesList");
    QCOMPARE(slider->minimum(), 0);
    // Positions count the snapshots present, not the phases there are: 0 is the library load and 1
    // the finalize phase here. The dialog opens on the last.
    QCOMPARE(slider->maximum(), 1);
    QCOMPARE(slider->value(), 1);
    QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("mSnapshotLabelFinalizePage"));
    // The list follows after the 1 ms timer, not at once.
    QCOMPARE(list->count(), 0);
    QVERIFY(waitForExemplars(&dialog, 1));
    QCOMPARE(list->item(0)->text(), QStringLiteral("late (0 similar nodes)"));
    QVERIFY(list->currentItem());

    slider->setValue(0);
    // Read after the slider has moved. The title and the slider take over the tooltip of the
    // phase's own label, so all three have to give the same explanation.
    const QString loadTip = child<QLabel>(&dialog, "mSnapshotLabelLibraryLoad")->toolTip();
    QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("mSnapshotLabelLibraryLoadPage"));
    QCOMPARE(child<QLabel>(&dialog, "mSnapshotLabelLibraryLoad")->text(),
             QStringLiteral("Library Load"));
    QCOMPARE(child<QLabel>(&dialog, "mSnapshotLabel")->toolTip(), loadTip);
    QCOMPARE(slider->toolTip(), loadTip);
    QVERIFY(loadTip.contains(QLatin1String("sampler shared library")));
    // The count goes from 1 to 2, so this wait does see the change of snapshot.
    QVERIFY(waitForExemplars(&dialog, 2));
    QCOMPARE(list->item(1)->text(), QStringLiteral("early2 (0 similar nodes)"));
    QCOMPARE(list->currentRow(), 0);
    QVERIFY(!list->item(0)->toolTip().isEmpty());

    // Out of range: tooltips go, nothing else changes.
    dialog.setSnapshot(5);
    QVERIFY(slider->toolTip().isEmpty());
    QCOMPARE(slider->value(), 0);
}

void TestThreadAffinityAdvisorDialog::rowsCarryTheProfilesOwnRecords()
{
    const auto profile
        = profileOf(oneNode(QStringLiteral("core:2 pu:1"), {process(0, 10, {{11, "0"}})}));
    ThreadAffinityAdvisorDialog dialog(profile.get(), nullptr);
    QVERIFY(waitForExemplars(&dialog, 1));
    // The rows are compared with this by address. Equal contents would not do: a row has to point
    // into the profile, which outlives the dialog, while a pointer into a passing copy would be
    // left hanging.
    const ThreadAffinityExemplar *own
        = &profile->threadAffinityData().snapshots().value(TAA::FinalizePhase).exemplars().at(0);
    // Filled from a copy that then goes away: the rows still name the
    // profile's records.
    {
        ThreadAffinitySnapshot copy;
        copy = profile->threadAffinityData().snapshots().value(TAA::FinalizePhase);
        ThreadAffinitySnapshot detached = copy;
        // Changing the copy separates it from the profile's snapshot, and the extra exemplar makes
        // it differ in length too. It is gone at the end of the scope, before the rows are looked
        // at.
        detached.addExemplar(ThreadAffinityExemplar(9, QStringLiteral("stray")));
        dialog.populateExemplarNodes(detached);
    }
    auto *list = child<QListWidget>(&dialog, "mExemplarNodesList");
    // One row and not two: the stray exemplar is in the copy alone, so the rows come from the
    // profile and not from the argument.
    QCOMPARE(list->count(), 1);
    QCOMPARE(list->item(0)->data(Qt::UserRole).value<const ThreadAffinityExemplar *>(), own);
    QCOMPARE(dialog.selectedExemplar(), own);
    auto *processes = child<QTableWidget>(&dialog, "mProcessesOnNodeTable");
    QCOMPARE(processes->item(0, 0)->data(Qt::UserRole).value<const ThreadAffinityProcessData *>(),
             &own->processes().at(0));
}

void TestThreadAffinityAdvisorDialog::puPadding_data()
{
    QTest::addColumn<QString>("topology");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QString>("threadPus");
    QStringList sixteen;
    for (int i = 0; i < 16; ++i)
        sixteen << QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
    // Sixteen PUs number up to 15, so both the drawing and the thread list use two digits, "00" to
    // "15".
    QTest::newRow("largest 15") << "core:16 pu:1" << sixteen << "00-07";
    // The lists go by the number of PUs, ceil(log10(11)) = 2 digits, while the drawing, whose
    // largest index is 10, keeps its numbers unpadded.
    QStringList eleven;
    for (int i = 0; i <= 10; ++i)
        eleven << QString::number(i);
    // Eleven PUs pad the thread lists to two digits all the same.
    QTest::newRow("largest 10") << "core:11 pu:1" << eleven << "00-07";
    // The thread's mask is 0-7 in each of these rows. With two PUs the bits 2 to 7 have no PU of
    // their own and fall on PU 0, which leaves 0-1.
    QTest::newRow("largest 1") << "core:2 pu:1" << QStringList {"0", "1"} << "0-1";
}

void TestThreadAffinityAdvisorDialog::puPadding()
{
    QFETCH(QString, topology);
    QFETCH(QStringList, labels);
    QFETCH(QString, threadPus);
    const auto profile = profileOf(oneNode(topology, {process(0, 10, {{11, "0-7"}})}));
    ThreadAffinityAdvisorDialog dialog(profile.get(), nullptr);
    QVERIFY(waitForExemplars(&dialog, 1));
    const QStringList shown = itemsByLabel(&dialog).keys();
    // Looks for the labels one by one, as the drawing has others besides the PUs, such as
    // "Machine".
    for (const QString &label : labels)
        QVERIFY2(shown.contains(label), qPrintable(label));
    auto *processes = child<QTableWidget>(&dialog, "mProcessesOnNodeTable");
    processes->item(0, 0)->setSelected(true);
    auto *threads = child<QTableWidget>(&dialog, "mThreadsInProcessTable");
    QCOMPARE(column(threads, 1), QStringList {threadPus});
    // cpuToItemId has to give the text the drawing uses, "01" on sixteen PUs and "1" on eleven, or
    // a lookup by label would miss the item. A number wider than the padding comes out whole.
    QCOMPARE(dialog.cpuToItemId(1), labels.at(1));
    QCOMPARE(dialog.cpuToItemId(123), QStringLiteral("123"));
    // The way back reads a padded label as a decimal number, "01" as 1, and gives -1 for a label
    // that is no number.
    QCOMPARE(ThreadAffinityAdvisorDialog::itemIdToCpu(labels.at(1)), 1);
    QCOMPARE(ThreadAffinityAdvisorDialog::itemIdToCpu(QStringLiteral("PU")), -1);
}

void TestThreadAffinityAdvisorDialog::palettes_data()
{
    QTest::addColumn<int>("rank");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<int>("pattern");
    QTest::newRow("0") << 0 << QColor("#648FFF") << int(Qt::SolidPattern);
    QTest::newRow("1") << 1 << QColor("#775EF0") << int(Qt::SolidPattern);
    QTest::newRow("4") << 4 << QColor("#FFB001") << int(Qt::SolidPattern);
    QTest::newRow("5") << 5 << QColor("#648FFF") << int(Qt::Dense5Pattern);
    // Rank r takes colour r % 5 and pattern r / 5, over seven patterns: 34 gives colour 4 and
    // pattern 6, the last pair, and 35 begins again with the pair of rank 0.
    QTest::newRow("34") << 34 << QColor("#FFB001") << int(Qt::DiagCrossPattern);
    QTest::newRow("35 as 0") << 35 << QColor("#648FFF") << int(Qt::SolidPattern);
    const NodeTopologyItemPalette plain = NodeTopologyItemPalette::defaultPalette();
    // A process without a rank carries a negative one and gets the look of an unused box.
    QTest::newRow("negative") << -3 << plain.backgroundColour << int(plain.pattern);
}

void TestThreadAffinityAdvisorDialog::palettes()
{
    QFETCH(int, rank);
    QFETCH(QColor, colour);
    QFETCH(int, pattern);
    const NodeTopologyItemPalette palette = ThreadAffinityAdvisorDialog::getDefaultPalette(rank);
    QCOMPARE(palette.backgroundColour, colour);
    QCOMPARE(int(palette.pattern), pattern);
    // The text stays black for each of these ranks, which leaves red text free to mark a PU that
    // several threads share.
    QCOMPARE(palette.textColour, QColor(Qt::black));
}

void TestThreadAffinityAdvisorDialog::processRows()
{
    // Ranks out of order, two processes sharing rank 1, one without a rank.
    const auto profile = profileOf(oneNode(
        QStringLiteral("core:8 pu:1"),
        {process(5, 50, {{51, "3"}}), process(1, 30, {{31, "1"}}), process(1, 20, {{21, "2"}}),
         process(-1, 90, {{91, "4"}}), process(0, 10, {{11, "0"}})}));
    ThreadAffinityAdvisorDialog dialog(profile.get(), nullptr);
    QVERIFY(waitForExemplars(&dialog, 1));
    auto *table = child<QTableWidget>(&dialog, "mProcessesOnNodeTable");
    // Sorted by rank and then by pid: pid 20 comes before 30 although it was added later, and the
    // process without a rank comes first because it is held as -1.
    QCOMPARE(column(table, 0),
             (QStringList {"Rank -1 (PID 90)", "Rank 0 (PID 10)", "Rank 1 (PID 20)",
                           "Rank 1 (PID 30)", "Rank 5 (PID 50)"}));
    for (int row = 0; row < table->rowCount(); ++row) {
        const auto *process
            = table->item(row, 0)->data(Qt::UserRole).value<const ThreadAffinityProcessData *>();
        QVERIFY(process);
        // Both cells carry the record, so either one leads to the process.
        QCOMPARE(table->item(row, 1)->data(Qt::UserRole).value<const ThreadAffinityProcessData *>(),
                 process);
        // The second column is a colour key: no text, and not selectable, so a selection consists
        // of cells of the first column alone.
        QVERIFY(!(table->item(row, 1)->flags() & Qt::ItemIsSelectable));
        QVERIFY(table->item(row, 1)->text().isEmpty());
        const NodeTopologyItemPalette palette
            = ThreadAffinityAdvisorDialog::getDefaultPalette(process->rank());
        QCOMPARE(table->item(row, 1)->background().color(), palette.backgroundColour);
        QCOMPARE(table->item(row, 1)->background().style(), palette.pattern);
    }
    const QMap<QString, NodeTopologyItem *> items = itemsByLabel(&dialog);
    // The drawing and the key use one palette. PU 3 belongs to rank 5, which has the first colour
    // again but the second pattern.
    QCOMPARE(items.value("3")->backgroundColour(), QColor("#648FFF"));
    QCOMPARE(items.value("3")->pattern(), Qt::Dense5Pattern);
    QCOMPARE(items.value("1")->backgroundColour(), QColor("#775EF0"));
    QCOMPARE(items.value("2")->backgroundColour(), QColor("#775EF0"));
}

void TestThreadAffinityAdvisorDialog::sharedPusAreMarked()
{
    // PU 0 is shared by ranks 0 and 1, PU 1 by both threads of rank 0, and PU 2 by ranks 35 and 0,
    // whose palettes are equal since 35 wraps round to 0. PU 3 stays free.
    const auto profile
        = profileOf(oneNode(QStringLiteral("core:8 pu:1"),
                            {process(0, 10, {{11, "0-1"}, {12, "1"}}), process(1, 20, {{21, "0"}}),
                             process(35, 30, {{31, "2"}}), process(0, 40, {{41, "2"}})}));
    ThreadAffinityAdvisorDialog dialog(profile.get(), nullptr);
    QVERIFY(waitForExemplars(&dialog, 1));
    const QMap<QString, NodeTopologyItem *> items = itemsByLabel(&dialog);
    // Ranks 0 and 1: different colours.
    QCOMPARE(items.value("0")->backgroundColour(), QColor(Qt::red));
    // Solid red takes the place of both ranks' palettes, pattern included, as neither colour alone
    // would be right for the box.
    QCOMPARE(items.value("0")->pattern(), Qt::SolidPattern);
    // Two threads of rank 0, and ranks 0 and 35: one colour, red text.
    for (const char *pu : {"1", "2"}) {
        QCOMPARE(items.value(pu)->backgroundColour(), QColor("#648FFF"));
        QCOMPARE(items.value(pu)->textColour(), QColor(Qt::red));
    }
    QCOMPARE(items.value("3")->backgroundColour(),
             NodeTopologyItemPalette::defaultPalette().backgroundColour);
}

void TestThreadAffinityAdvisorDialog::uncheckingAThreadLeavesItOut()
{
    // Two threads on one PU, a third the back end left out.
    ThreadAffinityData data;
    data.addNodeCpuTopologyData(1, cpuTopologyFromText(QStringLiteral("core:4 pu:1")).release());
    // Both phases hold the same process and threads, so the choices made on one snapshot can be
    // looked for on the other.
    for (TAA::Phase phase : {TAA::InitPhase, TAA::FinalizePhase}) {
        ThreadAffinitySnapshot snapshot(phase);
        snapshot.addExemplar(exemplar(
            1, QStringLiteral("node1"),
            {process(0, 10,
                     {{11, "0", 0, TAA::MainThread}, {12, "0-1"}, {13, "3", 1, TAA::PThread}})}));
        data.addSnapshotData(snapshot);
    }
    const auto profile = profileOf(data);
    ThreadAffinityAdvisorDialog dialog(profile.get(), nullptr);
    // The check boxes are clicked by position, which needs a table that is shown and laid out.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(waitForExemplars(&dialog, 1));
    auto *processes = child<QTableWidget>(&dialog, "mProcessesOnNodeTable");
    auto *threads = child<QTableWidget>(&dialog, "mThreadsInProcessTable");
    auto *browser = child<QTextBrowser>(&dialog, "mCommentaryTextBrowser");
    // The thread table lists the threads of the selected processes, so it has no rows before this.
    processes->item(0, 0)->setSelected(true);
    // The thread left out by the back end sits last, grey and unchecked.
    QCOMPARE(column(threads, 0),
             (QStringList {"Main thread (LWP 11)", "OpenMP (LWP 12)", "pthread (LWP 13)"}));
    QCOMPARE(threads->item(2, 0)->checkState(), Qt::Unchecked);
    QCOMPARE(threads->item(2, 0)->foreground().color(), QColor(Qt::darkGray));
    QCOMPARE(threads->item(2, 1)->foreground().color(), QColor(Qt::darkGray));
    QVERIFY(threads->item(0, 0)->flags() & Qt::ItemIsUserCheckable);
    const ThreadAffinityExemplar &shown
        = profile->threadAffinityData().snapshots().value(TAA::FinalizePhase).exemplars().at(0);
    QCOMPARE(
        browser->toPlainText(),
        plainCommentary(shown, profile->threadAffinityData(), DefaultThreadAffinityThreadFilter()));
    // PU 1 is used by thread 12 alone, which makes its colour the sign of whether that thread
    // counts.
    QCOMPARE(itemsByLabel(&dialog).value("1")->backgroundColour(), QColor("#648FFF"));

    // A click on the PU list changes nothing.
    QTest::mouseClick(threads->viewport(), Qt::LeftButton, Qt::NoModifier,
                      threads->visualItemRect(threads->item(1, 1)).center());
    // Only the box in the first column switches a thread; the list of its PUs beside it is plain
    // text.
    QCOMPARE(threads->item(1, 0)->checkState(), Qt::Checked);
    QVERIFY(dialog.isThreadDisplayed(&shown.processes().at(0).threadData().at(1)));

    clickCheckBox(threads, 1);
    QCOMPARE(threads->item(1, 0)->checkState(), Qt::Unchecked);
    // Index 1 is thread 12, the one whose box was clicked. The dialog's answer as a filter has to
    // follow the check box at once.
    QVERIFY(!dialog.isThreadDisplayed(&shown.processes().at(0).threadData().at(1)));
    // With thread 12 out nobody uses PU 1, so it returns to the plain look.
    QCOMPARE(itemsByLabel(&dialog).value("1")->backgroundColour(),
             NodeTopologyItemPalette::defaultPalette().backgroundColour);
    // PU 0 was shared by threads 11 and 12 and had red text; with one thread left the sharing mark
    // goes.
    QCOMPARE(itemsByLabel(&dialog).value("0")->textColour(), QColor(Qt::black));
    QCOMPARE(browser->toPlainText(),
             plainCommentary(shown, profile->threadAffinityData(), HidingFilter(12)));

    // Taking in the thread the back end left out.
    clickCheckBox(threads, 2);
    QCOMPARE(threads->item(2, 0)->checkState(), Qt::Checked);
    // PU 3 is used by thread 13 alone, so its shading shows that a tick can override what the back
    // end decided.
    QCOMPARE(itemsByLabel(&dialog).value("3")->backgroundColour(), QColor("#648FFF"));

    // Both choices hold over a change of snapshot.
    child<QSlider>(&dialog, "mSnapshotSlider")->setValue(0);
    // Either snapshot has one exemplar, so the length of the list would not show the change; the
    // address of the selected record does.
    QTRY_COMPARE(
        dialog.selectedExemplar(),
        &profile->threadAffinityData().snapshots().value(TAA::InitPhase).exemplars().at(0));
    processes->item(0, 0)->setSelected(true);
    // These rows belong to other records than before, the same tids in another snapshot, so a
    // choice cannot hang on a record's address.
    QCOMPARE(threads->item(1, 0)->checkState(), Qt::Unchecked);
    QCOMPARE(threads->item(2, 0)->checkState(), Qt::Checked);
    QCOMPARE(itemsByLabel(&dialog).value("1")->backgroundColour(),
             NodeTopologyItemPalette::defaultPalette().backgroundColour);
    QCOMPARE(itemsByLabel(&dialog).value("3")->backgroundColour(), QColor("#648FFF"));

    // Checking it again returns to the default.
    clickCheckBox(threads, 1);
    QCOMPARE(threads->item(1, 0)->checkState(), Qt::Checked);
    QCOMPARE(itemsByLabel(&dialog).value("1")->backgroundColour(), QColor("#648FFF"));
}

void TestThreadAffinityAdvisorDialog::processVariables()
{
    // Rank 2 repeats the launcher's OMP_PLACES and rank 3 contradicts it, while OMP_PROC_BIND is
    // set for rank 2 alone; the tables below have to treat the three cases differently.
    ThreadAffinityData data = oneNode(
        QStringLiteral("core:4 pu:1"),
        {process(2, 20, {{21, "0"}},
                 {{"OMP_NUM_THREADS", "4"}, {"OMP_PROC_BIND", "close"}, {"OMP_PLACES", "cores"}},
                 QStringLiteral("./a")),
         process(3, 30, {{31, "1"}}, {{"OMP_NUM_THREADS", "4"}, {"OMP_PLACES", "threads"}},
                 QStringLiteral("./b"))});
    data.setRelevantLaunchEnvVars({QStringLiteral("OMP_PLACES=cores")});
    const auto profile = profileOf(data);
    ThreadAffinityAdvisorDialog dialog(profile.get(), nullptr);
    QVERIFY(waitForExemplars(&dialog, 1));
    auto *processes = child<QTableWidget>(&dialog, "mProcessesOnNodeTable");
    auto *variables = child<QTableWidget>(&dialog, "mProcessSpecificEnvVarsTable");
    auto *label = child<QLabel>(&dialog, "mProcessSpecificEnvVarsLabel");
    auto *command = child<QLineEdit>(&dialog, "mProcessCommandLineEdit");
    QCOMPARE(column(child<QTableWidget>(&dialog, "mOmpGlobalEnvVarsTable"), 0),
             QStringList {"OMP_PLACES"});

    processes->item(0, 0)->setSelected(true);
    QCOMPARE(label->text(), QStringLiteral("Process-specific env vars (rank 2):"));
    QCOMPARE(child<QLabel>(&dialog, "mThreadsInProcessLabel")->text(),
             QStringLiteral("Threads in selected process:"));
    QCOMPARE(command->text(), QStringLiteral("./a"));
    // The launcher's own OMP_PLACES=cores is not repeated.
    QCOMPARE(column(variables, 0), (QStringList {"OMP_NUM_THREADS", "OMP_PROC_BIND"}));
    QCOMPARE(column(variables, 1), (QStringList {"4", "close"}));

    // setSelected adds to the selection, so both processes are chosen from here on, and the ranks
    // in the label turn into the compact form 2-3.
    processes->item(1, 0)->setSelected(true);
    QCOMPARE(label->text(), QStringLiteral("Process-specific env vars (ranks 2-3):"));
    QCOMPARE(child<QLabel>(&dialog, "mThreadsInProcessLabel")->text(),
             QStringLiteral("Threads in selected processes:"));
    // Two processes may have two command lines, so the field goes empty and its placeholder text
    // shows.
    QVERIFY(command->text().isEmpty());
    // OMP_PLACES appears now because rank 3's value, threads, differs from the launcher's cores.
    // Rank 2's value equals the launcher's and stays left out, so only rank 3 is named for it.
    QCOMPARE(column(variables, 0),
             (QStringList {"OMP_NUM_THREADS", "OMP_PLACES", "OMP_PROC_BIND"}));
    // With several processes each value names its rank, and equal values are not merged: 4 is
    // given once for each rank.
    QCOMPARE(column(variables, 1),
             (QStringList {"4 (rank 2), 4 (rank 3)", "threads (rank 3)", "close (rank 2)"}));
    // One thread from each of the two processes.
    QCOMPARE(child<QTableWidget>(&dialog, "mThreadsInProcessTable")->rowCount(), 2);

    processes->clearSelection();
    QCOMPARE(label->text(), QStringLiteral("Process-specific env vars:"));
    QCOMPARE(variables->rowCount(), 0);
    QCOMPARE(child<QTableWidget>(&dialog, "mThreadsInProcessTable")->rowCount(), 0);
}

void TestThreadAffinityAdvisorDialog::launcherTablesKeepNamesBesideValues()
{
    ThreadAffinityData data = oneNode(QStringLiteral("core:2 pu:1"), {});
    // Given out of alphabetical order, so that a table which sorted its names after filling in the
    // values would show pairs that do not belong together.
    data.setRelevantLaunchEnvVars(
        {QStringLiteral("OMP_SCHEDULE=static"), QStringLiteral("OMP_DYNAMIC=false"),
         QStringLiteral("OMP_NUM_THREADS=8"), QStringLiteral("OMP_PLACES=cores")});
    const auto profile = profileOf(data);
    ThreadAffinityAdvisorDialog dialog(profile.get(), nullptr);
    auto *table = child<QTableWidget>(&dialog, "mOmpGlobalEnvVarsTable");
    const QMap<QString, QString> expected = profile->threadAffinityData().launcherOmpEnvVars();
    // Makes sure that the comparisons below are not between empty lists.
    QVERIFY(expected.size() >= 3);
    // keys() and values() of a QMap run in the same order, so two equal columns mean that each
    // name stands beside its own value.
    QCOMPARE(column(table, 0), QStringList(expected.keys()));
    QCOMPARE(column(table, 1), QStringList(expected.values()));
    QCOMPARE(table->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(table->editTriggers(), QAbstractItemView::NoEditTriggers);
}

void TestThreadAffinityAdvisorDialog::storageDisks_data()
{
    QTest::addColumn<QByteArray>("threshold");
    QTest::addColumn<bool>("summarised");
    // A null array tells the test to leave the variable unset, which is different from setting it
    // to an empty text.
    QTest::newRow("unset") << QByteArray() << true;
    QTest::newRow("not a number") << QByteArray("many") << true;
    // The node has twelve disks, and they are drawn as one box when there are more of them than
    // the threshold: 11 gathers them, 12 does not. Zero and negative values show them all, and
    // without a usable number the default gathers twelve.
    QTest::newRow("11") << QByteArray("11") << true;
    QTest::newRow("0") << QByteArray("0") << false;
    QTest::newRow("12") << QByteArray("12") << false;
    QTest::newRow("20") << QByteArray("20") << false;
    QTest::newRow("negative") << QByteArray("-1") << false;
}

void TestThreadAffinityAdvisorDialog::storageDisks()
{
    QFETCH(QByteArray, threshold);
    QFETCH(bool, summarised);
    if (!threshold.isNull())
        qputenv("STRIX_TOPOLOGY_VIEW_STORAGE_DISK_DRAW_THRESHOLD", threshold);
    // Drops a cached environment so that the dialog opened below sees the value just set.
    discardEnvCache();
    std::unique_ptr<NodeCpuTopology> topology = cpuTopologyFromText(QStringLiteral("core:2 pu:1"));
    // Twelve disks named sda to sdl; the sixth, sdf, has a size that is no number.
    for (int i = 0; i < 12; ++i) {
        const QString name = QStringLiteral("sd%1").arg(QChar('a' + i));
        topology->addChild(new NodeCpuTopology(2, 16, quint32(i), quint32(i), 1, name, QString(),
                                               i == 5 ? QStringLiteral("lots") : "1000000"));
    }
    // Built like the disks but with another kind of name and no size. It has to be drawn for each
    // threshold and must not be counted: the box reads 12, not 13.
    topology->addChild(
        new NodeCpuTopology(2, 16, 12, 12, 1, QStringLiteral("eth0"), QString(), QString()));
    ThreadAffinityData data;
    data.addNodeCpuTopologyData(1, topology.release());
    ThreadAffinitySnapshot snapshot(TAA::FinalizePhase);
    snapshot.addExemplar(exemplar(1, QStringLiteral("node1"), {process(0, 10, {{11, "0"}})}));
    data.addSnapshotData(snapshot);
    const auto profile = profileOf(data);
    ThreadAffinityAdvisorDialog dialog(profile.get(), nullptr);
    QVERIFY(waitForExemplars(&dialog, 1));
    const QMap<QString, NodeTopologyItem *> items = itemsByLabel(&dialog);
    QVERIFY(items.contains("eth0"));
    QCOMPARE(items.contains("12 storage blocks"), summarised);
    QCOMPARE(items.contains("sda"), !summarised);
    QCOMPARE(items.contains("sdl"), !summarised);
    if (summarised) {
        // The expected total is 11 * 1000000 * 1024 = 11264000000 bytes, which is 11.26 GB counted
        // in powers of ten.
        items.value("12 storage blocks")->setSelected(true);
        // Eleven disks of 1000000 KiB; the one whose size is no number adds 0.
        QCOMPARE(child<QLabel>(&dialog, "mTopologyDetailsLabel")->text(),
                 QStringLiteral("Total size 11.26 GB.\nSet "
                                "STRIX_TOPOLOGY_VIEW_STORAGE_DISK_DRAW_THRESHOLD to preferred "
                                "threshold (or 0 to show all)."));
        // Redrawn: the earlier stand-in is replaced and nothing dangles.
        dialog.exemplarSelected(child<QListWidget>(&dialog, "mExemplarNodesList")->currentItem());
        // Looked up again, because the drawing has been rebuilt and the pointers in the earlier
        // map belong to the old one.
        itemsByLabel(&dialog).value("12 storage blocks")->setSelected(true);
        QVERIFY(child<QLabel>(&dialog, "mTopologyDetailsLabel")->text().startsWith("Total size"));
    }
    qunsetenv("STRIX_TOPOLOGY_VIEW_STORAGE_DISK_DRAW_THRESHOLD");
    discardEnvCache();
}

void TestThreadAffinityAdvisorDialog::openclCoProcessorsAreNotDrawn()
{
    std::unique_ptr<NodeCpuTopology> topology = cpuTopologyFromText(QStringLiteral("core:2 pu:1"));
    auto *gpu = new NodeCpuTopology(2, 16, 0, 0, 1, QStringLiteral("GPU - CoProc opencl0"),
                                    QString(), QString());
    // The child shows that the whole branch is left out and not just the one box.
    gpu->addChild(
        new NodeCpuTopology(2, 16, 1, 1, 2, QStringLiteral("below"), QString(), QString()));
    topology->addChild(gpu);
    // Named like the first device but for the cuda0 at the end, so it shows that co-processors as
    // such are still drawn.
    topology->addChild(new NodeCpuTopology(2, 16, 2, 2, 1, QStringLiteral("GPU - CoProc cuda0"),
                                           QString(), QString()));
    ThreadAffinityData data;
    data.addNodeCpuTopologyData(1, topology.release());
    ThreadAffinitySnapshot snapshot(TAA::FinalizePhase);
    // The node needs no processes, as the test looks at the drawing of the topology alone.
    snapshot.addExemplar(exemplar(1, QStringLiteral("node1"), {}));
    data.addSnapshotData(snapshot);
    const auto profile = profileOf(data);
    ThreadAffinityAdvisorDialog dialog(profile.get(), nullptr);
    QVERIFY(waitForExemplars(&dialog, 1));
    const QMap<QString, NodeTopologyItem *> items = itemsByLabel(&dialog);
    QVERIFY(!items.contains("GPU - CoProc opencl0"));
    QVERIFY(!items.contains("below"));
    QVERIFY(items.contains("GPU - CoProc cuda0"));
}

void TestThreadAffinityAdvisorDialog::detailsShowAsWritten()
{
    std::unique_ptr<NodeCpuTopology> topology(
        new NodeCpuTopology(-1, 0, 0, 0, 0, QStringLiteral("Machine"), QString(), QString()));
    // The details hold an open tag and the text of a commentary anchor; both have to reach the
    // label as they are, neither rendered nor taken for a link.
    auto *package = new NodeCpuTopology(0, 1, 0, 0, 1, QStringLiteral("Package"),
                                        QStringLiteral("<b>x #taa_select_pus#0"), QString());
    topology->addChild(package);
    package->addChild(new NodeCpuTopology(0, 3, 0, 4, 2, QString(), QString(), QString()));
    package->addChild(new NodeCpuTopology(0, 3, 1, 5, 2, QString(), QString(), QString()));
    auto *bridge
        = new NodeCpuTopology(2, 14, 0, 0, 1, QStringLiteral("Bridge"), QString(), QString());
    bridge->addChild(new NodeCpuTopology(2, 15, 3, 3, 2, QStringLiteral("NIC <i>y</i>"),
                                         QStringLiteral("pci detail"), QString()));
    topology->addChild(bridge);
    topology->addChild(
        new NodeCpuTopology(3, 17, 0, 0, 1, QStringLiteral("Misc"), QString(), QString()));
    // The PUs have OS indexes 4 and 5 but logical indexes 0 and 1, and the thread's mask counts in
    // logical ones.
    topology->setHwlocMapping({{4, 0}, {5, 1}});
    ThreadAffinityData data;
    data.addNodeCpuTopologyData(1, topology.release());
    ThreadAffinitySnapshot snapshot(TAA::FinalizePhase);
    snapshot.addExemplar(exemplar(1, QStringLiteral("<b>node</b>"), {process(0, 10, {{11, "1"}})}));
    data.addSnapshotData(snapshot);
    const auto profile = profileOf(data);
    ThreadAffinityAdvisorDialog dialog(profile.get(), nullptr);
    QVERIFY(waitForExemplars(&dialog, 1));
    auto *list = child<QListWidget>(&dialog, "mExemplarNodesList");
    QCOMPARE(list->item(0)->text(), QStringLiteral("<b>node</b> (0 similar nodes)"));
    // Qt renders a tooltip that looks like rich text, so the node's name must not stand there with
    // its tags intact. The list row shows plain text and keeps the name as it is.
    QVERIFY(!list->item(0)->toolTip().contains(QLatin1String("<b>node</b>")));
    auto *label = child<QLabel>(&dialog, "mTopologyDetailsLabel");
    QMap<QString, NodeTopologyItem *> items = itemsByLabel(&dialog);
    // The Misc object is part of the topology but gets no box.
    QVERIFY(!items.contains("Misc"));
    items.value("Package")->setSelected(true);
    QCOMPARE(label->text(), QStringLiteral("Package #0 <b>x #taa_select_pus#0"));
    QCOMPARE(label->textFormat(), Qt::PlainText);
    // Cleared before the next item is chosen, or the label would read "(multiple items selected)".
    items.value("Package")->setSelected(false);
    items.value("5")->setSelected(true);
    QCOMPARE(label->text(), QStringLiteral("PU #5"));
    // A PCI device's wrapper names it; the device itself reads "PCI".
    QVERIFY(items.contains("NIC <i>y</i>"));
    QVERIFY(items.contains("PCI"));
    items.value("5")->setSelected(false);
    items.value("PCI")->setSelected(true);
    QCOMPARE(label->text(), QStringLiteral("PCI Device #3 pci detail"));
    items.value("Package")->setSelected(true);
    QCOMPARE(label->text(), QStringLiteral("(multiple items selected)"));
    // Resetting the view also drops the selection, and the label has to follow.
    child<NodeTopologyView>(&dialog, "mTopologyView")->resetSelectionAndZoom();
    QVERIFY(label->text().isEmpty());
    // The shading follows the OS numbering: bit 1 is PU 5.
    QCOMPARE(items.value("5")->backgroundColour(), QColor("#648FFF"));
}

void TestThreadAffinityAdvisorDialog::commentaryLinks_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QStringList>("processes");
    QTest::addColumn<QStringList>("threads");
    QTest::addColumn<QStringList>("pus");
    const QString ranks = ThreadAffinityComment::rankAnchor;
    const QString pids = ThreadAffinityComment::processAnchor;
    const QString tids = ThreadAffinityComment::threadAnchor;
    const QString pus = ThreadAffinityComment::puAnchor;
    const QString focus = ThreadAffinityComment::focusAnchor;
    // A link without the focus part selects the processes it names and goes no further: no threads
    // and no PUs.
    QTest::newRow("ranks") << ranks + "#1" << QStringList {"Rank 1 (PID 20)"} << QStringList()
                           << QStringList();
    // The focus part extends the selection to the threads and their PUs: 11 on 0-1 and 21 on 1-2
    // give PUs 0, 1 and 2. Thread 12 is left out, so PU 3 is missing.
    QTest::newRow("ranks, focus") << ranks + focus + "#0-1"
                                  << QStringList {"Rank 0 (PID 10)", "Rank 1 (PID 20)"}
                                  << QStringList {"OpenMP (LWP 11)", "OpenMP (LWP 21)"}
                                  << QStringList {"0", "1", "2"};
    QTest::newRow("processes, focus") << pids + focus + "#10" << QStringList {"Rank 0 (PID 10)"}
                                      << QStringList {"OpenMP (LWP 11)"} << QStringList {"0", "1"};
    // Thread 12 exists but was left out by the back end: the link still leads to its process,
    // while the thread's row and its PU 3 stay unselected.
    QTest::newRow("an unchecked thread")
        << tids + "#12" << QStringList {"Rank 0 (PID 10)"} << QStringList() << QStringList();
    // The thread chosen, its PUs replace the ones the link named.
    QTest::newRow("pus") << pus + "#2" << QStringList {"Rank 1 (PID 20)"}
                         << QStringList {"OpenMP (LWP 21)"} << QStringList {"1", "2"};
    // PU 3 is used by the left-out thread alone, so the PU itself is selected but leads to no
    // process.
    QTest::newRow("a left-out thread's pu")
        << pus + "#3" << QStringList() << QStringList() << QStringList {"3"};
    // The second range spans nearly two thousand million numbers, none of them within a mask's
    // 1024 bits, so PU 3 is all that remains to select.
    QTest::newRow("pus over the masks' width")
        << pus + "#3,1024-2000000000" << QStringList() << QStringList() << QStringList {"3"};
    QTest::newRow("not a number list")
        << ranks + "#zero" << QStringList() << QStringList() << QStringList();
    QTest::newRow("unknown anchor")
        << "#taa_select_nodes#0" << QStringList() << QStringList() << QStringList();
}

void TestThreadAffinityAdvisorDialog::commentaryLinks()
{
    QFETCH(QString, link);
    QFETCH(QStringList, processes);
    QFETCH(QStringList, threads);
    QFETCH(QStringList, pus);
    const auto profile = profileOf(
        oneNode(QStringLiteral("core:4 pu:1"),
                {process(0, 10, {{11, "0-1"}, {12, "3", 1}}), process(1, 20, {{21, "1-2"}})}));
    ThreadAffinityAdvisorDialog dialog(profile.get(), nullptr);
    QVERIFY(waitForExemplars(&dialog, 1));
    auto *processTable = child<QTableWidget>(&dialog, "mProcessesOnNodeTable");
    // Something is selected beforehand, so each row also shows that a link replaces the earlier
    // selection, even a link that names nothing usable.
    processTable->item(1, 0)->setSelected(true);
    QCOMPARE(selectedRows(processTable), QStringList {"Rank 1 (PID 20)"});
    // As the browser reports a click on the link.
    dialog.commentaryClicked(QUrl(link));
    QCOMPARE(selectedRows(processTable), processes);
    QCOMPARE(selectedRows(child<QTableWidget>(&dialog, "mThreadsInProcessTable")), threads);
    QStringList selected = selectedLabels(&dialog);
    // Sorted so that the comparison does not hang on the order in which the labels were collected.
    selected.sort();
    QCOMPARE(selected, pus);
}

void TestThreadAffinityAdvisorDialog::clickingAPuSelectsItsThreads()
{
    // PU 1 is used by threads 11 and 21 and by the left-out thread 12, so a click there has to
    // reach two processes but pass over one of their threads.
    const auto profile
        = profileOf(oneNode(QStringLiteral("core:4 pu:1"),
                            {process(0, 10, {{11, "0-1"}, {12, "1", 1}}),
                             process(1, 20, {{21, "1-2"}}), process(2, 30, {{31, "3"}})}));
    ThreadAffinityAdvisorDialog dialog(profile.get(), nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(waitForExemplars(&dialog, 1));
    // A click on PU 1 of the drawing, once it is laid out (items lay out
    // while they paint) and no longer moves.
    auto *view = child<NodeTopologyView>(&dialog, "mTopologyView");
    NodeTopologyItem *pu = itemsByLabel(&dialog).value("1");
    // Worked out afresh on each call, as the item's place in the view changes while the drawing is
    // laid out.
    const auto hits = [&]() {
        const QPoint at = view->mapFromScene(pu->sceneBoundingRect().center());
        // The PU or its label.
        const QGraphicsItem *hit = view->itemAt(at);
        // itemAt returns the topmost item, which at the centre of a box may be its label, a child
        // of the PU.
        return hit && (hit == pu || hit->parentItem() == pu);
    };
    // QTRY_VERIFY runs the event loop between attempts, which gives the drawing the chance to
    // paint and settle.
    QTRY_VERIFY(hits());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                      view->mapFromScene(pu->sceneBoundingRect().center()));
    QCOMPARE(selectedRows(child<QTableWidget>(&dialog, "mProcessesOnNodeTable")),
             (QStringList {"Rank 0 (PID 10)", "Rank 1 (PID 20)"}));
    // The left-out thread's row stays unselected.
    QCOMPARE(selectedRows(child<QTableWidget>(&dialog, "mThreadsInProcessTable")),
             (QStringList {"OpenMP (LWP 11)", "OpenMP (LWP 21)"}));
    QStringList selected = selectedLabels(&dialog);
    selected.sort();
    // More than the PU that was clicked: the chosen threads' own PUs replace it, and 0-1 together
    // with 1-2 makes 0, 1 and 2.
    QCOMPARE(selected, (QStringList {"0", "1", "2"}));
}

void TestThreadAffinityAdvisorDialog::missingTopology()
{
    ThreadAffinityData data;
    ThreadAffinitySnapshot snapshot(TAA::FinalizePhase);
    // No topology is stored under id 7, so nothing can be drawn and no bit can be turned into a PU
    // number.
    snapshot.addExemplar(exemplar(7, QStringLiteral("lost"), {process(0, 10, {{11, "0-3,12"}})}));
    data.addSnapshotData(snapshot);
    const auto profile = profileOf(data);
    ThreadAffinityAdvisorDialog dialog(profile.get(), nullptr);
    QVERIFY(waitForExemplars(&dialog, 1));
    QVERIFY(itemsByLabel(&dialog).isEmpty());
    auto *processes = child<QTableWidget>(&dialog, "mProcessesOnNodeTable");
    QCOMPARE(processes->rowCount(), 1);
    processes->item(0, 0)->setSelected(true);
    // No mapping: every bit counts as PU 0.
    QCOMPARE(column(child<QTableWidget>(&dialog, "mThreadsInProcessTable"), 1), QStringList {"0"});
    // The link still finds the process, as its range holds PU 0, the one PU the thread's bits lead
    // to.
    dialog.commentaryClicked(QUrl(ThreadAffinityComment::puAnchor + "#0-5"));
    QCOMPARE(selectedRows(processes), QStringList {"Rank 0 (PID 10)"});
}

void TestThreadAffinityAdvisorDialog::topologiesLackingObjects_data()
{
    QTest::addColumn<QString>("topology");
    QTest::addColumn<QString>("threadPus");
    // There are packages but no PUs below them, so each bit of the thread falls on PU 0.
    QTest::newRow("packages only") << "pack:2"
                                   << "0";
    // Bits 0 and 1 have their own PUs and bit 1023 falls on PU 0, which is in the list already.
    QTest::newRow("no caches") << "core:2 pu:1"
                               << "0-1";
    QTest::newRow("machine only") << ""
                                  << "0";
}

void TestThreadAffinityAdvisorDialog::topologiesLackingObjects()
{
    QFETCH(QString, topology);
    QFETCH(QString, threadPus);
    const auto profile = profileOf(oneNode(topology, {process(0, 10, {{11, "0-1,1023"}})}));
    ThreadAffinityAdvisorDialog dialog(profile.get(), nullptr);
    QVERIFY(waitForExemplars(&dialog, 1));
    // The machine's box is drawn even where nothing lies below it.
    QVERIFY(itemsByLabel(&dialog).contains("Machine"));
    auto *processes = child<QTableWidget>(&dialog, "mProcessesOnNodeTable");
    processes->item(0, 0)->setSelected(true);
    // Bits the node's mapping does not name (1023 here) count as PU 0.
    QCOMPARE(column(child<QTableWidget>(&dialog, "mThreadsInProcessTable"), 1),
             QStringList {threadPus});
    // The range spans the full width of a mask, far more than these nodes have PUs, and has to be
    // accepted.
    dialog.commentaryClicked(QUrl(ThreadAffinityComment::puAnchor + "#0-1023"));
    QCOMPARE(selectedRows(processes), QStringList {"Rank 0 (PID 10)"});
}

void TestThreadAffinityAdvisorDialog::logicalIndexes()
{
    ThreadAffinityData data;
    // Logical indexes 0 to 3 carry OS indexes 8 to 11. The two sets do not overlap, so each number
    // shown tells which numbering is in use.
    data.addNodeCpuTopologyData(1, osNumberedTopology({8, 9, 10, 11}));
    data.addNodeCpuTopologyData(2, cpuTopologyFromText(QStringLiteral("core:2 pu:1")).release());
    ThreadAffinitySnapshot snapshot(TAA::FinalizePhase);
    // The node of interest comes second, so that a refresh which fell back to the first row would
    // be noticed.
    snapshot.addExemplar(exemplar(2, QStringLiteral("first"), {}));
    snapshot.addExemplar(exemplar(1, QStringLiteral("second"), {process(0, 10, {{11, "1-2"}})}));
    data.addSnapshotData(snapshot);
    const auto profile = profileOf(data);
    ThreadAffinityAdvisorDialog dialog(profile.get(), nullptr);
    QVERIFY(waitForExemplars(&dialog, 2));
    auto *list = child<QListWidget>(&dialog, "mExemplarNodesList");
    list->setCurrentRow(1);
    auto *processes = child<QTableWidget>(&dialog, "mProcessesOnNodeTable");
    auto *threads = child<QTableWidget>(&dialog, "mThreadsInProcessTable");
    processes->item(0, 0)->setSelected(true);
    // The largest OS index is 11, so 8 and 9 are padded in the drawing.
    QCOMPARE(itemsByLabel(&dialog).keys(), (QStringList {"08", "09", "10", "11", "Machine"}));
    // Bits 1 and 2 are the OS indexes 9 and 10. The list goes by the number of PUs, and four need
    // one digit, so this 9 has no zero in front although the drawing shows "09".
    QCOMPARE(column(threads, 1), QStringList {"9-10"});
    QCOMPARE(itemsByLabel(&dialog).value("09")->backgroundColour(), QColor("#648FFF"));
    itemsByLabel(&dialog).value("09")->setSelected(true);
    QCOMPARE(child<QLabel>(&dialog, "mTopologyDetailsLabel")->text(), QStringLiteral("PU #9"));

    auto *note = child<QLabel>(&dialog, "mLogicalIndexWarningLabel");
    settings()->setTAADisplayLogicalIndexes(true);
    // The notice is queued: nothing changes until it arrives.
    QVERIFY(note->isHidden());
    deliver();
    QVERIFY(!note->isHidden());
    QCOMPARE(note->text(),
             QStringLiteral("Note: Logical Indexes (not default OS Indexes) are used in display."));
    // The refresh that follows the setting keeps the node the user had chosen.
    QCOMPARE(list->currentRow(), 1);
    QCOMPARE(itemsByLabel(&dialog).keys(), (QStringList {"0", "1", "2", "3", "Machine"}));
    QCOMPARE(itemsByLabel(&dialog).value("1")->backgroundColour(), QColor("#648FFF"));
    processes->item(0, 0)->setSelected(true);
    QCOMPARE(column(threads, 1), QStringList {"1-2"});
    itemsByLabel(&dialog).value("1")->setSelected(true);
    QCOMPARE(child<QLabel>(&dialog, "mTopologyDetailsLabel")->text(), QStringLiteral("PU #1"));
    // Under this setting the link's number is a logical index too: 2 is the PU with OS index 10,
    // one of the two the thread uses.
    dialog.commentaryClicked(QUrl(ThreadAffinityComment::puAnchor + "#2"));
    QCOMPARE(selectedRows(processes), QStringList {"Rank 0 (PID 10)"});

    settings()->setTAADisplayLogicalIndexes(false);
    deliver();
    QVERIFY(note->isHidden());
    // Bit 2 again, under its OS index.
    QCOMPARE(itemsByLabel(&dialog).value("10")->backgroundColour(), QColor("#648FFF"));

    // A notice still queued when an advisor goes reaches nobody.
    auto gone = std::make_unique<ThreadAffinityAdvisorDialog>(profile.get(), nullptr);
    QVERIFY(waitForExemplars(gone.get(), 2));
    // Queues a notice while two advisors are open, and one of them is destroyed before delivery.
    // Qt discards events posted to an object that has gone, while the other advisor still has to
    // get its own.
    settings()->setTAADisplayLogicalIndexes(true);
    gone.reset();
    deliver();
    QVERIFY(!note->isHidden());
}

void TestThreadAffinityAdvisorDialog::helpAndOptions()
{
    const auto profile = profileOf(oneNode(QStringLiteral("core:2 pu:1"), {}));
    ThreadAffinityAdvisorDialog dialog(profile.get(), nullptr);
    QSignalSpy help(&dialog, &ThreadAffinityAdvisorDialog::launchAssistant);
    dialog.show();
    QTest::mouseClick(child<QPushButton>(&dialog, "mHelpPushButton"), Qt::LeftButton);
    QCOMPARE(help.count(), 1);
    // takeFirst also empties the spy, so the next help request is again counted as 1.
    QCOMPARE(help.takeFirst().first().toString(),
             QStringLiteral("lum/thread_affinity_advisor/index.html"));

    // Help from the options dialog reaches the advisor's owner; Cancel
    // keeps the setting.
    answerNextModal<ThreadAffinityAdvisorOptions>(this, [](ThreadAffinityAdvisorOptions *shown) {
        // Runs while the options dialog is up and optionsButtonClicked has not returned, so the
        // answer has to be set up before that call.
        auto *buttons = shown->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        buttons->button(QDialogButtonBox::Help)->click();
        // The box is ticked before Cancel so that there is a change to throw away; without it the
        // check of the setting below would prove nothing.
        shown->findChild<QCheckBox *>()->setChecked(true);
        buttons->button(QDialogButtonBox::Cancel)->click();
    });
    // The return value is true after Cancel and false after OK, as the second round shows.
    QVERIFY(dialog.optionsButtonClicked());
    QCOMPARE(help.count(), 1);
    QCOMPARE(help.takeFirst().first().toString(),
             QStringLiteral("lum/thread_affinity_advisor/index.html#configuration"));
    deliver();
    QVERIFY(!settings()->getTAADisplayLogicalIndexes());
    // The options dialog must not stay behind as a child of the advisor, or they would pile up
    // with each opening.
    QVERIFY(dialog.findChildren<ThreadAffinityAdvisorOptions *>().isEmpty());

    // Tick and OK: the note follows the queued notice.
    answerNextModal<ThreadAffinityAdvisorOptions>(this, [](ThreadAffinityAdvisorOptions *shown) {
        shown->findChild<QCheckBox *>()->setChecked(true);
        shown->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
    QVERIFY(!dialog.optionsButtonClicked());
    deliver();
    QVERIFY(!child<QLabel>(&dialog, "mLogicalIndexWarningLabel")->isHidden());
}

void TestThreadAffinityAdvisorDialog::thisMachine()
{
    std::unique_ptr<NodeCpuTopology> topology = HostCpuTopology::fromSysfs();
    if (!topology)
        QSKIP("this machine's CPU topology cannot be read from /sys");
    // The mask the system gives for this very thread, counted in OS indexes. It is kept unchanged,
    // as the expected text is made from it.
    const AffinityMask osMask = HostCpuTopology::currentThreadMask<AffinityMask>();
    CompactSet<int> osCpus;
    for (int cpu = 0; cpu < AffinityMask::Bits; ++cpu) {
        if (osMask.testBit(cpu))
            osCpus.insertRange(Range<int>(cpu, cpu + 1));
    }
    // Counted before release() gives the tree away. 3 is the type that osNumberedTopology gives
    // its PUs.
    const int pus = topology->objectCounts().value(3);
    ThreadAffinityData data;
    data.addNodeCpuTopologyData(1, topology.release());
    ThreadAffinitySnapshot snapshot(TAA::FinalizePhase);
    ThreadAffinityProcessData self(int(QCoreApplication::applicationPid()), 0,
                                   QStringLiteral("tst"));
    self.addThreadData(TypesafeIndex<ThreadUniqueIdTag>(1), TAA::MainThread, osMask, 0);
    ThreadAffinityExemplar node(1, QStringLiteral("here"));
    node.addProcessData(self);
    snapshot.addExemplar(node);
    data.addSnapshotData(snapshot);
    // As fresh data from the back end: OS bits move onto logical indexes.
    data.updateThreadAffintyThreadMapping();
    const auto profile = profileOf(data);
    ThreadAffinityAdvisorDialog dialog(profile.get(), nullptr);
    QVERIFY(waitForExemplars(&dialog, 1));
    auto *processes = child<QTableWidget>(&dialog, "mProcessesOnNodeTable");
    processes->item(0, 0)->setSelected(true);
    // The digits the thread list uses: 8 PUs give 1, 16 give ceil(1.2) = 2. Counts below 2 are set
    // to 0 apart, which keeps 0 out of the logarithm.
    const int width = pus < 2 ? 0 : int(std::ceil(std::log10(double(pus))));
    // The dialog turns the logical bits back into OS indexes, so the list has to equal the mask
    // read from the system, whatever numbering the machine has.
    QCOMPARE(column(child<QTableWidget>(&dialog, "mThreadsInProcessTable"), 1),
             QStringList {osCpus.toPaddedString(width)});
    // What the commentary says depends on the machine, so no wording is compared.
    QVERIFY(!child<QTextBrowser>(&dialog, "mCommentaryTextBrowser")->toPlainText().isNull());
}

void TestThreadAffinityAdvisorDialog::puNumbersReadOnTheirBoxes()
{
    // The pictures' nodes: on node-0 two threads of rank 2 share every PU
    // (red text on rank 2's magenta); on node-1 ranks 0 and 1 share theirs
    // (red on red).
    const auto profile = profileOf(ExampleAffinity::data());
    ThreadAffinityAdvisorDialog dialog(profile.get(), nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(waitForExemplars(&dialog, 2));
    auto *nodes = child<QListWidget>(&dialog, "mExemplarNodesList");
    auto *view = child<NodeTopologyView>(&dialog, "mTopologyView");
    for (int row = 0; row < nodes->count(); ++row) {
        nodes->setCurrentRow(row);
        // Taken before the labels are looked up, since painting can still move them and a
        // rectangle measured earlier would miss the digits in the picture.
        const QImage picture = settledGrab(view);
        int read = 0;
        for (NodeTopologyItem *item : itemsByLabel(&dialog)) {
            bool number = false;
            item->label().toInt(&number);
            // Boxes such as "Machine" have words for labels and are passed over; the PU numbers
            // are what is checked here.
            if (!number)
                continue;
            const QRect label = labelInView(view, item);
            // The whole label has to lie inside the picture; otherwise the colour counted next
            // would come from a clipped part of it.
            QVERIFY2(picture.rect().contains(label), qPrintable(item->label()));
            // Taken from the pixels and not from the item's background colour, as what lies behind
            // the digits may differ from the box's fill.
            const QColor backdrop = commonest(picture, label);
            // Red digits straight on a red fill would have a contrast of 1, so this passes only if
            // something else is drawn behind them.
            QVERIFY2(contrast(backdrop, item->textColour()) >= 3,
                     qPrintable(QStringLiteral("%1 on %2: %3 on %4")
                                        .arg(item->label(), nodes->item(row)->text(),
                                             item->textColour().name(), backdrop.name())));
            ++read;
        }
        // Either node has sixteen PUs. The count keeps the loop from passing without having read a
        // single label.
        QCOMPARE(read, 16);
    }
}

void TestThreadAffinityAdvisorDialog::paneTitlesStandApart()
{
    const auto profile = profileOf(ExampleAffinity::data());
    ThreadAffinityAdvisorDialog dialog(profile.get(), nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(waitForExemplars(&dialog, 2));
    auto *env = child<QLabel>(&dialog, "mEnvVarsLabel");
    auto *topology = child<QLabel>(&dialog, "mTopologyTitleLabel");
    auto *snapshot = child<QLabel>(&dialog, "mSnapshotLabel");
    // Listed from left to right, as the gap is measured between each title and the one before it.
    const QList<QPair<QLabel *, QWidget *>> titles {
        {env, child<QWidget>(&dialog, "mEnvVarsGroupBox")},
        {topology, child<QWidget>(&dialog, "mTopologyGroupBox")},
        {snapshot, child<QWidget>(&dialog, "mLocationGroupBox")}};
    const int apart = dialog.fontMetrics().height();
    for (int i = 0; i < titles.size(); ++i) {
        QLabel *title = titles.at(i).first;
        QWidget *pane = titles.at(i).second;
        QVERIFY2(showsWhole(title), qPrintable(title->text()));
        // mapTo needs the pane to be an ancestor of the title; the rectangle is then in the pane's
        // own coordinates and can be compared with its rect.
        const QRect inPane(title->mapTo(pane, QPoint(0, 0)), title->size());
        QVERIFY2(pane->rect().contains(inPane), qPrintable(title->text()));
        if (i == 0)
            continue;
        // A line's height of space, not a word's, between one pane's title
        // and the next.
        QLabel *before = titles.at(i - 1).first;
        // Measured from the end of the text and not of the label, because a label stretched by its
        // layout would leave no gap at all even where the words stand well apart.
        const int gap = title->mapTo(&dialog, QPoint(0, 0)).x() - textRight(&dialog, before);
        QVERIFY2(gap >= apart, qPrintable(QStringLiteral("\"%1\" ends %2 px before \"%3\"")
                                                  .arg(before->text())
                                                  .arg(gap)
                                                  .arg(title->text())));
    }
}

void TestThreadAffinityAdvisorDialog::bindingsShowWhole()
{
    const auto profile = profileOf(ExampleAffinity::data());
    ThreadAffinityAdvisorDialog dialog(profile.get(), nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(waitForExemplars(&dialog, 2));
    child<QListWidget>(&dialog, "mExemplarNodesList")->setCurrentRow(1);
    auto *processes = child<QTableWidget>(&dialog, "mProcessesOnNodeTable");
    auto *threads = child<QTableWidget>(&dialog, "mThreadsInProcessTable");
    QCOMPARE(processes->rowCount(), 2);
    processes->item(0, 0)->setSelected(true);
    processes->item(1, 0)->setSelected(true);
    // The lists of both processes together, two threads from each, padded to two digits for the
    // node's sixteen PUs.
    QCOMPARE(column(threads, 1), (QStringList {"00-03", "00-03", "00-03", "00-03"}));
    // Also where the user narrows the right-hand pane.
    for (const QList<int> &panes : {QList<int> {}, QList<int> {267, 484, 292},
                                    QList<int> {267, 700, 60}}) {
        // The empty list stands for the sizes the splitter starts with. QSplitter raises a size
        // below a pane's minimum to that minimum, so 60 means as narrow as the pane will go.
        if (!panes.isEmpty())
            child<QSplitter>(&dialog, "mHorizontalSplitter")->setSizes(panes);
        // Tried until it holds, as the columns can only be fitted after the new sizes have
        // arrived. The empty string stands for no column cut.
        QTRY_COMPARE(cutColumns(threads), QString());
        QTRY_COMPARE(cutColumns(processes), QString());
    }
}

namespace {

// Selects the first process's thread in that row, as a click does.
void highlightThread(ThreadAffinityAdvisorDialog &dialog, int row)
{
    // The process has to be chosen first, as the thread table has no rows without one.
    child<QTableWidget>(&dialog, "mProcessesOnNodeTable")->item(0, 0)->setSelected(true);
    child<QTableWidget>(&dialog, "mThreadsInProcessTable")->selectRow(row);
    dialog.threadsSelected();
}

// Names the items whose boxes are not wholly inside the viewport, so an empty result is the good
// case and a failed comparison says which boxes are cut.
QString outOfView(QGraphicsView *view, const QList<NodeTopologyItem *> &items)
{
    QStringList out;
    for (NodeTopologyItem *item : items) {
        // mapFromScene gives a polygon in view coordinates; its bounding rectangle takes the
        // current zoom and scroll position into account.
        const QRect shown = view->mapFromScene(item->sceneBoundingRect()).boundingRect();
        if (!view->viewport()->rect().contains(shown))
            out << item->label();
    }
    return out.join(QLatin1Char(','));
}

} // namespace

void TestThreadAffinityAdvisorDialog::highlightKeepsTheNodeInView()
{
    // The worked example's overlapping node: four cores, both threads of
    // rank 0 on the first two. The whole node fits; the highlight shows it
    // no larger than that. Rank 2 runs on a second node.
    {
        const auto profile
            = profileOf(ExampleAffinity::workedExample(QStringLiteral("node-0"), 0, 2, 0));
        ThreadAffinityAdvisorDialog dialog(profile.get(), nullptr);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(waitForExemplars(&dialog, 2));
        auto *view = child<NodeTopologyView>(&dialog, "mTopologyView");
        // The layout has to be settled before the highlight, or the zoom would be worked out from
        // boxes that still move.
        settledGrab(view);
        highlightThread(dialog, 1);
        settledGrab(view);
        QCOMPARE(selectedLabels(&dialog), (QStringList {"0", "1"}));
        const QMap<QString, NodeTopologyItem *> items = itemsByLabel(&dialog);
        // Without this an empty drawing would pass the next check, as there would be no item to be
        // out of view.
        QVERIFY(items.contains("Machine"));
        QCOMPARE(outOfView(view, items.values()), QString());
        // The box being in view does not prove that its label is, so the label is looked for on
        // its own.
        QVERIFY(view->viewport()->rect().contains(labelInView(view, items.value("Machine"))));
    }
    // Two of 64 PUs: the highlight zooms in on them, and shows them whole.
    {
        // Two packages of sixteen cores with two PUs each make 64 PUs, hence the padded labels
        // "00" and "01" below.
        const auto profile = profileOf(oneNode(QStringLiteral("pack:2 l3:1 core:16 pu:2"),
                                               {process(0, 10, {{11, "0-1"}})}));
        ThreadAffinityAdvisorDialog dialog(profile.get(), nullptr);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(waitForExemplars(&dialog, 1));
        auto *view = child<NodeTopologyView>(&dialog, "mTopologyView");
        settledGrab(view);
        // m11 is the view's horizontal scale, taken while the whole node is fitted; a larger value
        // after the highlight means it has zoomed in.
        const double whole = view->transform().m11();
        highlightThread(dialog, 0);
        settledGrab(view);
        QCOMPARE(selectedLabels(&dialog), (QStringList {"00", "01"}));
        QVERIFY2(view->transform().m11() > whole,
                 qPrintable(QString::number(view->transform().m11())));
        const QMap<QString, NodeTopologyItem *> items = itemsByLabel(&dialog);
        // Zooming in must not go so far that one of the two chosen PUs is pushed out of the
        // viewport; the rest of the node may be.
        QCOMPARE(outOfView(view, {items.value("00"), items.value("01")}), QString());
    }
}

// Makes a main function with a QApplication, which the widgets need. The moc output is included
// below it because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestThreadAffinityAdvisorDialog)
#include "tst_threadaffinityadvisordialog.moc"
