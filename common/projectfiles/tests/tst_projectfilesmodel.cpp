/*
 * Tests the item model over a project files index, together with its sorting filter, its row
 * delegate and the symbol icon lookup. Most tests create an index, put a model on it, load a small
 * set of files through fill(), then find rows by their displayed text and check the data roles.
 * Index, model and filter are declared in that order, so they are destroyed in reverse and none
 * outlives the object it points to.
 */
#include "common/config/kivconfig.h"
#include "common/projectfiles/projectfilesindex.h"
#include "common/projectfiles/projectfilesmodel.h"
#include "common/projectfiles/projectfilesnode.h"
#include "common/projectfiles/symbolicons.h"
#include "indexfixture.h"

#include <QAbstractItemModelTester>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

QStringList rowTexts(const QAbstractItemModel &model, const QModelIndex &parent = QModelIndex())
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(parent); ++row)
        texts << model.index(row, 0, parent).data().toString();
    return texts;
}

// Returns the first row whose text matches exactly, or an invalid index. An invalid parent means
// the top level, so in nested calls a failed inner lookup makes the outer one search the top rows.
QModelIndex child(const QAbstractItemModel &model, const QString &text,
                  const QModelIndex &parent = QModelIndex())
{
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        if (index.data().toString() == text)
            return index;
    }
    return QModelIndex();
}

// Records the palette each row is painted with.
class RecordingDelegate : public ProjectFilesItemDelegate
{
public:
    // Mutable because initStyleOption() is const. Both fields hold only the row painted last.
    mutable QPalette::ColorGroup group = QPalette::Active;
    mutable QColor text;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        ProjectFilesItemDelegate::initStyleOption(option, index);
        group = option->palette.currentColorGroup();
        // Reads the Active entry whatever the current group is. Grey seen here therefore means the
        // base class changed the colour itself, not just the group.
        text = option->palette.color(QPalette::Active, QPalette::Text);
    }
};

// The null check matters because two pictures that failed to load would otherwise compare as
// equal.
bool samePicture(const QPixmap &a, const QPixmap &b)
{
    return !a.isNull() && a.toImage() == b.toImage();
}

} // namespace

// Qt Test runs the private slots in order of declaration, with init() and cleanup() around each
// test and, for symbolIcons(), around each data row.
class tst_ProjectFilesModel : public IndexTestCase
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void withoutIndex();
    void testerAcrossResets();
    void emptyGroupsHidden();
    void groupOrder();
    void toolTips();
    void missingFilesGreyed();
    void indexForFile();
    void folderFollowsExpansion();
    void symbolIcons_data();
    void symbolIcons();
    void iconsOfGroups();

private:
    // Application code under /app, external code under /usr/include; one
    // file of the debug information has no local copy.
    void fill(ProjectFilesIndex &index);
};

void tst_ProjectFilesModel::init()
{
    QVERIFY(setUpEnvironment(false));
}

void tst_ProjectFilesModel::cleanup()
{
    tearDownEnvironment();
}

void tst_ProjectFilesModel::fill(ProjectFilesIndex &index)
{
    // util.h lies under the second directory and counts as application code. stdio.h matches
    // neither directory and becomes external.
    index.setInternalDirs({"/app/src", "/app/inc"});
    index.setInclusionMode(ProjectFilesIndex::DebugInfoFiles);
    index.addDebugFiles({"/app/src/main.c", "/app/src/util.c", "/app/inc/util.h",
                         "/usr/include/stdio.h", "/app/src/gone.c"});
    index.addLocalFiles({"/app/src/main.c", "/app/src/util.c", "/app/inc/util.h",
                         "/usr/include/stdio.h"},
                        {"/app/src/main.c", "/app/src/util.c", "/app/inc/util.h",
                         "/usr/include/stdio.h"});
    // Tags are keyed by file path, then by symbol name. This single entry gives main.c a child row
    // "main", which toolTips() looks up.
    TagsIndex tags;
    tags["/app/src/main.c"].insert("main", entry("main", 3));
    index.setTagsIndex(tags);
    index.rebuildTreeModel();
}

