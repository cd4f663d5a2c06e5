/*
 * Exercises RemoteFileSystemModel on real files: path lookups, displayed texts, flags, filters,
 * sorting, editing, drag and drop, and its reaction to changes on disk. initTestCase() creates one
 * sandbox folder and installs a handler whose gatherers drop requests outside it, so it has to run
 * before any TempDir or model is made. A typical test fills a TempDir, calls showDirectory() to
 * run the event loop until the rows are in and sorted, and then compares the rows with the disk.
 * Results that arrive from the gatherer or from a sorting worker are awaited with QTRY macros or
 * signal spies, while direct calls are checked at once.
 */
#include "gui-util/remotefileinfogatherer.h"
#include "gui-util/remotefilesystemmodel.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QMessageBox>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Keeps the models of this test inside one temporary folder: item-model
// checks expand every directory they see, and the whole disk is too much.
QString g_sandbox;

// Forwards requests for the top level (an empty path) and for paths inside the sandbox, and drops
// all others, so a dropped path gets no reports. cleanPath() is needed because the model writes
// local paths with a doubled slash: "//tmp/x" becomes "/tmp/x", which can then be compared with
// the prefix.
class SandboxGatherer : public RemoteFileInfoGatherer
{
public:
    using RemoteFileInfoGatherer::RemoteFileInfoGatherer;
    void fetchExtendedInformation(const QString &path, const QStringList &files) override
    {
        if (path.isEmpty() || QDir::cleanPath(path).startsWith(g_sandbox))
            RemoteFileInfoGatherer::fetchExtendedInformation(path, files);
    }
};

// Supplies the gatherer of each model built while this handler is installed. The parent is passed
// on, so the gatherer is destroyed with it.
class SandboxHandler : public RemoteFileInfoGathererHandler
{
public:
    RemoteFileInfoGatherer *createRemoteFileInfoGatherer(QObject *parent) override
    {
        return new SandboxGatherer(parent);
    }
};

// Lives at namespace scope because the model class keeps a pointer to the installed handler, which
// has to stay valid across all tests.
SandboxHandler g_handler;

// A temporary directory inside the sandbox, removed again by its destructor. QTemporaryDir
// replaces the XXXXXX with a unique name. g_sandbox has to be set first, so no object of this type
// may be created before initTestCase().
class TempDir : public QTemporaryDir
{
public:
    TempDir() : QTemporaryDir(g_sandbox + QStringLiteral("/XXXXXX")) {}
};

// Sets the modification (and access) time of `path` without following a link.
void setModified(const QString &path, qint64 msecsSinceEpoch)
{
    // Splits milliseconds into seconds and nanoseconds: 1500 gives 1 s and 500000000 ns. Negative
    // times with a fraction must not be passed, since the remainder would be negative and
    // utimensat() accepts only 0 to 999999999 nanoseconds.
    timespec times[2];
    times[0].tv_sec = times[1].tv_sec = msecsSinceEpoch / 1000;
    times[0].tv_nsec = times[1].tv_nsec = (msecsSinceEpoch % 1000) * 1000000;
    QVERIFY2(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0,
             qPrintable(path));
}

// Creates the file, or empties an existing one, and extends it to `size` bytes without writing
// data. The content does not matter to the callers, only the size.
void touch(const QString &path, qint64 size = 0)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    if (size > 0)
        QVERIFY(f.resize(size));
}

// Shows `path` and waits until the model has `rows` rows under it and has
// sorted them: every report that adds rows asks for a sort, so the rows are
// settled once a layout change has followed the last insertion.
QModelIndex showDirectory(RemoteFileSystemModel &model, const QString &path, int rows)
{
    // The lambdas below refer to this flag. `guard` is declared after it and so destroyed before
    // it, which cuts both connections before the flag goes out of scope, even on an early return.
    bool sortedSinceInsert = false;
    QObject guard;
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, &guard,
                     [&] { sortedSinceInsert = false; });
    QObject::connect(&model, &QAbstractItemModel::layoutChanged, &guard,
                     [&] { sortedSinceInsert = true; });
    // The spy is in place before setRootPath(), so that a quick directoryLoaded cannot slip past
    // the wait.
    QSignalSpy loaded(&model, &RemoteFileSystemModel::directoryLoaded);
    const QModelIndex root = model.setRootPath(path);
    if (!loaded.wait(20000))
        return QModelIndex();
    // `rows` counts what the current filters let through, not what is on disk. On a timeout an
    // invalid index is returned, which is why callers check root.isValid() before they go on.
    if (!QTest::qWaitFor([&] { return model.rowCount(root) == rows && sortedSinceInsert; }, 20000))
        return QModelIndex();
    return root;
}

// Collects the display texts of column 0 in the model's present row order, so one comparison
// covers both the contents and the sorting.
QStringList rowNames(const RemoteFileSystemModel &model, const QModelIndex &parent)
{
    QStringList names;
    for (int i = 0; i < model.rowCount(parent); ++i)
        names.append(model.index(i, 0, parent).data().toString());
    return names;
}

// Closes the next message box and records its title and text.
struct MessageBoxCloser
{
    QString title;
    QString text;
    // Has to be called before the action that opens the box, since that action does not return
    // until the box is closed; the timer then fires in the box's own event loop. While no message
    // box is active, it is armed again every 10 ms, so this object must live until a box has been
    // closed.
    void arm()
    {
        QTimer::singleShot(10, [this] { closeIfOpen(); });
    }
    void closeIfOpen()
    {
        // The title and text are read before the click, as the box may be gone afterwards.
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            title = box->windowTitle();
            text = box->text();
            box->button(QMessageBox::Ok)->click();
            return;
        }
        arm();
    }
};

} // namespace

// Qt Test runs initTestCase() once before the other slots. A slot with the suffix _data supplies
// the rows for the test of the same name, which then runs once per row.
class tst_RemoteFileSystemModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void passesModelTester();
    void rootPathRules();
    void pathLookups();
    void oddPathsAreHarmless_data();
    void oddPathsAreHarmless();
    void sizeTexts_data();
    void sizeTexts();
    void directoriesInSizeColumn();
    void naturalNameOrder();
    void kindOrderIsCodeUnitOrder();
    void roleNames();
    void dataRoles();
    void itemFlags();
    void readOnlyClearsWriteBits();
    void renameRefused_data();
    void renameRefused();
    void renameKeepsRow();
    void mkdirAndRmdir();
    void removeEntries();
    void descendingOrderWithAppendedRows();
    void changeOfOrderAloneDoesNotResort();
    void vanishedEntriesLeave();
    void nameFilters();
    void dragAndDrop();
    void oddNames();
    void lookupForcesHiddenEntry();
    void danglingLinkStays();
    void permissionFilters();
    void noDotHidesBoth();
    void languageChangeRetranslatesTypes();
    void topLevelAndLocalRoot();
    void largeDirectorySortedOnWorker();
    void changedFileShownAnew();
    void typesOfListedEntries();
    void datesOfListedEntries();
    void factsOfLargeListing();
};

