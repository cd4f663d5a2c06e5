// How the logbook's cells are drawn (wrapped plain text, rich text in the
// view's colours, lists of variables over the selection) and the default
// name of an offline session's report, reserved on the disk.
#include "debugger/logbook/ui/outputfilename.h"

#include "common/config/kivconfig.h"
#include "debugger/logbook/ui/logbookview.h"
#include "debugger/logbook/ui/logbookwidget.h"

#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {

// Pixels close to the colour, as antialiased text leaves some exact.
int pixelsNear(const QImage &image, const QColor &colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Each channel may be off by at most 39. For pure red a red value of 216 still counts
            // and 215 does not.
            if (qAbs(pixel.red() - colour.red()) < 40 && qAbs(pixel.green() - colour.green()) < 40
                && qAbs(pixel.blue() - colour.blue()) < 40)
                ++count;
        }
    }
    return count;
}

// Changes the working directory for one scope, since generateOutputFilename() creates its file
// there. Declare it after the QTemporaryDir it points to: locals are destroyed in reverse order,
// so the old directory is restored before the temporary one is removed.
class CurrentDir
{
public:
    explicit CurrentDir(const QString &path)
        : mOld(QDir::currentPath())
    {
        QDir::setCurrent(path);
    }
    ~CurrentDir() { QDir::setCurrent(mOld); }

private:
    QString mOld;
};

// Leaves an empty file under the name, relative to the working directory. The file is closed when
// the QFile goes out of scope.
void touch(const QString &name)
{
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

} // namespace

// Qt Test calls init() and cleanup() around each test and each data row, so rows added to the tree
// and values set in the configuration do not reach the next one. The drawing tests add a cell,
// build an option for it and call the tree's delegate directly, without showing a window.
class TestLogbookDelegates : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void plainCellsWrap_data();
    void plainCellsWrap();
    void htmlCellsMeasureTheirText();
    void htmlCellsTakeTheViewsTextColour_data();
    void htmlCellsTakeTheViewsTextColour();
    void variableListsShowTheSelection();
    void reportNames_data();
    void reportNames();
    void reportNameCountsPastTakenNames();
    void reportNameIsReserved();

private:
    QStyleOptionViewItem option(const QModelIndex &index, int width) const;
    QModelIndex cell(const QString &text, const QVariant &kind);
    QImage paint(const QModelIndex &index, QStyle::State state, const QPalette &palette);

    std::unique_ptr<QTemporaryDir> mDir;
    std::unique_ptr<KIVConfig> mConfig;
    std::unique_ptr<QWidget> mDock;
    LogbookView *mView = nullptr;
};

void TestLogbookDelegates::init()
{
    mDir = std::make_unique<QTemporaryDir>();
    // Both configuration paths lie in the temporary directory, which therefore has to exist first.
    // The view comes last, when the configuration is in place.
    mConfig = std::make_unique<KIVConfig>(mDir->filePath("system"), mDir->filePath("user"));
    mDock = std::make_unique<QWidget>();
    mView = new LogbookView(MainLogbook, mDock.get(), nullptr);
}

void TestLogbookDelegates::cleanup()
{
    // Taken down in the reverse order of init(): the dock while the configuration still exists,
    // and the directory after the configuration whose paths lie in it.
    mDock.reset();
    mConfig.reset();
    mDir.reset();
}

// Appends a row with the text in column 3 and the kind, which selects how the delegate draws it,
// in the user role. An invalid kind leaves the role unset, which differs from storing 0. Rows are
// just added at the end, so an index from an earlier call still names its row.
QModelIndex TestLogbookDelegates::cell(const QString &text, const QVariant &kind)
{
    QTreeWidget *tree = mView->getLogbookWidget()->tree();
    auto *item = new QTreeWidgetItem;
    item->setText(3, text);
    if (kind.isValid())
        item->setData(3, Qt::UserRole, kind);
    tree->addTopLevelItem(item);
    return tree->model()->index(tree->topLevelItemCount() - 1, 3);
}

QStyleOptionViewItem TestLogbookDelegates::option(const QModelIndex &, int width) const
{
    QStyleOptionViewItem option;
    // Takes font and palette from the tree. The state is then replaced, so that the result does
    // not depend on whether the tree happens to be enabled, focused or in an active window.
    option.initFrom(mView->getLogbookWidget()->tree());
    option.rect = QRect(0, 0, width, 400);
    option.state = QStyle::State_Enabled | QStyle::State_Active;
    return option;
}

