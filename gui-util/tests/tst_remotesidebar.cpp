/*
 * Tests the places list of a file dialog at three levels: RemoteUrlModel holding the URLs,
 * RemoteSideBarDelegate preparing rows for drawing, and RemoteSidebar tying them to selection,
 * keys and menus. Each test builds its own RemoteFileSystemModel and hands it to the model or side
 * bar before giving it URLs. The paths they use come from initTestCase, which Qt Test runs before
 * the other slots. Model tests compare urls() after each change, while side bar tests watch the
 * goToUrl signal and the selection.
 */
#include "gui-util/remotefilesystemmodel.h"
#include "gui-util/remotesidebar.h"
#include "gui-util/remoteurlmodel.h"

#include <QAction>
#include <QApplication>
#include <QFileIconProvider>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

QUrl place(const QString &path)
{
    return QUrl::fromLocalFile(path);
}

// A file URL without a path; the model shows it as "Computer" and the side bar refuses to remove
// it.
QUrl computer()
{
    return QUrl(QStringLiteral("file:"));
}

// The icon holds a single pixmap, so availableSizes() reports this one size until something adds
// another.
QIcon iconOfWidth(int width)
{
    QPixmap pixmap(width, width);
    pixmap.fill(Qt::red);
    return QIcon(pixmap);
}

// Folders drawn at a fixed width, to see whether places gain a 32-pixel form.
class FixedIconProvider : public QFileIconProvider
{
public:
    explicit FixedIconProvider(int width) : width(width) {}
    // Both overloads give the same icon, so the width does not depend on which one the model asks.
    QIcon icon(IconType) const override { return iconOfWidth(width); }
    QIcon icon(const QFileInfo &) const override { return iconOfWidth(width); }

private:
    int width;
};

// The using declaration makes initStyleOption callable from a test, so the prepared option can be
// checked without painting.
class OpenDelegate : public RemoteSideBarDelegate
{
public:
    using RemoteSideBarDelegate::initStyleOption;
};

// Records the actions of the next popup menu and closes it.
struct MenuWatcher
{
    QStringList texts;
    QList<bool> enabled;
    bool seen = false;
    QTimer timer;
    // Must run before the menu opens: the call that opens it returns only after it closes, so the
    // recording has to happen from a timer inside the menu's own event loop. The timer repeats
    // until it is stopped or destroyed, and a further menu would be appended to the same lists.
    void start()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            // With no popup open the cast yields null and the tick does nothing; the next one
            // looks again 20 ms later.
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                seen = true;
                for (QAction *action : menu->actions()) {
                    texts.append(action->text());
                    enabled.append(action->isEnabled());
                }
                // Closing the menu lets the blocked showContextMenu call return to the test.
                menu->close();
            }
        });
        timer.start(20);
    }
};

} // namespace

class tst_RemoteSidebar : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void duplicatePlacesCollapse();
    void addingMovesOrDuplicates();
    void urlsAreCleanedAndFiltered();
    void unknownPlaceShownDisabled();
    void fullPathOrDisplayName();
    void iconsGainA32PixelForm_data();
    void iconsGainA32PixelForm();
    void flagsOfPlaces();
    void dragAcceptedOnlyForDirectories();
    void dropAndExport();
    void choosingAPlace();
    void selectUnknownUrl();
    void deleteKeyKeepsComputerEntry();
    void contextMenu();

private:
    QTemporaryDir dir;
    // Absolute paths filled in by initTestCase: three directories and one plain file.
    QString a, b, c, file;
};

void tst_RemoteSidebar::initTestCase()
{
    QVERIFY(dir.isValid());
    // Resolves links in the temporary path, so the expected strings do not depend on how that
    // directory is reached.
    const QString root = QFileInfo(dir.path()).canonicalFilePath();
    a = root + QStringLiteral("/a");
    b = root + QStringLiteral("/b");
    c = root + QStringLiteral("/c");
    file = root + QStringLiteral("/file");
    for (const QString &path : {a, b, c})
        QVERIFY(QDir().mkdir(path));
    QFile f(file);
    // Opening for writing is what creates the file; it stays empty.
    QVERIFY(f.open(QIODevice::WriteOnly));
}

void tst_RemoteSidebar::duplicatePlacesCollapse()
{
    RemoteFileSystemModel fs;
    RemoteUrlModel places;
    places.setFileSystemModel(&fs);
    // The first occurrence keeps its place: a, b, a, c, b becomes a, b, c.
    places.setUrls({place(a), place(b), place(a), place(c), place(b)});
    QCOMPARE(places.urls(), QList<QUrl>({place(a), place(b), place(c)}));
}