void tst_RemoteFileSystemModel::initTestCase()
{
    // Fixes the default locale, so that texts built with it do not depend on the machine that runs
    // the tests.
    QLocale::setDefault(QLocale::c());
    // Static, so that the folder outlives every test and the directories made in it.
    static QTemporaryDir sandbox;
    QVERIFY(sandbox.isValid());
    // The canonical path is stored because the gatherer compares prefixes as plain text; a
    // temporary folder reached through a link would otherwise have two spellings.
    g_sandbox = QFileInfo(sandbox.path()).canonicalFilePath();
    RemoteFileSystemModel::setRemoteFileInfoGathererHandler(&g_handler);
}

void tst_RemoteFileSystemModel::passesModelTester()
{
    TempDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("sub/deeper")));
    touch(dir.path() + QStringLiteral("/a.txt"), 10);
    touch(dir.path() + QStringLiteral("/sub/b.txt"));
    RemoteFileSystemModel model;
    // The tester follows the model's signals from here on and reports any breach of the item-model
    // rules as a test failure. That covers the insertions, the two sorts and the removal below.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const QModelIndex root = showDirectory(model, dir.path(), 2);
    QVERIFY(root.isValid());

    const QModelIndex sub = model.index(dir.path() + QStringLiteral("/sub"));
    QVERIFY(sub.isValid());
    model.fetchMore(sub); // the tester may have asked already
    // Two rows are expected: "deeper" and "b.txt".
    QTRY_COMPARE_WITH_TIMEOUT(model.rowCount(sub), 2, 20000);
    model.sort(1, Qt::DescendingOrder);
    model.sort(0, Qt::AscendingOrder);
    QFile::remove(dir.path() + QStringLiteral("/a.txt"));
    QTRY_COMPARE_WITH_TIMEOUT(model.rowCount(root), 1, 20000);
}

void tst_RemoteFileSystemModel::rootPathRules()
{
    TempDir dir;
    RemoteFileSystemModel model;
    // A new model has "." as its root path and no root to fetch for, so fetchMore() does nothing
    // and canFetchMore() stays true.
    QCOMPARE(model.rootPath(), QStringLiteral("."));
    QVERIFY(model.canFetchMore(QModelIndex()));
    model.fetchMore(QModelIndex()); // nothing before a root path is set
    QVERIFY(model.canFetchMore(QModelIndex()));

    QSignalSpy changed(&model, &RemoteFileSystemModel::rootPathChanged);
    // The path is cleaned before it is stored: the trailing "/./" disappears from rootPath().
    const QModelIndex root = model.setRootPath(dir.path() + QStringLiteral("/./"));
    QVERIFY(root.isValid());
    QCOMPARE(model.rootPath(), dir.path());
    QCOMPARE(changed.count(), 1);

    // Neither the same path nor a missing one emits rootPathChanged. For a missing path the
    // present root is kept and its index returned, so the caller cannot tell from the index alone
    // that the path was refused.
    QCOMPARE(model.setRootPath(dir.path()), root);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(model.setRootPath(dir.path() + QStringLiteral("/missing")), root);
    QCOMPARE(model.rootPath(), dir.path());
    QCOMPARE(changed.count(), 1);

    // An empty path shows the top level, whose index is the invalid one. The text of myComputer(),
    // "Computer", is taken as another name for it and also leaves rootPath() empty.
    QVERIFY(!model.setRootPath(QString()).isValid());
    QCOMPARE(model.rootPath(), QString());
    QVERIFY(model.setRootPath(dir.path()).isValid());
    QVERIFY(!model.setRootPath(QStringLiteral("Computer")).isValid());
    QCOMPARE(model.rootPath(), QString());
    QCOMPARE(model.myComputer().toString(), QStringLiteral("Computer"));
}

void tst_RemoteFileSystemModel::pathLookups()
{
    RemoteFileSystemModel model;
    QCOMPARE(model.index(QStringLiteral("/")).data().toString(), QStringLiteral("/"));
    // No event loop runs in this test, so index() has to build the entries along the path by
    // itself, without waiting for a listing.
    const QModelIndex tmp = model.index(QStringLiteral("/tmp"));
    QVERIFY(tmp.isValid());
    QCOMPARE(tmp.data().toString(), QStringLiteral("tmp"));
    // The top-level entry is itself called "/", and a separator follows it before the next name,
    // hence the two slashes. Code that compares filePath() with an ordinary path has to allow for
    // this.
    QCOMPARE(model.filePath(tmp), QStringLiteral("//tmp"));
    QCOMPARE(model.parent(tmp).data().toString(), QStringLiteral("/"));
    QVERIFY(!model.index(QStringLiteral("/no/such/path")).isValid());
    QCOMPARE(model.index(QStringLiteral("/tmp"), 2).column(), 2);
}

void tst_RemoteFileSystemModel::oddPathsAreHarmless_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("empty") << QString();
    QTest::newRow("slashes") << QStringLiteral("///");
    QTest::newRow("above the root") << QStringLiteral("/../..");
    QTest::newRow("dots") << QStringLiteral("/./tmp/./");
    QTest::newRow("colon alone") << QStringLiteral(":");
    QTest::newRow("prefix alone") << QStringLiteral("remote:");
    QTest::newRow("prefix and dots") << QStringLiteral("remote:/../..");
    QTest::newRow("relative") << QStringLiteral("no/such/relative");
    QTest::newRow("tilde") << QStringLiteral("~");
    QTest::newRow("backslashes") << QStringLiteral("\\\\tmp\\x");
    // A name of 5000 characters is far beyond what common file systems allow, while the next row
    // is a deep path of 2000 one-letter parts, which tries the walk from part to part.
    QTest::newRow("very long") << (QStringLiteral("/tmp/") + QString(5000, QLatin1Char('x')));
    QTest::newRow("many parts") << QStringLiteral("/tmp").append(QStringLiteral("/a").repeated(2000));
}

void tst_RemoteFileSystemModel::oddPathsAreHarmless()
{
    // Paths a user may type: looked up, shown as root and asked about
    // without harm; those that do not exist give no entry.
    QFETCH(QString, path);
    RemoteFileSystemModel model;
    // Whether a path is found is left open, because some rows do name an existing directory. What
    // has to hold is that a valid index has a path, and that a made-up child below any of these
    // paths is not found.
    const QModelIndex index = model.index(path);
    if (index.isValid())
        QVERIFY(!model.filePath(index).isEmpty());
    const QModelIndex root = model.setRootPath(path);
    model.fetchMore(root);
    QVERIFY(!model.index(path + QStringLiteral("/nothing/here")).isValid());
}

void tst_RemoteFileSystemModel::sizeTexts_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    // Units are powers of 1024. Bytes and KB are whole numbers, with KB rounded down: 2047 / 1024
    // gives "1 KB" and 1048575 still gives "1023 KB". MB has one decimal, GB two and TB three, so
    // 1610612736, which is 1.5 * 1024^3, reads "1.50 GB".
    QTest::newRow("512") << qint64(512) << "512 bytes";
    QTest::newRow("1023") << qint64(1023) << "1023 bytes";
    QTest::newRow("1024") << qint64(1024) << "1 KB";
    QTest::newRow("2047") << qint64(2047) << "1 KB";
    QTest::newRow("1048575") << qint64(1048575) << "1023 KB";
    QTest::newRow("1048576") << qint64(1048576) << "1.0 MB";
    QTest::newRow("3145728") << qint64(3145728) << "3.0 MB";
    QTest::newRow("1610612736") << qint64(1610612736) << "1.50 GB";
    QTest::newRow("1099511627776") << qint64(1099511627776) << "1.000 TB";
}