QImage TestLogbookDelegates::paint(const QModelIndex &index, QStyle::State state,
                                   const QPalette &palette)
{
    QImage image(300, 60, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, which could pass for the colours being counted.
    image.fill(Qt::white);
    QStyleOptionViewItem options = option(index, 300);
    options.rect = QRect(0, 0, 300, 60);
    options.state = state;
    options.palette = palette;
    QPainter painter(&image);
    mView->getLogbookWidget()->tree()->itemDelegate()->paint(&painter, options, index);
    // Ended by hand so that no painter is active on the image when it is returned.
    painter.end();
    return image;
}

void TestLogbookDelegates::plainCellsWrap_data()
{
    QTest::addColumn<QVariant>("kind");
    QTest::addColumn<bool>("wraps");
    QTest::newRow("no kind") << QVariant() << true;
    QTest::newRow("kind 0") << QVariant(0) << true;
    QTest::newRow("unknown kind") << QVariant(7) << false;
}

void TestLogbookDelegates::plainCellsWrap()
{
    QFETCH(QVariant, kind);
    QFETCH(bool, wraps);
    const QString text = QStringLiteral("one two three four five six seven eight nine ten");
    const QModelIndex index = cell(text, kind);
    // The same text with kind 7 serves as the measure of a single line. A wrapped cell must be
    // taller at the same 60 pixels. In the row with the unknown kind both cells are alike, so the
    // heights are equal and the comparison gives false.
    const QModelIndex unwrapped = cell(text, 7);
    QAbstractItemDelegate *delegate = mView->getLogbookWidget()->tree()->itemDelegate();
    const QSize hint = delegate->sizeHint(option(index, 60), index);
    const QSize line = delegate->sizeHint(option(unwrapped, 60), unwrapped);
    QCOMPARE(hint.height() > line.height(), wraps);
}

void TestLogbookDelegates::htmlCellsMeasureTheirText()
{
    const QModelIndex one = cell(QStringLiteral("<b>a</b>"), 1);
    const QModelIndex two = cell(QStringLiteral("<b>a</b><br/>b"), 1);
    const QModelIndex wide = cell(QStringLiteral("word ").repeated(40), 1);
    QAbstractItemDelegate *delegate = mView->getLogbookWidget()->tree()->itemDelegate();
    const int lineHeight = delegate->sizeHint(option(one, 50), one).height();
    // One and a half lines as the limit leaves room for rounding and spacing: with a line of 16
    // pixels the second cell must exceed 24.
    QVERIFY(delegate->sizeHint(option(two, 50), two).height() > lineHeight * 3 / 2);
    // Laid out at its natural width, not wrapped to the column.
    const QSize wideHint = delegate->sizeHint(option(wide, 50), wide);
    // The text has 200 characters and the column is 50 pixels wide. A width above 500 together
    // with the height of one line shows that nothing was wrapped.
    QVERIFY(wideHint.width() > 500);
    QCOMPARE(wideHint.height(), lineHeight);
}

void TestLogbookDelegates::htmlCellsTakeTheViewsTextColour_data()
{
    // Passed as int, a type that the data table and QFETCH know without registration, and turned
    // back into a state in the test.
    QTest::addColumn<int>("state");
    QTest::addColumn<QColor>("expected");
    QTest::addColumn<QColor>("absent");
    const int enabled = int(QStyle::State_Enabled);
    const int active = int(QStyle::State_Active);
    const int selected = int(QStyle::State_Selected);
    QTest::newRow("plain") << (enabled | active) << QColor(Qt::red) << QColor(Qt::green);
    QTest::newRow("selected") << (enabled | active | selected) << QColor(Qt::green)
                              << QColor(Qt::red);
    // Without State_Active the colour must come from the palette's inactive group, which the test
    // gives a highlight text colour of its own.
    QTest::newRow("selected, window inactive")
        << (enabled | selected) << QColor(Qt::magenta) << QColor(Qt::green);
}

void TestLogbookDelegates::htmlCellsTakeTheViewsTextColour()
{
    QFETCH(int, state);
    QFETCH(QColor, expected);
    QFETCH(QColor, absent);
    QPalette palette;
    palette.setColor(QPalette::All, QPalette::Text, Qt::red);
    palette.setColor(QPalette::All, QPalette::HighlightedText, Qt::green);
    // Has to follow the line for all groups, which would otherwise overwrite the magenta with
    // green.
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::magenta);
    // Black and white backgrounds are far from the red, green and magenta being counted, so a
    // background pixel cannot be taken for text.
    palette.setColor(QPalette::All, QPalette::Highlight, Qt::black);
    palette.setColor(QPalette::All, QPalette::Base, Qt::white);
    // Bold, wide letters have strokes thick enough to leave pixels in the full colour, not just
    // blended edges.
    const QModelIndex index = cell(QStringLiteral("<b>WWWWWWWW MMMMMMMM</b>"), 1);
    const QImage image = paint(index, QStyle::State(state), palette);
    QVERIFY(pixelsNear(image, expected) > 20);
    QCOMPARE(pixelsNear(image, absent), 0);
}