void tst_RemoteSidebar::addingMovesOrDuplicates()
{
    RemoteFileSystemModel fs;
    RemoteUrlModel places;
    places.setFileSystemModel(&fs);
    places.setUrls({place(a), place(b), place(c)});
    // By default a listed URL moves, so c leaves row 2 for row 0.
    places.addUrls({place(c)}, 0);
    QCOMPARE(places.urls(), QList<QUrl>({place(c), place(a), place(b)}));
    // The target row is counted before the old row is taken out. In c, a, b row 2 means "before
    // b"; once c has left row 0 it lands between a and b. Counting afterwards would give a, b, c.
    places.addUrls({place(c)}, 2);
    QCOMPARE(places.urls(), QList<QUrl>({place(a), place(c), place(b)}));
    // Row -1 appends, and false turns moving off, so the a in row 0 stays and a second one follows
    // at the end.
    places.addUrls({place(a)}, -1, false);
    QCOMPARE(places.urls(), QList<QUrl>({place(a), place(c), place(b), place(a)}));
}

void tst_RemoteSidebar::urlsAreCleanedAndFiltered()
{
    RemoteFileSystemModel fs;
    RemoteUrlModel places;
    places.setFileSystemModel(&fs);
    // Two of five survive: the trailing slash is dropped from a, and b/../c collapses to c. The
    // http URL, the empty URL and the plain file are refused.
    places.setUrls({place(a + QStringLiteral("/")), QUrl(QStringLiteral("http://example.org/x")), QUrl(),
                    place(file), place(b + QStringLiteral("/../c"))});
    QCOMPARE(places.urls(), QList<QUrl>({place(a), place(c)}));
    // The comparison with existing rows is on the cleaned path, case-sensitive.
    places.addUrls({place(a + QStringLiteral("/./"))}, -1);
    // The added URL cleans to a, which matches row 0, so that row moves to the end instead of
    // gaining a twin.
    QCOMPARE(places.urls(), QList<QUrl>({place(c), place(a)}));
}

void tst_RemoteSidebar::unknownPlaceShownDisabled()
{
    const QString later = dir.path() + QStringLiteral("/later");
    RemoteFileSystemModel fs;
    RemoteUrlModel places;
    places.setFileSystemModel(&fs);
    // A path that does not exist is kept, unlike the path of a plain file, which setUrls drops.
    places.setUrls({place(later), computer()});
    const QModelIndex row = places.index(0, 0);
    QCOMPARE(row.data().toString(), QStringLiteral("later"));
    QCOMPARE(row.data(RemoteUrlModel::EnabledRole), QVariant(false));
    QVERIFY(!row.data(Qt::DecorationRole).value<QIcon>().isNull());
    QVERIFY(places.flags(row) & Qt::ItemIsEnabled); // still selectable

    OpenDelegate delegate;
    QStyleOptionViewItem option;
    // Set beforehand so that the check below proves the delegate clears the flag, not that it was
    // missing from the start.
    option.state |= QStyle::State_Enabled;
    delegate.initStyleOption(&option, row);
    QVERIFY(!(option.state & QStyle::State_Enabled));

    const QModelIndex computerRow = places.index(1, 0);
    QCOMPARE(computerRow.data().toString(), QStringLiteral("Computer"));
    // This entry carries no enabled value at all, and the delegate has to read that as enabled;
    // only an explicit false greys a row.
    QVERIFY(!computerRow.data(RemoteUrlModel::EnabledRole).isValid());
    QStyleOptionViewItem computerOption;
    computerOption.state |= QStyle::State_Enabled;
    delegate.initStyleOption(&computerOption, computerRow);
    QVERIFY(computerOption.state & QStyle::State_Enabled);

    // Once the directory exists and the model's layout changes, the place
    // takes the model's name and is drawn normally.
    QVERIFY(QDir().mkdir(later));
    fs.sort(0, Qt::DescendingOrder);
    // The plain QModelIndex is still usable here because no row of places was added, removed or
    // moved since it was taken.
    QCOMPARE(row.data(RemoteUrlModel::EnabledRole), QVariant(true));
    QCOMPARE(row.data().toString(), QStringLiteral("later"));
    QStyleOptionViewItem knownOption;
    knownOption.state |= QStyle::State_Enabled;
    delegate.initStyleOption(&knownOption, row);
    QVERIFY(knownOption.state & QStyle::State_Enabled);
    // Leaves the shared directory as initTestCase made it.
    QVERIFY(QDir().rmdir(later));
}