void tst_RemoteFileSystemModel::sizeTexts()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    TempDir dir;
    const QString path = dir.path() + QStringLiteral("/sparse");
    {
        // resize() sets the length without writing data, so that even the row of one TB needs
        // hardly any space. A file system that refuses skips the row instead of failing it. The
        // block closes the file before the model looks at it.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        if (!f.resize(bytes))
            QSKIP("the file system holds no sparse file of this size");
    }
    RemoteFileSystemModel model;
    const QModelIndex root = showDirectory(model, dir.path(), 1);
    QVERIFY(root.isValid());
    const QModelIndex file = model.index(0, 1, root);
    QCOMPARE(file.data().toString(), text);
    QCOMPARE(model.size(file), bytes);
}

void tst_RemoteFileSystemModel::directoriesInSizeColumn()
{
    TempDir dir;
    touch(dir.path() + QStringLiteral("/empty"));
    touch(dir.path() + QStringLiteral("/big"), 5000);
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("zdir")));
    RemoteFileSystemModel model;
    const QModelIndex root = showDirectory(model, dir.path(), 3);
    QVERIFY(root.isValid());
    QCOMPARE(model.index(dir.path() + QStringLiteral("/zdir"), 1).data().toString(), QStringLiteral("--"));
    // By size, a directory comes before the files, even an empty one; then 0 bytes before 5000. By
    // name the order would be big, empty, zdir, so the expected list can only come from the size
    // column.
    model.sort(1, Qt::AscendingOrder);
    QCOMPARE(rowNames(model, root),
             QStringList({QStringLiteral("zdir"), QStringLiteral("empty"), QStringLiteral("big")}));
}

void tst_RemoteFileSystemModel::naturalNameOrder()
{
    TempDir dir;
    // Digits are compared as numbers and case is ignored, so 1 < 2 < 3 < 10, and "File3" falls
    // between "file2" and "file10". "file02" and "file2" have the same number; there the one with
    // the leading zero goes first.
    const QStringList names{QStringLiteral("file10"), QStringLiteral("File3"), QStringLiteral("file2"),
                            QStringLiteral("file02"), QStringLiteral("file1")};
    for (const QString &name : names)
        touch(dir.path() + QLatin1Char('/') + name);
    RemoteFileSystemModel model;
    const QModelIndex root = showDirectory(model, dir.path(), names.count());
    QVERIFY(root.isValid());
    QTRY_COMPARE_WITH_TIMEOUT(rowNames(model, root),
                 QStringList({QStringLiteral("file1"), QStringLiteral("file02"), QStringLiteral("file2"),
                              QStringLiteral("File3"), QStringLiteral("file10")}), 20000);
}

void tst_RemoteFileSystemModel::kindOrderIsCodeUnitOrder()
{
    class KindProvider : public QFileIconProvider
    {
    public:
        QString type(const QFileInfo &info) const override
        {
            // The two kinds differ only in case. By code unit "T" (0x54) is less than "t" (0x74),
            // so "b" has to come before "a", against the order of the names.
            return info.fileName() == QLatin1String("b") ? QStringLiteral("Text") : QStringLiteral("text");
        }
    };
    TempDir dir;
    touch(dir.path() + QStringLiteral("/a"));
    touch(dir.path() + QStringLiteral("/b"));
    // Declared before the model, so that it is still there when the model is destroyed.
    KindProvider provider;
    RemoteFileSystemModel model;
    model.setIconProvider(&provider);
    const QModelIndex root = showDirectory(model, dir.path(), 2);
    QVERIFY(root.isValid());
    model.sort(2);
    QCOMPARE(rowNames(model, root), QStringList({QStringLiteral("b"), QStringLiteral("a")}));
}

void tst_RemoteFileSystemModel::roleNames()
{
    RemoteFileSystemModel model;
    QHash<int, QByteArray> expected;
    // The roles are given as numbers rather than through the model's enum, so that a shift of the
    // enum values is noticed. The whole hash is compared: the default names of the base class,
    // such as "display", must not appear.
    expected.insert(Qt::DecorationRole, "fileIcon");
    expected.insert(Qt::UserRole + 1, "filePath");
    expected.insert(Qt::UserRole + 2, "fileName");
    expected.insert(Qt::UserRole + 3, "filePermissions");
    QCOMPARE(model.roleNames(), expected);
}

void tst_RemoteFileSystemModel::dataRoles()
{
    TempDir dir;
    touch(dir.path() + QStringLiteral("/f"), 3);
    RemoteFileSystemModel model;
    const QModelIndex root = showDirectory(model, dir.path(), 1);
    QVERIFY(root.isValid());
    const QModelIndex name = model.index(0, 0, root);
    QVERIFY(!name.data(Qt::DecorationRole).value<QIcon>().isNull());
    // Icons belong to the name column. The size column has none, but it is the one with an
    // alignment: the 2 below is Qt::AlignRight.
    QVERIFY(!model.index(0, 1, root).data(Qt::DecorationRole).isValid());
    QVERIFY(!name.data(Qt::TextAlignmentRole).isValid());
    QCOMPARE(model.index(0, 1, root).data(Qt::TextAlignmentRole).toInt(), 2);
    QCOMPARE(name.data(RemoteFileSystemModel::FilePathRole).toString(),
             QLatin1Char('/') + dir.path() + QStringLiteral("/f"));
    QCOMPARE(name.data(RemoteFileSystemModel::FileNameRole).toString(), QStringLiteral("f"));
    QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Kind"));
    QCOMPARE(model.headerData(3, Qt::Horizontal).toString(), QStringLiteral("Date Modified"));
    // The columns are 0 to 3, so section 4 has no header text.
    QVERIFY(!model.headerData(4, Qt::Horizontal).isValid());
    QCOMPARE(model.headerData(0, Qt::Horizontal, Qt::DecorationRole).value<QImage>().size(), QSize(16, 1));
}