void tst_ProjectFilesModel::withoutIndex()
{
    // A model without an index has no rows at all, whereas one with an empty index still has its
    // two top groups, as emptyGroupsHidden() shows.
    ProjectFilesModel model(nullptr, nullptr);
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(!model.index(0, 0).isValid());
    QVERIFY(!model.isExternal(QModelIndex()));
    QCOMPARE(model.absolutePath(QModelIndex()), QString());
    QVERIFY(!model.indexForFile("/x.c", false).isValid());
}

void tst_ProjectFilesModel::testerAcrossResets()
{
    RecordingIndex index;
    ProjectFilesModel model(&index, nullptr);
    ProjectFilesModelFilter filter(&index, nullptr);
    filter.setSourceModel(&model);
    filter.setDynamicSortFilter(true);
    // Dynamic sorting has an effect only once a sort column is set; until then the proxy keeps the
    // source order.
    filter.sort(0);
    // The testers are attached before any data arrives. They recheck both models on the change
    // signals and report an inconsistency as a test failure, so the steps below need few checks of
    // their own.
    QAbstractItemModelTester sourceTester(&model,
                                          QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester filterTester(&filter,
                                          QAbstractItemModelTester::FailureReportingMode::QtTest);
    fill(index);
    index.rebuildTreeModel();
    index.setInternalDirs({"/app/src"});
    index.clear(ProjectFilesIndex::ClearFiles);
    fill(index);
    // Guards against a run in which the models stayed empty and the testers had nothing to
    // examine.
    QVERIFY(model.rowCount() > 0);
}

void tst_ProjectFilesModel::emptyGroupsHidden()
{
    RecordingIndex index;
    ProjectFilesModel model(&index, nullptr);
    ProjectFilesModelFilter filter(&index, nullptr);
    filter.setSourceModel(&model);
    filter.sort(0);
    // Nothing at all: both top groups hidden.
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(filter.rowCount(), 0);

    index.setInternalDirs({"/app"});
    index.addLocalFiles({"/app/a.c"}, {"/app/a.c"});
    QCOMPARE(rowTexts(filter), QStringList {"Application Code"});
    // Fetched after the files were added, since a plain QModelIndex must not be kept across
    // changes to the model.
    const QModelIndex app = filter.index(0, 0);
    // No headers: the "Headers" group is hidden.
    QVERIFY(!rowTexts(filter, app).contains("Headers"));
    QVERIFY(rowTexts(filter, app).contains("Sources"));
}

void tst_ProjectFilesModel::groupOrder()
{
    RecordingIndex index;
    ProjectFilesModel model(&index, nullptr);
    ProjectFilesModelFilter filter(&index, nullptr);
    filter.setSourceModel(&model);
    filter.setDynamicSortFilter(true);
    filter.sort(0);
    fill(index);
    QCOMPARE(rowTexts(filter), (QStringList {"Application Code", "External Code"}));
    const QStringList app = rowTexts(filter, filter.index(0, 0));
    // The two fixed groups come last, after the directories. With four rows, for example, mid(2)
    // yields rows 2 and 3.
    QCOMPARE(app.mid(app.size() - 2), (QStringList {"Headers", "Sources"}));
    // Without at least one directory row the loop below would run zero times and prove nothing.
    QVERIFY(app.size() > 2);
    for (int row = 0; row < app.size() - 2; ++row)
        QVERIFY(model.isDirectory(filter.mapToSource(filter.index(row, 0, filter.index(0, 0)))));
    // Descending keeps the groups in place and directories first.
    filter.sort(0, Qt::DescendingOrder);
    QCOMPARE(rowTexts(filter), (QStringList {"Application Code", "External Code"}));
    // For descending order the proxy calls the same lessThan() with swapped operands. A comparison
    // that ignored the sort order would move these two groups to the top and put "External Code"
    // first.
    const QStringList down = rowTexts(filter, filter.index(0, 0));
    QCOMPARE(down.mid(down.size() - 2), (QStringList {"Headers", "Sources"}));
}

void tst_ProjectFilesModel::toolTips()
{
    RecordingIndex index;
    ProjectFilesModel model(&index, nullptr);
    fill(index);
    const QModelIndex app = child(model, "Application Code");
    QVERIFY(app.data(Qt::ToolTipRole).toString().startsWith("All headers and source files "
                                                            "considered user code"));
    const QModelIndex sources = child(model, "Sources", app);
    QCOMPARE(sources.data(Qt::ToolTipRole).toString(),
             QStringLiteral("All source files flagged as user code"));
    const QModelIndex mainFile = child(model, "main.c", sources);
    QCOMPARE(mainFile.data(Qt::ToolTipRole).toString(), QStringLiteral("/app/src/main.c"));
    const QModelIndex symbol = child(model, "main", mainFile);
    QVERIFY(model.isSymbol(symbol));
    QCOMPARE(symbol.data(Qt::ToolTipRole).toString(), QStringLiteral("Function: main"));
    // Group rows answer true for the role that tells present files from missing ones, see
    // missingFilesGreyed().
    QCOMPARE(model.index(0, 0).data(Qt::UserRole).toBool(), true);
    QCOMPARE(model.headerData(0, Qt::Horizontal, Qt::DisplayRole), QVariant());
    QCOMPARE(model.getToolTipText(QModelIndex(), index.getTreeRoot()), QString());
    QVERIFY(!model.parent(app).isValid());
    QCOMPARE(model.parent(mainFile), sources);
    QCOMPARE(model.parent(symbol), mainFile);
}

void tst_ProjectFilesModel::missingFilesGreyed()
{
    RecordingIndex index;
    ProjectFilesModel model(&index, nullptr);
    fill(index);
    const QModelIndex sources = child(model, "Sources", child(model, "Application Code"));
    const QModelIndex gone = child(model, "gone.c", sources);
    const QModelIndex kept = child(model, "main.c", sources);
    // Checked first because data() of an invalid index converts to false, so the next comparison
    // would pass even if gone.c had no row.
    QVERIFY(gone.isValid() && kept.isValid());
    QCOMPARE(gone.data(Qt::UserRole).toBool(), false);
    QCOMPARE(kept.data(Qt::UserRole).toBool(), true);

    RecordingDelegate delegate;
    // Serves only as a paint target; its pixels are never examined.
    QImage image(200, 20, QImage::Format_ARGB32);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 200, 20);
    option.palette.setColor(QPalette::Disabled, QPalette::Text, Qt::gray);
    option.palette.setColor(QPalette::Active, QPalette::Text, Qt::black);
    delegate.paint(&painter, option, gone);
    QCOMPARE(delegate.group, QPalette::Disabled);
    QCOMPARE(delegate.text, QColor(Qt::gray));
    // Reuses the same option. paint() takes it as const, so the grey of the previous row must not
    // carry over to this one.
    delegate.paint(&painter, option, kept);
    QCOMPARE(delegate.text, QColor(Qt::black));
}