void tst_RemoteSidebar::fullPathOrDisplayName()
{
    RemoteFileSystemModel fs;
    RemoteUrlModel names;
    names.setFileSystemModel(&fs);
    names.setUrls({place(a)});
    QCOMPARE(names.index(0, 0).data().toString(), QStringLiteral("a"));
    QCOMPARE(names.index(0, 0).data(Qt::ToolTipRole).toString(), a);

    RemoteUrlModel paths;
    paths.setShowFullPath(true);
    paths.setFileSystemModel(&fs);
    paths.setUrls({place(a)});
    QCOMPARE(paths.index(0, 0).data().toString(), a);
    // The row text is already the whole path, so no tooltip is offered; in name mode above, the
    // tooltip is where the path appears.
    QVERIFY(!paths.index(0, 0).data(Qt::ToolTipRole).isValid());
}

void tst_RemoteSidebar::iconsGainA32PixelForm_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("gains");
    // An icon smaller than 32 pixels is expected to gain the extra size, a larger one to stay as
    // it is.
    QTest::newRow("16 pixels") << 16 << true;
    QTest::newRow("48 pixels") << 48 << false;
}

void tst_RemoteSidebar::iconsGainA32PixelForm()
{
    QFETCH(int, width);
    QFETCH(bool, gains);
    // Declared before the model that receives its address, so it is destroyed after it.
    FixedIconProvider provider(width);
    RemoteFileSystemModel fs;
    fs.setIconProvider(&provider);
    RemoteUrlModel places;
    places.setFileSystemModel(&fs);
    places.setUrls({place(a)});
    const QIcon icon = places.index(0, 0).data(Qt::DecorationRole).value<QIcon>();
    QCOMPARE(icon.availableSizes().contains(QSize(32, 32)), gains);
    // The provider's own size must survive; the 32-pixel form is an addition, not a replacement.
    QVERIFY(icon.availableSizes().contains(QSize(width, width)));
}

void tst_RemoteSidebar::flagsOfPlaces()
{
    RemoteFileSystemModel fs;
    RemoteUrlModel places;
    places.setFileSystemModel(&fs);
    places.setUrls({place(a)});
    const Qt::ItemFlags flags = places.flags(places.index(0, 0));
    // Drops are aimed between rows, as dropAndExport does with a row number and an invalid parent,
    // so a place itself is no drop target.
    QVERIFY(!(flags & (Qt::ItemIsEditable | Qt::ItemIsDropEnabled)));
    QVERIFY(flags & Qt::ItemIsEnabled);
    // A row without an icon cannot be chosen.
    places.insertRow(1);
    // Only text is set, which leaves the new row without the icon that flags() looks for.
    places.setData(places.index(1, 0), QStringLiteral("Heading"));
    QVERIFY(!(places.flags(places.index(1, 0)) & Qt::ItemIsEnabled));
    QCOMPARE(places.mimeTypes(), QStringList(QStringLiteral("text/uri-list")));
}

void tst_RemoteSidebar::dragAcceptedOnlyForDirectories()
{
    RemoteFileSystemModel fs;
    RemoteUrlModel places;
    places.setFileSystemModel(&fs);
    // Wraps the data in a drag event that is otherwise identical for each case, so the answer
    // depends on the data alone.
    auto accepts = [&](QMimeData *data) {
        QDragEnterEvent event(QPoint(1, 1), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        return places.canDrop(&event);
    };
    QMimeData directories;
    // The path that does not exist must not spoil the drag, in line with setUrls keeping such
    // places.
    directories.setUrls({place(a), place(b), place(dir.path() + QStringLiteral("/unknown"))});
    QVERIFY(accepts(&directories));
    QMimeData withFile;
    withFile.setUrls({place(a), place(file)});
    // One plain file is enough to refuse the whole drag, even next to a valid directory.
    QVERIFY(!accepts(&withFile));
    QMimeData text;
    text.setText(a);
    // The text is the path of a real directory, but without a URL list it does not count.
    QVERIFY(!accepts(&text));
}

void tst_RemoteSidebar::dropAndExport()
{
    RemoteFileSystemModel fs;
    RemoteUrlModel places;
    places.setFileSystemModel(&fs);
    places.setUrls({place(a), place(b)});
    QMimeData text;
    text.setText(c);
    QVERIFY(!places.dropMimeData(&text, Qt::CopyAction, 0, 0, QModelIndex()));
    QMimeData urls;
    urls.setUrls({place(c), place(a)});
    // Dropping c and a at row 1 of a, b moves the listed a instead of copying it and keeps the
    // dropped order, giving c, a, b.
    QVERIFY(places.dropMimeData(&urls, Qt::CopyAction, 1, 0, QModelIndex()));
    QCOMPARE(places.urls(), QList<QUrl>({place(c), place(a), place(b)}));

    // The caller owns the returned object. The export follows the order of the indexes passed in,
    // not the row order: rows 2 and 0 give b, c.
    QScopedPointer<QMimeData> exported(places.mimeData({places.index(2, 0), places.index(0, 0)}));
    QCOMPARE(exported->urls(), QList<QUrl>({place(b), place(c)}));
}

void tst_RemoteSidebar::choosingAPlace()
{
    RemoteFileSystemModel fs;
    RemoteSidebar sidebar;
    // Has to exist before init, which already emits the signal once.
    QSignalSpy chosen(&sidebar, &RemoteSidebar::goToUrl);
    sidebar.init(&fs, {place(a), place(b)});
    // Making the first place current at start chooses it.
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.at(0).at(0).toUrl(), place(a));
    QCOMPARE(sidebar.urls(), QList<QUrl>({place(a), place(b)}));

    sidebar.setCurrentIndex(sidebar.model()->index(1, 0));
    QCOMPARE(chosen.count(), 2);
    QCOMPARE(chosen.at(1).at(0).toUrl(), place(b));
    QCOMPARE(sidebar.selectionModel()->selectedIndexes(), QModelIndexList({sidebar.model()->index(1, 0)}));

    // Selecting by URL moves the highlight but emits nothing, so the count stays at 2; only
    // choosing a row sends goToUrl.
    sidebar.selectUrl(place(a));
    QCOMPARE(chosen.count(), 2);
    QCOMPARE(sidebar.selectionModel()->selectedIndexes(), QModelIndexList({sidebar.model()->index(0, 0)}));
}