void tst_RemoteFileSystemModel::itemFlags()
{
    TempDir dir;
    touch(dir.path() + QStringLiteral("/file"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    touch(dir.path() + QStringLiteral("/other.txt"));
    RemoteFileSystemModel model;
    // Editing and dropping depend on this setting, so it is switched off before the flags are
    // read.
    model.setReadOnly(false);
    const QModelIndex root = showDirectory(model, dir.path(), 3);
    QVERIFY(root.isValid());
    const QModelIndex file = model.index(dir.path() + QStringLiteral("/file"));
    const QModelIndex sub = model.index(dir.path() + QStringLiteral("/sub"));
    QVERIFY(model.flags(sub) & Qt::ItemIsEditable);
    QVERIFY(model.flags(sub) & Qt::ItemIsDropEnabled);
    QVERIFY(model.flags(file) & Qt::ItemIsEditable);
    QVERIFY(!(model.flags(file) & Qt::ItemIsDropEnabled));
    // Only the name can be edited in place; the size column of the same row cannot.
    QVERIFY(!(model.flags(file.sibling(file.row(), 1)) & Qt::ItemIsEditable));

    // With this setting, entries that do not match the name filters stay in the model but are
    // disabled. The rows are not removed, so the index of "file" remains usable: it fails "*.txt"
    // and loses its enabled, drag and edit flags, while "other.txt" stays enabled.
    model.setNameFilterDisables(true);
    model.setNameFilters(QStringList(QStringLiteral("*.txt")));
    const Qt::ItemFlags filtered = model.flags(file);
    QVERIFY(!(filtered & (Qt::ItemIsEnabled | Qt::ItemIsDragEnabled | Qt::ItemIsEditable)));
    QVERIFY(model.flags(model.index(dir.path() + QStringLiteral("/other.txt"))) & Qt::ItemIsEnabled);
    model.setNameFilters(QStringList());

    // Read-only takes away editing and dropping but not dragging, since an entry can still be
    // copied out of the model.
    model.setReadOnly(true);
    QVERIFY(!(model.flags(sub) & (Qt::ItemIsEditable | Qt::ItemIsDropEnabled)));
    QVERIFY(model.flags(sub) & Qt::ItemIsDragEnabled);
}

void tst_RemoteFileSystemModel::readOnlyClearsWriteBits()
{
    TempDir dir;
    const QString path = dir.path() + QStringLiteral("/mine");
    touch(path);
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser
                                            | QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther));
    RemoteFileSystemModel model;
    const QModelIndex root = showDirectory(model, dir.path(), 1);
    QVERIFY(root.isValid());
    const QModelIndex idx = model.index(path);
    const QFile::Permissions writeBits = QFile::WriteOwner | QFile::WriteUser | QFile::WriteGroup | QFile::WriteOther;
    // The write bits are masked while the model is read-only, both in permissions() and in the
    // role. The real bits are not lost: they are back as soon as the setting is turned off,
    // without a new listing. Other bits, such as ReadGroup, pass through unchanged.
    model.setReadOnly(true);
    QCOMPARE(model.permissions(idx) & writeBits, QFile::Permissions());
    QCOMPARE(QFile::Permissions(idx.data(RemoteFileSystemModel::FilePermissions).toInt()) & writeBits,
             QFile::Permissions());
    QVERIFY(model.permissions(idx) & QFile::ReadGroup);
    model.setReadOnly(false);
    QCOMPARE(model.permissions(idx) & writeBits, QFile::WriteOwner | QFile::WriteUser);
}

void tst_RemoteFileSystemModel::renameRefused_data()
{
    QTest::addColumn<QString>("newName");
    // Four names that cannot be used: an empty one, one with a separator, one that is already
    // taken, and one with tags. The last also contains a slash, in "</i>", and so is refused like
    // the second.
    QTest::newRow("empty") << QString();
    QTest::newRow("slash") << QStringLiteral("a/b");
    QTest::newRow("existing") << QStringLiteral("taken");
    QTest::newRow("markup") << QStringLiteral("<i>x</i>");
}

void tst_RemoteFileSystemModel::renameRefused()
{
    QFETCH(QString, newName);
    TempDir dir;
    touch(dir.path() + QStringLiteral("/old"));
    touch(dir.path() + QStringLiteral("/taken"));
    RemoteFileSystemModel model;
    model.setReadOnly(false);
    const QModelIndex root = showDirectory(model, dir.path(), 2);
    QVERIFY(root.isValid());
    const QModelIndex idx = model.index(dir.path() + QStringLiteral("/old"));
    QSignalSpy renamed(&model, &RemoteFileSystemModel::fileRenamed);
    MessageBoxCloser closer;
    // Armed before setData(), which shows a modal box for a refused name and returns only after
    // the box is closed.
    closer.arm();
    QVERIFY(!model.setData(idx, newName));
    QCOMPARE(closer.title, QStringLiteral("Invalid filename"));
    QVERIFY(closer.text.contains(QStringLiteral("can not be used")));
    // The name is shown as typed, never taken for markup of the message.
    QVERIFY(closer.text.contains(newName.toHtmlEscaped()));
    QCOMPARE(renamed.count(), 0);
    // A refusal must leave both sides as they were, the file on disk and the name in the model.
    QVERIFY(QFile::exists(dir.path() + QStringLiteral("/old")));
    QCOMPARE(idx.data().toString(), QStringLiteral("old"));
}

void tst_RemoteFileSystemModel::renameKeepsRow()
{
    TempDir dir;
    for (const char *name : {"a", "b", "c"})
        touch(dir.path() + QLatin1Char('/') + QLatin1String(name));
    RemoteFileSystemModel model;
    model.setReadOnly(false);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const QModelIndex root = showDirectory(model, dir.path(), 3);
    QVERIFY(root.isValid());
    const QModelIndex a = model.index(0, 0, root);
    QCOMPARE(a.data().toString(), QStringLiteral("a"));

    QSignalSpy renamed(&model, &RemoteFileSystemModel::fileRenamed);
    // Setting the name an entry already has succeeds without a rename, so no signal is emitted.
    QVERIFY(model.setData(a, QStringLiteral("a")));
    QCOMPARE(renamed.count(), 0);
    QVERIFY(model.setData(a, QStringLiteral("zz")));
    // "zz" belongs behind "b" and "c", but the entry keeps row 0 right after the rename. This is
    // checked before the event loop runs again and may sort the rows.
    QCOMPARE(model.index(0, 0, root).data().toString(), QStringLiteral("zz"));
    QCOMPARE(renamed.count(), 1);
    // fileRenamed carries the directory in the form of filePath(), with the extra leading slash,
    // then the old and the new name.
    QCOMPARE(renamed.at(0).at(0).toString(), QLatin1Char('/') + dir.path());
    QCOMPARE(renamed.at(0).at(1).toString(), QStringLiteral("a"));
    QCOMPARE(renamed.at(0).at(2).toString(), QStringLiteral("zz"));
    QVERIFY(QFile::exists(dir.path() + QStringLiteral("/zz")));
}

void tst_RemoteFileSystemModel::mkdirAndRmdir()
{
    TempDir dir;
    touch(dir.path() + QStringLiteral("/m"));
    RemoteFileSystemModel model;
    model.setReadOnly(false);
    const QModelIndex root = showDirectory(model, dir.path(), 1);
    QVERIFY(root.isValid());
    // The invalid index stands for the top level, where no directory can be made.
    QVERIFY(!model.mkdir(QModelIndex(), QStringLiteral("x")).isValid());

    const QModelIndex made = model.mkdir(root, QStringLiteral("a"));
    QVERIFY(made.isValid());
    QCOMPARE(made.row(), 1); // appended, although "a" sorts first
    QVERIFY(model.isDir(made));
    QVERIFY(QFileInfo(dir.path() + QStringLiteral("/a")).isDir());
    // A name that exists already gives an invalid index, not the index of the existing directory.
    QVERIFY(!model.mkdir(root, QStringLiteral("a")).isValid());

    touch(dir.path() + QStringLiteral("/a/inside"));
    // rmdir() takes away empty directories only. With "inside" in it the call fails and the
    // directory stays; once the file is deleted the same directory can be removed.
    QVERIFY(!model.rmdir(made));
    QVERIFY(QFileInfo(dir.path() + QStringLiteral("/a")).isDir());
    QVERIFY(QFile::remove(dir.path() + QStringLiteral("/a/inside")));
    QVERIFY(model.rmdir(model.index(dir.path() + QStringLiteral("/a"))));
    QVERIFY(!QFileInfo::exists(dir.path() + QStringLiteral("/a")));
}