void TestLogbookDelegates::variableListsShowTheSelection()
{
    QPalette palette;
    palette.setColor(QPalette::All, QPalette::Highlight, Qt::blue);
    palette.setColor(QPalette::All, QPalette::Base, Qt::white);
    // A list of groups, each again a list of texts, here one group with a name and its value.
    // cell() stores plain text, so this row is built by hand.
    const QVariant groups
        = QList<QVariant>{QVariant(QList<QVariant>{QStringLiteral("x:"), QStringLiteral("1")})};
    QTreeWidget *tree = mView->getLogbookWidget()->tree();
    auto *item = new QTreeWidgetItem;
    item->setData(3, Qt::DisplayRole, groups);
    item->setData(3, Qt::UserRole, 2);
    tree->addTopLevelItem(item);
    const QModelIndex index = tree->model()->index(tree->topLevelItemCount() - 1, 3);
    const int enabled = int(QStyle::State_Enabled | QStyle::State_Active);
    QCOMPARE(pixelsNear(paint(index, QStyle::State(enabled), palette), Qt::blue), 0);
    // The image has 300 * 60 = 18000 pixels. More than 1000 blue ones mean that the selection's
    // background shows and is not covered by the list drawn over it.
    QVERIFY(pixelsNear(paint(index, QStyle::State(enabled | QStyle::State_Selected), palette),
                       Qt::blue)
            > 1000);
}

void TestLogbookDelegates::reportNames_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("nodes");
    QTest::addColumn<int>("threads");
    QTest::addColumn<QString>("prefix");
    // A node count of 0 and a thread count of -1 leave their part out of the name. "/home/u/app"
    // with 2 nodes and -1 threads gives "app_8p_2n_": the program without its folders, then
    // processes and nodes.
    QTest::newRow("nodes") << "/home/u/app" << 2 << -1 << "app_8p_2n_";
    QTest::newRow("threads") << "/home/u/app" << 0 << 4 << "app_8p_4t_";
    QTest::newRow("both") << "app" << 3 << 2 << "app_8p_3n_2t_";
    QTest::newRow("no program") << "" << 0 << -1 << "_8p_";
}

void TestLogbookDelegates::reportNames()
{
    QFETCH(QString, target);
    QFETCH(int, nodes);
    QFETCH(int, threads);
    QFETCH(QString, prefix);
    mConfig->setTargetName(target);
    mConfig->setManualLaunchModeEnabled(true);
    mConfig->setNumProcesses(8);
    mConfig->setNumNodes(nodes);
    mConfig->setNumOpenMPThreads(threads);
    QTemporaryDir dir;
    CurrentDir here(dir.path());
    // The name holds the minute of the call, which may turn while the test runs. Reading the clock
    // before and after gives the two names that are possible. The directory is new, so no counter
    // is expected.
    const QString before = QDateTime::currentDateTime().toString("yyyy-MM-dd_hh-mm");
    const QString name = generateOutputFilename();
    const QString after = QDateTime::currentDateTime().toString("yyyy-MM-dd_hh-mm");
    QVERIFY2(name == prefix + before + ".html" || name == prefix + after + ".html",
             qPrintable(name));
}

void TestLogbookDelegates::reportNameCountsPastTakenNames()
{
    mConfig->setTargetName(QStringLiteral("/bin/app"));
    mConfig->setManualLaunchModeEnabled(true);
    mConfig->setNumProcesses(8);
    mConfig->setNumNodes(2);
    mConfig->setNumOpenMPThreads(-1);
    QTemporaryDir dir;
    CurrentDir here(dir.path());
    // Taken in both minutes the call may see.
    const QDateTime now = QDateTime::currentDateTime();
    // With the plain name, _1 and _2 taken, the next one must end in _3, whichever of the two
    // minutes the call falls into.
    for (const QDateTime &time : {now, now.addSecs(60)}) {
        const QString base = "app_8p_2n_" + time.toString("yyyy-MM-dd_hh-mm");
        touch(base + ".html");
        touch(base + "_1.html");
        touch(base + "_2.html");
    }
    const QString name = generateOutputFilename();
    QVERIFY2(name.endsWith("_3.html"), qPrintable(name));
    QVERIFY(name.startsWith("app_8p_2n_"));
}

void TestLogbookDelegates::reportNameIsReserved()
{
    mConfig->setTargetName(QStringLiteral("app"));
    QTemporaryDir dir;
    CurrentDir here(dir.path());
    // Two runs in one minute: the second does not take the first one's name.
    const QString first = generateOutputFilename();
    // The call creates the file as well as naming it. This is what makes the second call see the
    // name as taken, although no report has been written yet, and the file is still empty at the
    // end.
    QVERIFY(QFileInfo::exists(first));
    const QString second = generateOutputFilename();
    QVERIFY(first != second);
    QVERIFY(QFileInfo::exists(second));
    QCOMPARE(QFileInfo(first).size(), 0);
}

QTEST_MAIN(TestLogbookDelegates)
#include "tst_logbookdelegates.moc"