void tst_RemoteSidebar::selectUnknownUrl()
{
    RemoteFileSystemModel fs;
    RemoteSidebar sidebar;
    sidebar.init(&fs, {place(a), place(b)});
    // Created after init so that the signal for the first place is not counted.
    QSignalSpy chosen(&sidebar, &RemoteSidebar::goToUrl);
    sidebar.selectUrl(place(c));
    // An unlisted URL must clear the highlight, since init had made the first place current.
    QVERIFY(sidebar.selectionModel()->selectedIndexes().isEmpty());
    QCOMPARE(chosen.count(), 0);
}

void tst_RemoteSidebar::deleteKeyKeepsComputerEntry()
{
    RemoteFileSystemModel fs;
    RemoteSidebar sidebar;
    sidebar.init(&fs, {computer(), place(a), place(b)});
    // In single selection mode selectAll does nothing, so the mode is changed first.
    sidebar.setSelectionMode(QAbstractItemView::MultiSelection);
    sidebar.selectAll();
    QCOMPARE(sidebar.selectionModel()->selectedIndexes().count(), 3);
    // The release alone triggers the removal. All three rows are selected, yet the computer entry
    // has to stay.
    QTest::keyRelease(&sidebar, Qt::Key_Delete);
    QCOMPARE(sidebar.urls(), QList<QUrl>({computer()}));
}

void tst_RemoteSidebar::contextMenu()
{
    RemoteFileSystemModel fs;
    RemoteSidebar sidebar;
    sidebar.init(&fs, {computer(), place(a)});
    sidebar.resize(200, 300);
    sidebar.show();
    // The rows must be laid out before visualRect can give usable points below.
    QVERIFY(QTest::qWaitForWindowExposed(&sidebar));

    MenuWatcher onEmpty;
    onEmpty.start();
    // The slot is looked up by name at run time, so a renamed slot makes this return false instead
    // of failing to compile. The point lies near the bottom of the 300-pixel view, below both
    // rows, where no menu opens.
    QVERIFY(QMetaObject::invokeMethod(&sidebar, "showContextMenu", Q_ARG(QPoint, QPoint(100, 290))));
    QVERIFY(!onEmpty.seen);
    // A watcher left running would also tick inside the next menu and could close it before the
    // next watcher records it.
    onEmpty.timer.stop();

    MenuWatcher onComputer;
    onComputer.start();
    const QPoint computerPoint = sidebar.visualRect(sidebar.model()->index(0, 0)).center();
    QVERIFY(QMetaObject::invokeMethod(&sidebar, "showContextMenu", Q_ARG(QPoint, computerPoint)));
    QVERIFY(onComputer.seen);
    QCOMPARE(onComputer.texts, QStringList(QStringLiteral("Remove")));
    // The action is still listed for the computer entry, only disabled.
    QCOMPARE(onComputer.enabled, QList<bool>({false}));
    onComputer.timer.stop();

    MenuWatcher onPlace;
    onPlace.start();
    const QPoint placePoint = sidebar.visualRect(sidebar.model()->index(1, 0)).center();
    QVERIFY(QMetaObject::invokeMethod(&sidebar, "showContextMenu", Q_ARG(QPoint, placePoint)));
    // Also proves that a menu appeared: without one the list would be empty.
    QCOMPARE(onPlace.enabled, QList<bool>({true}));
}

// Creates the QApplication that the widgets, pixmaps and menus above need.
QTEST_MAIN(tst_RemoteSidebar)
#include "tst_remotesidebar.moc"