void tst_RemoteFileSystemModel::removeEntries()
{
    TempDir dir;
    TempDir elsewhere;
    touch(elsewhere.path() + QStringLiteral("/keep"));
    QDir d(dir.path());
    QVERIFY(d.mkpath(QStringLiteral("full/inner")));
    touch(dir.path() + QStringLiteral("/full/inner/x"));
    touch(dir.path() + QStringLiteral("/full/y"));
    // The link leads out of the tree to be removed. remove() has to delete the link itself and not
    // descend through it, which is why "keep" must survive.
    QVERIFY(QFile::link(elsewhere.path(), dir.path() + QStringLiteral("/full/link")));
    QVERIFY(d.mkdir(QStringLiteral("hidden")));
    touch(dir.path() + QStringLiteral("/hidden/.dot"));
    touch(dir.path() + QStringLiteral("/hidden/plain"));

    RemoteFileSystemModel model;
    const QModelIndex root = showDirectory(model, dir.path(), 2);
    QVERIFY(root.isValid());
    QVERIFY(!model.remove(QModelIndex()));

    QVERIFY(model.remove(model.index(dir.path() + QStringLiteral("/full"))));
    QVERIFY(!QFileInfo::exists(dir.path() + QStringLiteral("/full")));
    QVERIFY(QFile::exists(elsewhere.path() + QStringLiteral("/keep")));

    // The hidden file stays, so the directory is not gone: that is a failure.
    QVERIFY(!model.remove(model.index(dir.path() + QStringLiteral("/hidden"))));
    QVERIFY(QFile::exists(dir.path() + QStringLiteral("/hidden/.dot")));
    QVERIFY(!QFile::exists(dir.path() + QStringLiteral("/hidden/plain")));
}