void tst_ProjectFilesModel::indexForFile()
{
    RecordingIndex index;
    ProjectFilesModel model(&index, nullptr);
    fill(index);
    // The same header has two rows: false finds the one in the "Headers" group, true the one below
    // its directory.
    const QModelIndex flat = model.indexForFile("/app/inc/util.h", false);
    QVERIFY(flat.isValid());
    QCOMPARE(flat.parent().data().toString(), QStringLiteral("Headers"));
    QCOMPARE(flat.data().toString(), QStringLiteral("util.h"));
    const QModelIndex tree = model.indexForFile("/app/inc/util.h", true);
    QVERIFY(tree.isValid());
    QVERIFY(model.isDirectory(tree.parent()));
    QCOMPARE(model.index(tree.row(), 0, tree.parent()), tree);
    QVERIFY(!model.indexForFile("/nowhere.c", false).isValid());
    QVERIFY(!model.isExternal(flat));
    QVERIFY(model.isExternal(model.indexForFile("/usr/include/stdio.h", false)));
}

void tst_ProjectFilesModel::folderFollowsExpansion()
{
    RecordingIndex index;
    ProjectFilesModel model(&index, nullptr);
    fill(index);
    // Created after fill(), so signals from loading the files are not counted.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    const QModelIndex dir = model.indexForFile("/app/inc/util.h", true).parent();
    model.nodeExpandedOrCollapsed(dir);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().at(0).toModelIndex(), dir);
    // A file row has no folder picture to switch, so the count stays at 1.
    model.nodeExpandedOrCollapsed(model.indexForFile("/app/inc/util.h", true));
    QCOMPARE(changed.count(), 1);
    // Without a panel a directory is drawn closed.
    QVERIFY(samePicture(dir.data(Qt::DecorationRole).value<QPixmap>(),
                        QPixmap(":/fileSelector/folder.png")));
}