void tst_RemoteFileSystemModel::descendingOrderWithAppendedRows()
{
    TempDir dir;
    for (const char *name : {"a", "b", "c"})
        touch(dir.path() + QLatin1Char('/') + QLatin1String(name));
    RemoteFileSystemModel model;
    const QModelIndex root = showDirectory(model, dir.path(), 3);
    QVERIFY(root.isValid());
    model.sort(0, Qt::DescendingOrder);
    QCOMPARE(rowNames(model, root), QStringList({QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a")}));

    // New entries are appended behind the sorted part until the next sort.
    QStringList seenOnInsert;
    // Takes a snapshot inside rowsInserted, before a later sort can move the new rows. Reading
    // rowNames() after the wait could already show the sorted list.
    connect(&model, &QAbstractItemModel::rowsInserted, this, [&](const QModelIndex &parent) {
        if (parent == root && model.rowCount(root) == 5)
            seenOnInsert = rowNames(model, root);
    });
    touch(dir.path() + QStringLiteral("/d"));
    touch(dir.path() + QStringLiteral("/e"));
    QTRY_COMPARE_WITH_TIMEOUT(model.rowCount(root), 5, 20000);
    // The sorted part reversed, then the new names in the order reported.
    QCOMPARE(seenOnInsert.mid(0, 3), QStringList({QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a")}));
    // The order in which "d" and "e" are reported is not fixed, so the two are compared as a set.
    QCOMPARE(QSet<QString>(seenOnInsert.begin() + 3, seenOnInsert.end()),
             QSet<QString>({QStringLiteral("d"), QStringLiteral("e")}));
    QTRY_COMPARE_WITH_TIMEOUT(rowNames(model, root), QStringList({QStringLiteral("e"), QStringLiteral("d"), QStringLiteral("c"),
                                                     QStringLiteral("b"), QStringLiteral("a")}), 20000);
}

void tst_RemoteFileSystemModel::changeOfOrderAloneDoesNotResort()
{
    TempDir dir;
    for (const char *name : {"a", "b"})
        touch(dir.path() + QLatin1Char('/') + QLatin1String(name));
    RemoteFileSystemModel model;
    const QModelIndex root = showDirectory(model, dir.path(), 2);
    QVERIFY(root.isValid());
    int layouts = 0;
    connect(&model, &QAbstractItemModel::layoutChanged, this, [&] { ++layouts; });
    // The model is already sorted by name in ascending order, so asking for the same again must
    // not emit layoutChanged. The opposite order emits it exactly once, and the result can be read
    // right after the call, without waiting.
    model.sort(0, Qt::AscendingOrder);
    QCOMPARE(layouts, 0);
    model.sort(0, Qt::DescendingOrder);
    QCOMPARE(layouts, 1);
    QCOMPARE(rowNames(model, root), QStringList({QStringLiteral("b"), QStringLiteral("a")}));
}

void tst_RemoteFileSystemModel::vanishedEntriesLeave()
{
    TempDir dir;
    for (const char *name : {"a", "m", "z"})
        touch(dir.path() + QLatin1Char('/') + QLatin1String(name));
    RemoteFileSystemModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const QModelIndex root = showDirectory(model, dir.path(), 3);
    QVERIFY(root.isValid());
    // "m" is the middle row, so the removal has to leave the rows on both sides of it in place.
    // The model learns of it from the watch on the directory, hence the wait.
    QVERIFY(QFile::remove(dir.path() + QStringLiteral("/m")));
    QTRY_COMPARE_WITH_TIMEOUT(rowNames(model, root), QStringList({QStringLiteral("a"), QStringLiteral("z")}), 20000);
}

void tst_RemoteFileSystemModel::nameFilters()
{
    TempDir dir;
    touch(dir.path() + QStringLiteral("/a.cpp"));
    touch(dir.path() + QStringLiteral("/b.H"));
    touch(dir.path() + QStringLiteral("/c.txt"));
    RemoteFileSystemModel model;
    // With this off, entries that do not match the name filters are hidden rather than shown
    // disabled.
    model.setNameFilterDisables(false);
    const QModelIndex root = showDirectory(model, dir.path(), 3);
    QVERIFY(root.isValid());
    const QStringList wildcards{QStringLiteral("*.cpp"), QStringLiteral("*.h")};
    model.setNameFilters(wildcards);
    QCOMPARE(model.nameFilters(), wildcards);
    // Matching ignores case at first, so "*.h" lets "b.H" through. Once QDir::CaseSensitive is
    // part of the filter, only "a.cpp" is left. nameFilters() returns the patterns as they were
    // given in both cases.
    QTRY_COMPARE_WITH_TIMEOUT(rowNames(model, root), QStringList({QStringLiteral("a.cpp"), QStringLiteral("b.H")}), 20000);
    model.setFilter(model.filter() | QDir::CaseSensitive);
    QCOMPARE(model.nameFilters(), wildcards);
    QTRY_COMPARE_WITH_TIMEOUT(rowNames(model, root), QStringList({QStringLiteral("a.cpp")}), 20000);
}

void tst_RemoteFileSystemModel::dragAndDrop()
{
    TempDir dir;
    TempDir source;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("target")));
    touch(source.path() + QStringLiteral("/copied"), 7);
    RemoteFileSystemModel model;
    model.setReadOnly(false);
    const QModelIndex root = showDirectory(model, dir.path(), 1);
    QVERIFY(root.isValid());
    const QModelIndex target = model.index(0, 0, root);

    // A view that selects whole rows passes one index per column. The four indexes name the same
    // entry, so the exported data must hold one URL and not four.
    QModelIndexList wholeRow;
    for (int c = 0; c < 4; ++c)
        wholeRow.append(model.index(0, c, root));
    QScopedPointer<QMimeData> exported(model.mimeData(wholeRow));
    QCOMPARE(exported->urls().count(), 1);
    QCOMPARE(model.mimeTypes(), QStringList(QStringLiteral("text/uri-list")));

    QMimeData data;
    // The missing source comes first on purpose: the drop goes on to the next URL and copies it,
    // but still returns false because one of them failed. A false result therefore does not mean
    // that nothing was copied.
    data.setUrls({QUrl::fromLocalFile(source.path() + QStringLiteral("/missing")),
                  QUrl::fromLocalFile(source.path() + QStringLiteral("/copied"))});
    // Row and column -1 mean a drop onto the parent item itself, here the directory "target".
    QVERIFY(!model.dropMimeData(&data, Qt::CopyAction, -1, -1, target));
    QVERIFY(QFile::exists(dir.path() + QStringLiteral("/target/copied")));
    QVERIFY(!model.dropMimeData(&data, Qt::CopyAction, -1, -1, QModelIndex()));
    QVERIFY(!model.dropMimeData(&data, Qt::IgnoreAction, -1, -1, target));
    model.setReadOnly(true);
    QVERIFY(!model.dropMimeData(&data, Qt::CopyAction, -1, -1, target));
}

void tst_RemoteFileSystemModel::oddNames()
{
    TempDir dir;
    // A name that is not valid UTF-8 cannot be named by a path string; the
    // toolkit's directory listing leaves it out, and so does the model.
    const QByteArray rawName = QFile::encodeName(dir.path()) + "/bad\xff\xfe name";
    // Created through the system call, because a QString cannot carry these raw bytes to QFile.
    const int fd = ::open(rawName.constData(), O_CREAT | O_WRONLY, 0644);
    QVERIFY(fd >= 0);
    ::close(fd);
    touch(dir.path() + QStringLiteral("/with space"));
    touch(dir.path() + QStringLiteral("/run:1"));
    // 255 bytes is the usual limit for one file name on Linux.
    const QString longName(255, QLatin1Char('x'));
    touch(dir.path() + QLatin1Char('/') + longName);
    RemoteFileSystemModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Three rows, as the raw name does not count. That file is unlinked right after the listing,
    // before a failed check can leave the function.
    const QModelIndex root = showDirectory(model, dir.path(), 3);
    ::unlink(rawName.constData());
    QVERIFY(root.isValid());
    QCOMPARE(rowNames(model, root),
             QStringList({QStringLiteral("run:1"), QStringLiteral("with space"), longName}));
    // A colon inside a name must not be taken for the end of a prefix such as "remote:"; the
    // lookup has to find the plain local file.
    const QModelIndex colon = model.index(dir.path() + QStringLiteral("/run:1"));
    QVERIFY(colon.isValid());
    QCOMPARE(model.filePath(colon), QLatin1Char('/') + dir.path() + QStringLiteral("/run:1"));
}

void tst_RemoteFileSystemModel::lookupForcesHiddenEntry()
{
    TempDir dir;
    touch(dir.path() + QStringLiteral("/.hidden"));
    touch(dir.path() + QStringLiteral("/plain"));
    RemoteFileSystemModel model;
    // One row is expected: the listing reports ".hidden" too, so the model knows it, but the
    // default filter keeps it out.
    const QModelIndex root = showDirectory(model, dir.path(), 1);
    QVERIFY(root.isValid());
    QCOMPARE(rowNames(model, root), QStringList(QStringLiteral("plain")));
    // A known entry that the filters hide has no index...
    QVERIFY(!model.index(dir.path() + QStringLiteral("/.hidden")).isValid());

    // ...while a lookup of an entry not known yet creates it and shows it,
    // whatever the filters say.
    TempDir other;
    touch(other.path() + QStringLiteral("/.secret"));
    const QModelIndex secret = model.index(other.path() + QStringLiteral("/.secret"));
    QVERIFY(secret.isValid());
    QCOMPARE(secret.data().toString(), QStringLiteral(".secret"));
    // Sorting the other way sets the rows anew, and the entry forced in by the lookup must still
    // be among them.
    model.sort(0, Qt::DescendingOrder);
    QVERIFY(model.index(other.path() + QStringLiteral("/.secret")).isValid());
}

void tst_RemoteFileSystemModel::danglingLinkStays()
{
    TempDir dir;
    touch(dir.path() + QStringLiteral("/target"));
    QVERIFY(QFile::link(dir.path() + QStringLiteral("/target"), dir.path() + QStringLiteral("/link")));
    RemoteFileSystemModel model;
    // QDir lists a link without a target only when System is set, so without this flag the entry
    // would leave together with its target.
    model.setFilter(model.filter() | QDir::System);
    const QModelIndex root = showDirectory(model, dir.path(), 2);
    QVERIFY(root.isValid());
    QVERIFY(QFile::remove(dir.path() + QStringLiteral("/target")));
    QTRY_COMPARE_WITH_TIMEOUT(rowNames(model, root), QStringList(QStringLiteral("link")), 20000);
    // The size of an entry whose target is gone is -1, which sets it apart from an empty file with
    // 0.
    QCOMPARE(model.size(model.index(dir.path() + QStringLiteral("/link"))), qint64(-1));
}

void tst_RemoteFileSystemModel::permissionFilters()
{
    TempDir dir;
    touch(dir.path() + QStringLiteral("/data"));
    touch(dir.path() + QStringLiteral("/tool"));
    QVERIFY(QFile::setPermissions(dir.path() + QStringLiteral("/tool"),
                                  QFile::permissions(dir.path() + QStringLiteral("/tool")) | QFile::ExeOwner
                                      | QFile::ExeUser));
    RemoteFileSystemModel model;
    // Readable and Writable are set but Executable is not, which hides entries that can be
    // executed. Both files can be read and written, so the execute bit alone decides that "tool"
    // is left out.
    model.setFilter(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Readable | QDir::Writable);
    const QModelIndex root = showDirectory(model, dir.path(), 1);
    QVERIFY(root.isValid());
    QCOMPARE(rowNames(model, root), QStringList(QStringLiteral("data")));
}

void tst_RemoteFileSystemModel::noDotHidesBoth()
{
    TempDir dir;
    touch(dir.path() + QStringLiteral("/f"));
    RemoteFileSystemModel model;
    // NoDot on its own is enough to hide ".." as well as ".". Without it both appear, ahead of the
    // other names, and the new filter takes effect without setting the root path again.
    model.setFilter(QDir::AllEntries | QDir::AllDirs | QDir::NoDot);
    const QModelIndex root = showDirectory(model, dir.path(), 1);
    QVERIFY(root.isValid());
    QCOMPARE(rowNames(model, root), QStringList(QStringLiteral("f")));
    model.setFilter(QDir::AllEntries | QDir::AllDirs);
    QTRY_COMPARE_WITH_TIMEOUT(rowNames(model, root),
                              QStringList({QStringLiteral("."), QStringLiteral(".."), QStringLiteral("f")}), 20000);
}

void tst_RemoteFileSystemModel::languageChangeRetranslatesTypes()
{
    class NamedProvider : public QFileIconProvider
    {
    public:
        QString type(const QFileInfo &) const override { return name; }
        QString name = QStringLiteral("Before");
    };
    TempDir dir;
    touch(dir.path() + QStringLiteral("/f"));
    NamedProvider provider;
    RemoteFileSystemModel model;
    model.setIconProvider(&provider);
    const QModelIndex root = showDirectory(model, dir.path(), 1);
    QVERIFY(root.isValid());
    QCOMPARE(model.index(0, 2, root).data().toString(), QStringLiteral("Before"));
    // Changing the provider is not noticed by the model on its own. The LanguageChange event makes
    // it ask again for the type texts, and as sendEvent() delivers directly, the new text is there
    // without a wait.
    provider.name = QStringLiteral("After");
    QEvent change(QEvent::LanguageChange);
    QVERIFY(QCoreApplication::sendEvent(&model, &change));
    QCOMPARE(model.index(0, 2, root).data().toString(), QStringLiteral("After"));
}

void tst_RemoteFileSystemModel::topLevelAndLocalRoot()
{
    // Without the sandbox: the top level and "/" itself are listed here.
    RemoteFileSystemModel::setRemoteFileInfoGathererHandler(nullptr);
    // The handler is consulted while the model is constructed, so it can be put back right after
    // this line; this model keeps the plain gatherer and later ones are kept to the sandbox again.
    RemoteFileSystemModel model;
    RemoteFileSystemModel::setRemoteFileInfoGathererHandler(&g_handler);

    QSignalSpy changed(&model, &RemoteFileSystemModel::rootPathChanged);
    QVERIFY(!model.setRootPath(QString()).isValid());
    // A fresh model starts at ".", so even the empty path is a change of root and is signalled.
    QCOMPARE(changed.count(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(rowNames(model, QModelIndex()).contains(QStringLiteral("/")), 20000);

    // "/" is the local top-level entry, and showing it lists its contents
    // under that entry, leaving the other top-level entries alone.
    TempDir dir;
    // Puts the entries along this path into the tree before "/" is listed. The last check of the
    // test makes sure that the listing does not throw them away.
    model.index(dir.path());
    const QModelIndex slash = model.setRootPath(QStringLiteral("/"));
    QVERIFY(slash.isValid());
    QCOMPARE(slash.data().toString(), QStringLiteral("/"));
    QCOMPARE(model.rootPath(), QStringLiteral("/"));
    QTRY_VERIFY_WITH_TIMEOUT(rowNames(model, slash).contains(QStringLiteral("tmp")), 20000);
    // The contents of "/" have to go under its own entry: if they were added to the top level,
    // names such as "tmp" would show up in this list.
    QCOMPARE(rowNames(model, QModelIndex()), QStringList(QStringLiteral("/")));
    QVERIFY(model.index(dir.path()).isValid());
}

void tst_RemoteFileSystemModel::largeDirectorySortedOnWorker()
{
    // More entries than are sorted on the GUI thread; the reports of the
    // listing are also taken in slices.
    const int count = 10050;
    TempDir dir;
    // Every seventh file, beginning with n0, has 10 bytes: 1436 of the 10050. The other 8614 are
    // empty.
    for (int i = 0; i < count; ++i)
        touch(dir.path() + QStringLiteral("/n%1").arg(i), i % 7 == 0 ? 10 : 0);
    RemoteFileSystemModel model;
    model.setReadOnly(false);
    const QModelIndex root = showDirectory(model, dir.path(), count);
    QVERIFY(root.isValid());
    auto firstRows = [&](int rows) {
        QStringList names;
        for (int i = 0; i < rows; ++i)
            names.append(model.index(i, 0, root).data().toString());
        return names;
    };
    QCOMPARE(firstRows(11), QStringList({"n0", "n1", "n2", "n3", "n4", "n5", "n6", "n7", "n8", "n9", "n10"}));
    // A persistent index has to follow its entry through every sort, including one whose result is
    // replaced by a newer one. A plain index would just keep its row number.
    const QPersistentModelIndex held = model.index(dir.path() + QStringLiteral("/n9"));
    QVERIFY(held.isValid());

    int layouts = 0;
    connect(&model, &QAbstractItemModel::layoutChanged, this, [&] { ++layouts; });
    model.sort(0, Qt::DescendingOrder);
    QTRY_COMPARE_WITH_TIMEOUT(firstRows(2), QStringList({"n10049", "n10048"}), 20000);
    QCOMPARE(held.data().toString(), QStringLiteral("n9"));

    // A change of the tree while the worker sorts: the order it found is
    // stale and the directory is sorted again, the new entry included.
    layouts = 0;
    // The sort by size is handed to the worker, and mkdir() changes the tree before the event loop
    // can take in the result.
    model.sort(1, Qt::AscendingOrder);
    const QModelIndex made = model.mkdir(root, QStringLiteral("made"));
    QVERIFY(made.isValid());
    // A directory goes before the files in the size column, so "made", which was appended, reaches
    // row 0 only after a sort that includes it.
    QTRY_VERIFY_WITH_TIMEOUT(layouts >= 1 && firstRows(1) == QStringList(QStringLiteral("made")), 20000);
    QCOMPARE(model.rowCount(root), count + 1);
    QCOMPARE(held.data().toString(), QStringLiteral("n9"));
    // Empty files before those of 10 bytes.
    QCOMPARE(model.size(model.index(1, 0, root)), qint64(0));
    QCOMPARE(model.size(model.index(count, 0, root)), qint64(10));
}

void tst_RemoteFileSystemModel::changedFileShownAnew()
{
    TempDir dir;
    const QString path = dir.path() + QStringLiteral("/grows");
    touch(path, 10);
    RemoteFileSystemModel model;
    const QModelIndex root = showDirectory(model, dir.path(), 1);
    QVERIFY(root.isValid());
    QCOMPARE(model.index(0, 1, root).data().toString(), QStringLiteral("10 bytes"));

    // The same entry reported again, with new contents: the row follows.
    {
        QFile f(path);
        QVERIFY(f.resize(2048));
    }
    // Set up before the request, since the reply comes from another thread. The gatherer is a
    // child of the model and is asked directly for this one name, with the directory in the
    // model's own path form.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.findChild<RemoteFileInfoGatherer *>()->fetchExtendedInformation(model.filePath(root),
                                                                         {QStringLiteral("grows")});
    QVERIFY(changed.wait(20000));
    QCOMPARE(model.index(0, 1, root).data().toString(), QStringLiteral("2 KB"));
}

void tst_RemoteFileSystemModel::typesOfListedEntries()
{
    // Every kind of entry, files of one suffix and of another, in one listing:
    // each shows the default provider's text for that very entry.
    TempDir dir;
    const QStringList files = {QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c.log"),
                               QStringLiteral("plain"), QStringLiteral("archive.tar.gz"),
                               QStringLiteral(".hidden.txt")};
    for (const QString &name : files)
        touch(dir.path() + QLatin1Char('/') + name);
    // These three share the suffix of the text files but are something else: a directory, a link
    // to a file with another suffix, and a link to nothing. A type text must therefore not be
    // reused on the strength of the suffix alone.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub.txt")));
    QVERIFY(QFile::link(dir.path() + QStringLiteral("/c.log"), dir.path() + QStringLiteral("/link.txt")));
    QVERIFY(QFile::link(dir.path() + QStringLiteral("/nowhere"), dir.path() + QStringLiteral("/gone.txt")));
    RemoteFileSystemModel model;
    // Hidden is needed for ".hidden.txt" and System for the link without a target. With them all 6
    // + 3 = 9 entries are shown.
    model.setFilter(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    const QModelIndex root = showDirectory(model, dir.path(), files.count() + 3);
    QVERIFY(root.isValid());
    const QFileIconProvider provider;
    for (int row = 0; row < model.rowCount(root); ++row) {
        const QModelIndex index = model.index(row, 0, root);
        const QString expected = provider.type(QFileInfo(model.filePath(index)));
        QCOMPARE(model.type(index), expected);
        QCOMPARE(model.index(row, 2, root).data().toString(), expected);
    }
}

void tst_RemoteFileSystemModel::datesOfListedEntries()
{
    // Times apart by less than a second, a folder among the files, and a
    // link whose date is its target's.
    TempDir dir;
    const qint64 base = QDateTime(QDate(2011, 3, 27), QTime(1, 30), Qt::UTC).toMSecsSinceEpoch();
    // The names are chosen so that the order by name differs from the order by date. The first two
    // lie 800 ms apart within one second, so a comparison in whole seconds could not tell them
    // apart.
    const QList<QPair<QString, qint64> > entries = {
        {QStringLiteral("z-first"), base + 100},
        {QStringLiteral("a-second"), base + 900},
        {QStringLiteral("m-third"), base + 86400000},
        {QStringLiteral("folder"), base + 2 * 86400000LL},
        {QStringLiteral("b-last"), base + 400LL * 86400000},
    };
    for (const auto &entry : entries) {
        const QString path = dir.path() + QLatin1Char('/') + entry.first;
        if (entry.first == QLatin1String("folder"))
            QVERIFY(QDir(dir.path()).mkdir(entry.first));
        else
            touch(path);
    }
    QVERIFY(QFile::link(dir.path() + QStringLiteral("/b-last"), dir.path() + QStringLiteral("/link")));
    for (const auto &entry : entries)
        setModified(dir.path() + QLatin1Char('/') + entry.first, entry.second);
    // The link itself is the oldest of all; its target is the newest.
    setModified(dir.path() + QStringLiteral("/link"), base - 86400000);

    RemoteFileSystemModel model;
    const QModelIndex root = showDirectory(model, dir.path(), entries.count() + 1);
    QVERIFY(root.isValid());
    for (int row = 0; row < model.rowCount(root); ++row) {
        const QModelIndex index = model.index(row, 0, root);
        const QFileInfo info(model.filePath(index));
        // QFileInfo follows links, so for "link" both sides give the date of "b-last" and not that
        // of the link itself.
        QCOMPARE(model.lastModified(index), info.lastModified());
        // The text uses the short format of the system locale, not the default locale set in
        // initTestCase().
        QCOMPARE(model.index(row, 3, root).data().toString(),
                 QLocale::system().toString(info.lastModified(), QLocale::ShortFormat));
    }

    int layouts = 0;
    connect(&model, &QAbstractItemModel::layoutChanged, this, [&] { ++layouts; });
    model.sort(3, Qt::AscendingOrder);
    QTRY_VERIFY_WITH_TIMEOUT(layouts > 0, 20000);
    const QStringList names = rowNames(model, root);
    // By date alone, to the millisecond; the link takes its target's date.
    QCOMPARE(names.mid(0, 4), QStringList({QStringLiteral("z-first"), QStringLiteral("a-second"),
                                           QStringLiteral("m-third"), QStringLiteral("folder")}));
    // "link" has the same date as its target, so the order of these two is left open and they are
    // compared as a set.
    QCOMPARE(QSet<QString>(names.begin() + 4, names.end()),
             QSet<QString>({QStringLiteral("b-last"), QStringLiteral("link")}));

    // A new time alone, same size and kind, is shown anew.
    const QString first = dir.path() + QStringLiteral("/z-first");
    // 500 days after the base is later than the 400 days of "b-last", so the entry has to move
    // from the first row to the last once the new date is known.
    setModified(first, base + 500LL * 86400000);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.findChild<RemoteFileInfoGatherer *>()->fetchExtendedInformation(model.filePath(root),
                                                                         {QStringLiteral("z-first")});
    QTRY_VERIFY_WITH_TIMEOUT(changed.count() > 0, 20000);
    QCOMPARE(model.lastModified(model.index(first)), QFileInfo(first).lastModified());
    QTRY_COMPARE_WITH_TIMEOUT(rowNames(model, root).last(), QStringLiteral("z-first"), 20000);
}

void tst_RemoteFileSystemModel::factsOfLargeListing()
{
    // Enough entries that a listing is looked at in chunks by several
    // threads: every entry keeps its own size and date.
    TempDir dir;
    const int count = 1500;
    const qint64 base = QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    auto nameOf = [](int i) { return QStringLiteral("e%1").arg(i, 4, 10, QLatin1Char('0')); };
    for (int i = 0; i < count; ++i) {
        const QString path = dir.path() + QLatin1Char('/') + nameOf(i);
        // Neighbouring entries differ in both facts: sizes run from 0 to 12 and start again, and
        // each date is 1001 ms before the previous one, so seconds and milliseconds both change.
        // Facts given to the wrong entry would show up.
        touch(path, i % 13);
        // Later names are older, so that the order by date is the reverse.
        setModified(path, base - qint64(i) * 1001);
    }
    RemoteFileSystemModel model;
    const QModelIndex root = showDirectory(model, dir.path(), count);
    QVERIFY(root.isValid());
    for (int row = 0; row < count; ++row) {
        const QModelIndex index = model.index(row, 0, root);
        // Gets the number back from the name, "e0042" giving 42, so that the expected values do
        // not depend on the row.
        const int i = model.fileName(index).mid(1).toInt();
        QCOMPARE(model.size(index), qint64(i % 13));
        QCOMPARE(model.lastModified(index).toMSecsSinceEpoch(), base - qint64(i) * 1001);
    }
    int layouts = 0;
    connect(&model, &QAbstractItemModel::layoutChanged, this, [&] { ++layouts; });
    model.sort(3, Qt::AscendingOrder);
    QTRY_VERIFY_WITH_TIMEOUT(layouts > 0, 20000);
    // The oldest entry has the highest number, so row 0 holds e1499 and row 1499 holds e0000.
    for (int row = 0; row < count; ++row)
        QCOMPARE(model.fileName(model.index(row, 0, root)), nameOf(count - 1 - row));
}

// The test class with Q_OBJECT is defined in this .cpp file, so the moc output has to be included
// here, after the class.
QTEST_MAIN(tst_RemoteFileSystemModel)
#include "tst_remotefilesystemmodel.moc"