void tst_ProjectFilesModel::symbolIcons_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("message");
    QTest::newRow("function") << 1 << "function" << "";
    QTest::newRow("subroutine") << 2 << "function" << "";
    QTest::newRow("macro") << 12 << "define" << "";
    QTest::newRow("variable") << 13 << "other" << "";
    QTest::newRow("unknown") << 18 << "other" << "";
    // An in-range type without an icon is named in the message. The out-of-range values 19 and -1
    // leave the name empty, and all three fall back to "other".
    QTest::newRow("file") << 0 << "other" << "SymbolIcons: symbol type without icon: File";
    QTest::newRow("beyond") << 19 << "other" << "SymbolIcons: symbol type without icon: ";
    QTest::newRow("negative") << -1 << "other" << "SymbolIcons: symbol type without icon: ";
}

void tst_ProjectFilesModel::symbolIcons()
{
    QFETCH(int, type);
    QFETCH(QString, picture);
    QFETCH(QString, message);
    // The message has to be announced before getIcon() is called. Qt Test then fails the row if
    // that exact text does not appear.
    if (!message.isEmpty())
        QTest::ignoreMessage(QtDebugMsg, qPrintable(message));
    const QPixmap icon = SymbolIcons::getIcon(static_cast<IndexEntry::Type>(type));
    QVERIFY(samePicture(icon, QPixmap(":/symbols/" + picture + ".png")));
    // Also compares with the remaining pictures, so a match cannot come from all symbols sharing
    // one image.
    for (const QString &other : QStringList {"function", "define", "other"}) {
        if (other != picture)
            QVERIFY(!samePicture(icon, QPixmap(":/symbols/" + other + ".png")));
    }
}

void tst_ProjectFilesModel::iconsOfGroups()
{
    RecordingIndex index;
    ProjectFilesModel model(&index, nullptr);
    fill(index);
    const QModelIndex app = child(model, "Application Code");
    QVERIFY(samePicture(app.data(Qt::DecorationRole).value<QPixmap>(),
                        QPixmap(":/fileSelector/project.png")));
    QVERIFY(samePicture(child(model, "Headers", app).data(Qt::DecorationRole).value<QPixmap>(),
                        QPixmap(":/fileSelector/source-h.png")));
    QVERIFY(samePicture(child(model, "Sources", app).data(Qt::DecorationRole).value<QPixmap>(),
                        QPixmap(":/fileSelector/source.png")));
}

// Supplies main() with the application object that QPixmap needs. The moc include follows because
// the Q_OBJECT class is defined in a source file.
QTEST_MAIN(tst_ProjectFilesModel)
#include "tst_projectfilesmodel.moc"
