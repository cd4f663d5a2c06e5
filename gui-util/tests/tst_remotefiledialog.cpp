/*
 * Tests RemoteFileDialog, RemoteProxyModel and RemoteFileSystemModel against temporary
 * directories, one of which is reached through prefixes such as "remote:". Much of it is about two
 * forms of a path: the caller's, like "/home/u", and the dialog's, like "remote:/home/u", and
 * which of them a method takes or returns in each location mode. The prefix, home directory,
 * working directory and hook are static settings of the dialog class, so init() resets them and a
 * test changes them before it builds its dialog. Directories load in the background, which is why
 * row counts are waited for and not read once.
 */
#include "gui-util/remotefiledialog.h"
#include "gui-util/remotefilesystemmodel.h"
#include "gui-util/remoteproxymodel.h"

#include "remotetestengine.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// Creates an empty file, or empties one that is there. A failed QVERIFY2 returns from this
// function only, so the calling test is marked as failed but runs on.
void touch(const QString &path)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
}

// Finds the edit by the object name QFileDialog gives it, which works only while the dialog is
// built from Qt's own widgets.
QLineEdit *fileNameEdit(RemoteFileDialog &dialog)
{
    return dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
}

// Expected and given sidebar entries both go through this function, so prefixed paths compare
// equal whatever form QUrl gives them.
QUrl place(const QString &path)
{
    return QUrl::fromLocalFile(path);
}

// Opens the look-in check to the test.
class LookInDialog : public RemoteFileDialog
{
public:
    using RemoteFileDialog::RemoteFileDialog;
    // Runs the check directly, so a test can compare the directory on the next line and need not
    // wait for the combo box.
    void check(const QString &text) { checkDirectory(text); }
};

// Returns the names in the first column in the model's current order. Rows not loaded yet are
// missing, so callers repeat the call until the list is as expected. An invalid parent gives the
// top level.
QStringList proxyRows(const QAbstractItemModel *model, const QModelIndex &parent)
{
    QStringList rows;
    for (int i = 0; i < model->rowCount(parent); ++i)
        rows.append(model->index(i, 0, parent).data().toString());
    return rows;
}

// The hook is a plain function and cannot capture a test's variables, so it leaves its findings in
// globals.
int g_hookCalls = 0;
// The starting value differs from the location the hook test expects, so a hook that never ran
// cannot pass for one that saw the right value.
RemoteFileDialog::FileSystemLocation g_locationInHook = RemoteFileDialog::LocalAndRemoteFileSystems;
QString g_directoryInHook;

void recordingHook(RemoteFileDialog *dialog)
{
    ++g_hookCalls;
    g_locationInHook = dialog->location();
    g_directoryInHook = dialog->directory().path();
}

} // namespace

class tst_RemoteFileDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void opensAtPrefixedDirectory_data();
    void opensAtPrefixedDirectory();
    void selectedFilesLoseThePrefix();
    void pathNotRemoteIsWarnedAbout();
    void pathConversionByLocation_data();
    void pathConversionByLocation();
    void absolutePathWithColonIsLocal();
    void switchToLocal_data();
    void switchToLocal();
    void switchToRemoteRewritesEarlierPrefix();
    void workingDirectoryEqualToHomeListedOnce();
    void lookInTyping();
    void lookInTypingThroughTheComboBox();
    void tildeAndVariables();
    void typedAbsolutePathsGetThePrefix();
    void emptyPrefixMakesEverythingRemote();
    void proxyHidesLocalEntriesInRemoteMode();
    void proxyAcceptsEverythingOtherwise_data();
    void proxyAcceptsEverythingOtherwise();
    void proxyInstalledLaterStartsRemote();
    void proxySortOrder();
    void remoteDatesComeFromTheEngine();
    void instanceClearedByAnyDestruction();
    void hookRunsOnceBeforeTheLocation();
    void staticHelperReturnsCallerPath();
    void rejectedHelperLeavesFilter();
    void reopenedOnTheSameDirectory_data();
    void reopenedOnTheSameDirectory();

private:
    QTemporaryDir settingsDir;
    QTemporaryDir remoteDir;
    QTemporaryDir localDir;
    QString remoteRoot;
    QString localRoot;
    // Declared after the directories, so it is destroyed before they are removed.
    QScopedPointer<RemoteTestEngineHandler> engine;
};

void tst_RemoteFileDialog::initTestCase()
{
    QVERIFY(settingsDir.isValid());
    // Must come before the first dialog. Where settings are kept in files, it keeps the user's own
    // saved dialog state from being read or overwritten.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    // The temporary path may lead through a symbolic link. Canonical paths keep later string
    // comparisons with the dialog's directory from failing on that.
    remoteRoot = QFileInfo(remoteDir.path()).canonicalFilePath();
    localRoot = QFileInfo(localDir.path()).canonicalFilePath();
    QDir remote(remoteRoot);
    for (const char *path : {"home/u/work/src", "opt", "etc", "data", "work"})
        QVERIFY(remote.mkpath(QLatin1String(path)));
    // Together with "work", this makes exactly two entries in /home/u, and
    // proxyHidesLocalEntriesInRemoteMode compares the full list.
    touch(remoteRoot + QStringLiteral("/home/u/a.out"));
    touch(remoteRoot + QStringLiteral("/etc/hosts"));
    // The local root also holds exactly two entries, "work" and "run:1". Two tests wait for a row
    // count of 2 there, so another entry would break them.
    QVERIFY(QDir(localRoot).mkpath(QStringLiteral("work")));
    QVERIFY(QDir(localRoot).mkpath(QStringLiteral("run:1")));
    // One directory tree is registered for three prefixes. This lets tests move between "hosta:"
    // and "hostb:" paths that both exist.
    engine.reset(new RemoteTestEngineHandler(
        remoteRoot, {QStringLiteral("remote:"), QStringLiteral("hosta:"), QStringLiteral("hostb:")}));
    // Stops here if prefixed paths do not resolve, since the tests that follow would then fail for
    // reasons that are hard to read.
    QVERIFY(QFileInfo(QStringLiteral("remote:/home/u")).isDir());
}

// QtTest calls this before each test function and each data row. Without it, a prefix or working
// directory set by one test would carry over into the next.
void tst_RemoteFileDialog::init()
{
    RemoteFileDialog::setRemotePrefix(QStringLiteral("remote:"));
    RemoteFileDialog::setRemoteHomeDirectory(QString());
    RemoteFileDialog::setDefaultWorkingDirectory(QString());
    RemoteFileDialog::setHook(nullptr);
}

void tst_RemoteFileDialog::opensAtPrefixedDirectory_data()
{
    QTest::addColumn<QString>("given");
    QTest::newRow("caller path") << "/home/u";
    QTest::newRow("already prefixed") << "remote:/home/u";
}

// Both forms must end at the same directory: the prefix is added to "/home/u" but not a second
// time to "remote:/home/u".
void tst_RemoteFileDialog::opensAtPrefixedDirectory()
{
    QFETCH(QString, given);
    RemoteFileDialog dialog(nullptr, QString(), given, QString(), RemoteFileDialog::RemoteFileSystem);
    QCOMPARE(dialog.location(), RemoteFileDialog::RemoteFileSystem);
    QCOMPARE(dialog.directory().path(), QStringLiteral("remote:/home/u"));
}

void tst_RemoteFileDialog::selectedFilesLoseThePrefix()
{
    RemoteFileDialog dialog(nullptr, QString(), QStringLiteral("/home/u"), QString(),
                            RemoteFileDialog::RemoteFileSystem);
    // In this mode accept() goes through only for a file that exists, which is why initTestCase()
    // creates a.out.
    dialog.setFileMode(QFileDialog::ExistingFile);
    QSignalSpy selected(&dialog, &RemoteFileDialogBase::fileSelected);
    fileNameEdit(dialog)->setText(QStringLiteral("a.out"));
    QCOMPARE(dialog.selectedFiles(), QStringList(QStringLiteral("/home/u/a.out")));
    QCOMPARE(dialog.selectedFile(), QStringLiteral("/home/u/a.out"));
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The base's signals carry dialog paths, with the prefix.
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.at(0).at(0).toString(), QStringLiteral("remote:/home/u/a.out"));
}

void tst_RemoteFileDialog::pathNotRemoteIsWarnedAbout()
{
    RemoteFileDialog dialog(nullptr, QString(), QString(), QString(), RemoteFileDialog::RemoteFileSystem);
    // The expected warning has to be announced before the call that prints it, and the test fails
    // if it does not come. The path itself comes back unchanged.
    QTest::ignoreMessage(QtWarningMsg, "Path is not remote: /tmp/x");
    QCOMPARE(dialog.unmungePath(QStringLiteral("/tmp/x")), QStringLiteral("/tmp/x"));
    // Taking the prefix off a bare prefix leaves an empty path, not "/".
    QCOMPARE(dialog.unmungePath(QStringLiteral("remote:")), QString());
    QCOMPARE(dialog.unmungePath(QString()), QString());
    QCOMPARE(dialog.mungePath(QString()), QString());
}

void tst_RemoteFileDialog::pathConversionByLocation_data()
{
    QTest::addColumn<int>("location");
    QTest::addColumn<QString>("callerPath");
    QTest::addColumn<QString>("dialogPath");
    QTest::addColumn<QString>("handedBack");
    QTest::newRow("remote") << int(RemoteFileDialog::RemoteFileSystem) << "/home/u" << "remote:/home/u"
                            << "/home/u";
    QTest::newRow("remote, prefixed") << int(RemoteFileDialog::RemoteFileSystem) << "remote:/x"
                                      << "remote:/x" << "/x";
    QTest::newRow("both") << int(RemoteFileDialog::LocalAndRemoteFileSystems) << "/home/u" << "/home/u"
                          << "/home/u";
    // With both file systems open, the prefix stays on the way back, since without it the caller
    // could not tell "remote:/x" from the local "/x". In remote mode the same path comes back as
    // "/x".
    QTest::newRow("both, remote") << int(RemoteFileDialog::LocalAndRemoteFileSystems) << "remote:/x"
                                  << "remote:/x" << "remote:/x";
    QTest::newRow("local") << int(RemoteFileDialog::LocalFileSystem) << "/home/u" << "/home/u" << "/home/u";
}

void tst_RemoteFileDialog::pathConversionByLocation()
{
    QFETCH(int, location);
    QFETCH(QString, callerPath);
    QFETCH(QString, dialogPath);
    QFETCH(QString, handedBack);
    RemoteFileDialog dialog(nullptr, QString(), QString(), QString(),
                            RemoteFileDialog::FileSystemLocation(location));
    QCOMPARE(dialog.mungePath(callerPath), dialogPath);
    QCOMPARE(dialog.unmungePath(dialogPath), handedBack);
    // The list form converts entry by entry and keeps duplicates: two equal paths in, two out.
    QCOMPARE(dialog.unmungePaths({dialogPath, dialogPath}), QStringList({handedBack, handedBack}));
}

void tst_RemoteFileDialog::absolutePathWithColonIsLocal()
{
    // A local directory whose name holds a colon is not taken for a remote
    // path written under some other prefix.
    const QString colonDir = localRoot + QStringLiteral("/run:1");
    RemoteFileDialog dialog(nullptr, QString(), QString(), QString(),
                            RemoteFileDialog::LocalAndRemoteFileSystems);
    // A path that starts with a slash is local even with a colon further on. "hosta:/data" is not
    // local either, although the prefix in force is "remote:".
    QVERIFY(dialog.isLocalPath(QStringLiteral("/data/run:1")));
    QVERIFY(!dialog.isRemotePath(QStringLiteral("/data/run:1")));
    QVERIFY(!dialog.isLocalPath(QStringLiteral("hosta:/data")));
    QVERIFY(dialog.isRemotePath(QStringLiteral("remote:/data")));

    dialog.setDirectory(colonDir);
    dialog.setSidebarUrls({place(colonDir), place(QStringLiteral("remote:/data"))});
    // Going local drops the remote place and keeps the one with the colon. The directory is local
    // already, so the dialog stays there.
    dialog.setLocation(RemoteFileDialog::LocalFileSystem);
    QCOMPARE(dialog.sidebarUrls(), QList<QUrl>({place(colonDir)}));
    QCOMPARE(dialog.directory().path(), colonDir);

    // Now the local place goes. With neither a home nor a working directory set, nothing is added
    // and the dialog falls back to the bare prefix.
    dialog.setLocation(RemoteFileDialog::RemoteFileSystem);
    QCOMPARE(dialog.sidebarUrls(), QList<QUrl>());
    QCOMPARE(dialog.directory().path(), QStringLiteral("remote:"));
    // The colon inside the path does not count as a prefix, so the real one is still put in front.
    QCOMPARE(dialog.mungePath(QStringLiteral("/data/run:1")), QStringLiteral("remote:/data/run:1"));
}

void tst_RemoteFileDialog::switchToLocal_data()
{
    QTest::addColumn<QString>("workingDirectory");
    QTest::addColumn<bool>("toWorkingDirectory");
    QTest::newRow("local working directory") << "local" << true;
    QTest::newRow("no working directory") << "" << false;
    QTest::newRow("remote working directory") << "remote:/work" << false;
}

void tst_RemoteFileDialog::switchToLocal()
{
    QFETCH(QString, workingDirectory);
    QFETCH(bool, toWorkingDirectory);
    // The data row holds only a keyword, and the fetched copy is replaced by the path of this
    // run's temporary directory.
    if (workingDirectory == QLatin1String("local"))
        workingDirectory = localRoot + QStringLiteral("/work");
    RemoteFileDialog::setDefaultWorkingDirectory(workingDirectory);

    RemoteFileDialog dialog(nullptr, QString(), QStringLiteral("/home/u"), QString(),
                            RemoteFileDialog::RemoteFileSystem);
    // Three kinds of entry: under the current prefix, local, and under a prefix that is not the
    // current one. The switch treats the last kind differently in the history and in the sidebar.
    dialog.setHistory({QStringLiteral("remote:/etc"), QStringLiteral("/tmp"), QStringLiteral("hosta:/old")});
    dialog.setSidebarUrls({place(QStringLiteral("remote:/home/u")), place(QStringLiteral("/tmp")),
                           place(QStringLiteral("hosta:/data"))});
    dialog.setLocation(RemoteFileDialog::LocalFileSystem);

    // A working directory is used only if it is itself local. Empty or "remote:/work" sends the
    // dialog to the user's home directory.
    const QString expectedDirectory = toWorkingDirectory ? workingDirectory : QDir::homePath();
    QCOMPARE(dialog.directory().path(), expectedDirectory);
    const QStringList history = dialog.history();
    // The history loses only entries under the current prefix, so "hosta:/old" stays. Whatever
    // follows the first two entries is only checked for that prefix.
    QCOMPARE(history.mid(0, 2), QStringList({QStringLiteral("/tmp"), QStringLiteral("hosta:/old")}));
    for (const QString &entry : history)
        QVERIFY2(!entry.startsWith(QLatin1String("remote:")), qPrintable(entry));

    // Unlike the history, the sidebar also loses "hosta:/data". A local working directory is
    // appended behind what remains.
    QList<QUrl> expectedPlaces{place(QStringLiteral("/tmp"))};
    if (toWorkingDirectory)
        expectedPlaces.append(place(workingDirectory));
    QCOMPARE(dialog.sidebarUrls(), expectedPlaces);
}

void tst_RemoteFileDialog::switchToRemoteRewritesEarlierPrefix()
{
    // Makes "hostb:" current, so the "hosta:" paths below look like leftovers from an earlier
    // prefix.
    RemoteFileDialog::setRemotePrefix(QStringLiteral("hostb:"));
    RemoteFileDialog dialog(nullptr, QString(), QString(), QString(),
                            RemoteFileDialog::LocalAndRemoteFileSystems);
    dialog.setDirectory(QStringLiteral("hosta:/work"));
    dialog.setHistory({QStringLiteral("hosta:/etc"), QStringLiteral("hostb:/opt"), QStringLiteral("/tmp")});
    dialog.setSidebarUrls({place(QStringLiteral("hosta:/data")), place(QStringLiteral("/tmp"))});
    // While both file systems are open, a directory under another prefix is taken as it is.
    // Rewriting starts with the switch to remote.
    QCOMPARE(dialog.directory().path(), QStringLiteral("hosta:/work"));

    dialog.setLocation(RemoteFileDialog::RemoteFileSystem);
    // "hosta:/data" keeps its path and gets the current prefix, while "/tmp" is dropped. The
    // directory is rewritten in the same way, to "hostb:/work".
    QCOMPARE(dialog.sidebarUrls(), QList<QUrl>({place(QStringLiteral("hostb:/data"))}));
    QCOMPARE(dialog.directory().path(), QStringLiteral("hostb:/work"));
    // The history is filtered, not rewritten: "hosta:/etc" stood first and would have become
    // "hostb:/etc", but the first entry is now "hostb:/opt".
    QCOMPARE(dialog.history().first(), QStringLiteral("hostb:/opt"));
    for (const QString &entry : dialog.history())
        QVERIFY2(entry.startsWith(QLatin1String("hostb:")), qPrintable(entry));
}

void tst_RemoteFileDialog::workingDirectoryEqualToHomeListedOnce()
{
    RemoteFileDialog::setRemoteHomeDirectory(QStringLiteral("remote:/home/u"));
    RemoteFileDialog::setDefaultWorkingDirectory(QStringLiteral("remote:/home/u"));
    RemoteFileDialog dialog(nullptr, QString(), QString(), QString(),
                            RemoteFileDialog::LocalAndRemoteFileSystems);
    // Empties the sidebar, so the places found later are those the switch added.
    dialog.setSidebarUrls({});
    dialog.setLocation(RemoteFileDialog::RemoteFileSystem);
    QCOMPARE(dialog.sidebarUrls(), QList<QUrl>({place(QStringLiteral("remote:/home/u"))}));

    // A second switch finds both listed and adds nothing.
    dialog.setLocation(RemoteFileDialog::RemoteFileSystem);
    QCOMPARE(dialog.sidebarUrls().count(), 1);
}

void tst_RemoteFileDialog::lookInTyping()
{
    RemoteFileDialog::setDefaultWorkingDirectory(QStringLiteral("remote:/home/u/work"));
    LookInDialog dialog(nullptr, QString(), QStringLiteral("/home/u"), QString(),
                        RemoteFileDialog::RemoteFileSystem);
    // Only /home/u/work has a "src", and the dialog shows /home/u. The relative name is therefore
    // resolved against the default working directory, not the one on show.
    dialog.check(QStringLiteral("src"));
    QCOMPARE(dialog.directory().path(), QStringLiteral("remote:/home/u/work/src"));
    dialog.check(QStringLiteral("/opt"));
    QCOMPARE(dialog.directory().path(), QStringLiteral("remote:/opt"));
    // A typed path that already has the prefix does not move the dialog in remote mode, so it is
    // still at the /opt of the step before.
    dialog.check(QStringLiteral("remote:/etc"));
    QCOMPARE(dialog.directory().path(), QStringLiteral("remote:/opt"));

    dialog.setLocation(RemoteFileDialog::LocalAndRemoteFileSystems);
    // With both file systems open, a typed "/opt" must not take the dialog to the local /opt.
    dialog.check(QStringLiteral("/opt"));
    QCOMPARE(dialog.directory().path(), QStringLiteral("remote:/opt"));
}

void tst_RemoteFileDialog::lookInTypingThroughTheComboBox()
{
    RemoteFileDialog::setDefaultWorkingDirectory(QStringLiteral("remote:/home/u/work"));
    RemoteFileDialog dialog(nullptr, QString(), QStringLiteral("/home/u"), QString(),
                            RemoteFileDialog::RemoteFileSystem);
    auto *combo = dialog.findChild<QComboBox *>(QStringLiteral("lookInCombo"));
    QVERIFY(combo);
    // The name can be typed only once the box is editable. The change reaches the dialog through
    // the box's signals, so the comparison below keeps the event loop running for up to 20
    // seconds.
    combo->setEditable(true);
    combo->setEditText(QStringLiteral("src"));
    QTRY_COMPARE_WITH_TIMEOUT(dialog.directory().path(), QStringLiteral("remote:/home/u/work/src"), 20000);
}

void tst_RemoteFileDialog::tildeAndVariables()
{
    RemoteFileDialog::setRemoteHomeDirectory(QStringLiteral("remote:/home/u"));
    RemoteFileDialog dialog(nullptr, QString(), QStringLiteral("/opt"), QString(),
                            RemoteFileDialog::RemoteFileSystem);
    bool expanded = false;
    // In remote mode the tilde stands for the configured remote home and expands to a dialog path,
    // prefix included.
    QCOMPARE(dialog.tildeExpansion(QStringLiteral("~"), &expanded), QStringLiteral("remote:/home/u"));
    QVERIFY(expanded);
    QCOMPARE(dialog.tildeExpansion(QStringLiteral("~/bin"), &expanded), QStringLiteral("remote:/home/u/bin"));
    QVERIFY(expanded);
    // Another user's home is not looked up. The flag is still true from the call before, so this
    // also shows that the call writes false and does not just leave it alone.
    QCOMPARE(dialog.tildeExpansion(QStringLiteral("~root"), &expanded), QStringLiteral("~root"));
    QVERIFY(!expanded);
    // The flag is optional, and null must be accepted.
    QCOMPARE(dialog.tildeExpansion(QStringLiteral("~/x"), nullptr), QStringLiteral("remote:/home/u/x"));
    // The variables of this process say nothing about the remote side, so the text stays as typed.
    QCOMPARE(dialog.getEnvironmentVariable(QStringLiteral("$HOME")), QStringLiteral("$HOME"));

    // Typed while the dialog shows /opt: the tilde gives "remote:/home/u/a.out", and
    // selectedFiles() then takes the prefix off.
    fileNameEdit(dialog)->setText(QStringLiteral("~/a.out"));
    QCOMPARE(dialog.selectedFiles(), QStringList(QStringLiteral("/home/u/a.out")));

    // After the switch the same calls answer for this machine, with the local home directory and
    // the real value of HOME.
    dialog.setLocation(RemoteFileDialog::LocalFileSystem);
    QCOMPARE(dialog.tildeExpansion(QStringLiteral("~"), &expanded), QDir::homePath());
    QVERIFY(expanded);
    QCOMPARE(dialog.getEnvironmentVariable(QStringLiteral("$HOME")), QString::fromLocal8Bit(qgetenv("HOME")));
}

void tst_RemoteFileDialog::typedAbsolutePathsGetThePrefix()
{
    RemoteFileDialog dialog(nullptr, QString(), QStringLiteral("/opt"), QString(),
                            RemoteFileDialog::RemoteFileSystem);
    fileNameEdit(dialog)->setText(QStringLiteral("/etc/hosts"));
    // typedFiles() returns dialog paths and selectedFiles() caller paths, so one typed name gives
    // both forms.
    QCOMPARE(dialog.typedFiles(), QStringList(QStringLiteral("remote:/etc/hosts")));
    QCOMPARE(dialog.selectedFiles(), QStringList(QStringLiteral("/etc/hosts")));
    // Quotes separate several names. The absolute one only gets the prefix, while "plain" is
    // joined to the current directory and becomes "remote:/opt/plain", though no such file exists.
    fileNameEdit(dialog)->setText(QStringLiteral("\"/etc/hosts\" \"plain\""));
    QCOMPARE(dialog.typedFiles(),
             QStringList({QStringLiteral("remote:/etc/hosts"), QStringLiteral("remote:/opt/plain")}));
}

void tst_RemoteFileDialog::emptyPrefixMakesEverythingRemote()
{
    // Every path starts with the empty string, so with no prefix local paths count as remote and
    // conversion changes nothing in either direction.
    RemoteFileDialog::setRemotePrefix(QString());
    RemoteFileDialog dialog(nullptr, QString(), localRoot, QString(), RemoteFileDialog::RemoteFileSystem);
    QCOMPARE(dialog.directory().path(), localRoot);
    QVERIFY(dialog.isRemotePath(QStringLiteral("/x")));
    QCOMPARE(dialog.mungePath(QStringLiteral("/x")), QStringLiteral("/x"));
    QCOMPARE(dialog.unmungePath(QStringLiteral("/x")), QStringLiteral("/x"));

    auto *proxy = dialog.proxyModel();
    auto *model = static_cast<RemoteFileSystemModel *>(proxy->sourceModel());
    // Waits for the two entries made in initTestCase(), which shows that the proxy filters nothing
    // out here.
    QTRY_COMPARE_WITH_TIMEOUT(proxy->rowCount(proxy->mapFromSource(model->index(localRoot))), 2, 20000);
}

void tst_RemoteFileDialog::proxyHidesLocalEntriesInRemoteMode()
{
    RemoteFileDialog dialog(nullptr, QString(), QStringLiteral("/home/u"), QString(),
                            RemoteFileDialog::RemoteFileSystem);
    auto *proxy = dialog.proxyModel();
    auto *model = qobject_cast<RemoteFileSystemModel *>(proxy->sourceModel());
    QVERIFY(model);
    model->index(localRoot); // makes the local top-level entry known
    // Shows first that the source model has the local root. Otherwise its absence from the proxy
    // could just mean it was never there.
    QVERIFY(proxyRows(model, QModelIndex()).contains(QStringLiteral("/")));
    QCOMPARE(proxyRows(proxy, QModelIndex()), QStringList(QStringLiteral("remote:")));

    const QString home = QStringLiteral("remote:/home/u");
    QVERIFY(proxy->mapFromSource(model->index(home)).isValid());
    // The macro evaluates the whole expression on each try, so the index is mapped afresh while
    // rows are still coming in.
    QTRY_COMPARE_WITH_TIMEOUT(proxyRows(proxy, proxy->mapFromSource(model->index(home))),
                              QStringList({QStringLiteral("a.out"), QStringLiteral("work")}), 20000);
}

void tst_RemoteFileDialog::proxyAcceptsEverythingOtherwise_data()
{
    QTest::addColumn<int>("location");
    QTest::newRow("local") << int(RemoteFileDialog::LocalFileSystem);
    QTest::newRow("both") << int(RemoteFileDialog::LocalAndRemoteFileSystems);
}

// Only remote mode filters. Even a purely local dialog has the "remote:" entry at the proxy's top
// level once the model knows it.
void tst_RemoteFileDialog::proxyAcceptsEverythingOtherwise()
{
    QFETCH(int, location);
    RemoteFileDialog dialog(nullptr, QString(), localRoot, QString(),
                            RemoteFileDialog::FileSystemLocation(location));
    auto *proxy = dialog.proxyModel();
    auto *model = qobject_cast<RemoteFileSystemModel *>(proxy->sourceModel());
    model->index(QStringLiteral("remote:/home/u")); // makes the remote top-level entry known
    const QStringList top = proxyRows(proxy, QModelIndex());
    QVERIFY(top.contains(QStringLiteral("/")));
    QVERIFY(top.contains(QStringLiteral("remote:")));
    QTRY_COMPARE_WITH_TIMEOUT(proxy->rowCount(proxy->mapFromSource(model->index(localRoot))), 2, 20000);
}

// A new proxy starts in remote mode and does not take over the location of the dialog it is
// installed in.
void tst_RemoteFileDialog::proxyInstalledLaterStartsRemote()
{
    RemoteFileDialog dialog(nullptr, QString(), localRoot, QString(), RemoteFileDialog::LocalFileSystem);
    auto *proxy = new RemoteProxyModel(&dialog);
    dialog.setProxyModel(proxy);
    QCOMPARE(proxy->location(), RemoteFileDialog::RemoteFileSystem);
    // The dialog is local already, yet the call must still reach the proxy. An early return for an
    // unchanged location in setLocation() would leave the proxy filtering as remote.
    dialog.setLocation(RemoteFileDialog::LocalFileSystem);
    QCOMPARE(proxy->location(), RemoteFileDialog::LocalFileSystem);
}

void tst_RemoteFileDialog::proxySortOrder()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("zdir")));
    {
        // The block closes the file, so its 100 bytes are on disk before the times are set below.
        // A later write would replace the modification time.
        QFile big(dir.path() + QStringLiteral("/a"));
        QVERIFY(big.open(QIODevice::WriteOnly));
        big.write(QByteArray(100, 'x'));
    }
    touch(dir.path() + QStringLiteral("/B"));
    // "a" gets the time a day ago and "B" one second more, so neither can tie with the directory.
    const QDateTime base = QDateTime::currentDateTime().addDays(-1);
    // The directory, made just now, is the newest.
    const QStringList byAge{QStringLiteral("a"), QStringLiteral("B")};
    for (int i = 0; i < byAge.count(); ++i) {
        QFile f(dir.path() + QLatin1Char('/') + byAge.at(i));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.setFileTime(base.addSecs(i), QFileDevice::FileModificationTime));
    }

    RemoteFileSystemModel model;
    RemoteProxyModel proxy;
    proxy.setLocation(RemoteFileDialog::LocalFileSystem);
    proxy.setSourceModel(&model);
    QSignalSpy loaded(&model, &RemoteFileSystemModel::directoryLoaded);
    // A persistent index, because the root is used again after each sort and after rows have come
    // in.
    const QPersistentModelIndex root = proxy.mapFromSource(model.setRootPath(dir.path()));
    QTRY_COMPARE_WITH_TIMEOUT(proxy.rowCount(root), 3, 20000);

    // By name, upper and lower case count the same: comparing character codes would put "B" before
    // "a". Directories are not moved to the front either, so "zdir" comes last.
    proxy.sort(0);
    QCOMPARE(proxyRows(&proxy, root), QStringList({QStringLiteral("a"), QStringLiteral("B"), QStringLiteral("zdir")}));
    // By size, the directory comes before even the empty "B", and "a" with its 100 bytes is last.
    proxy.sort(1);
    QCOMPARE(proxyRows(&proxy, root), QStringList({QStringLiteral("zdir"), QStringLiteral("B"), QStringLiteral("a")}));
    // Column 3 is the modification date, oldest first. The descending sort after it must give the
    // exact reverse, with no special place for the directory.
    proxy.sort(3);
    QCOMPARE(proxyRows(&proxy, root), QStringList({QStringLiteral("a"), QStringLiteral("B"), QStringLiteral("zdir")}));
    proxy.sort(3, Qt::DescendingOrder);
    QCOMPARE(proxyRows(&proxy, root), QStringList({QStringLiteral("zdir"), QStringLiteral("B"), QStringLiteral("a")}));
}

void tst_RemoteFileDialog::remoteDatesComeFromTheEngine()
{
    // Enough remote files to be looked at in chunks; a local folder named
    // like the prefix in the working directory holds the same names with
    // other dates, which a prefixed path taken as a local one would find.
    const int count = 400;
    QTemporaryDir decoys;
    const QString remote = remoteRoot + QStringLiteral("/dated");
    QVERIFY(QDir(remoteRoot).mkpath(QStringLiteral("dated")));
    QVERIFY(QDir().mkpath(decoys.path() + QStringLiteral("/remote:/dated")));
    const QDateTime base(QDate(2015, 6, 1), QTime(12, 0), Qt::UTC);
    // Padded to three digits, as in "f007", so order by name and order by number agree.
    auto nameOf = [](int i) { return QStringLiteral("f%1").arg(i, 3, 10, QLatin1Char('0')); };
    for (int i = 0; i < count; ++i) {
        for (const QString &folder : {remote, decoys.path() + QStringLiteral("/remote:/dated")}) {
            QFile f(folder + QLatin1Char('/') + nameOf(i));
            // Opening for writing creates the file; its time is set through the same handle. For i
            // = 399 the remote file gets 05:21 and its decoy 18:39, so wrong dates would turn the
            // order round.
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Remote files grow older with the name, the decoys younger.
            const int step = folder == remote ? -i : i;
            QVERIFY(f.setFileTime(base.addSecs(step * 60), QFileDevice::FileModificationTime));
        }
    }
    const QString oldCurrent = QDir::currentPath();
    // As a plain local path "remote:/dated" is relative, so it would be looked up in the current
    // directory, where the decoys are.
    QVERIFY(QDir::setCurrent(decoys.path()));
    // A failed check returns from the test at once, so a destructor puts the old directory back.
    // It also runs before the destructor of decoys, which removes the directory the process is in
    // until then.
    struct Restore
    {
        QString path;
        ~Restore() { QDir::setCurrent(path); }
    } restore{oldCurrent};

    RemoteFileSystemModel model;
    QSignalSpy loaded(&model, &RemoteFileSystemModel::directoryLoaded);
    const QModelIndex root = model.setRootPath(QStringLiteral("remote:/dated"));
    QTRY_COMPARE_WITH_TIMEOUT(model.rowCount(root), count, 20000);
    // wait() only notices signals that come after it is called, so a signal already recorded is
    // accepted first.
    QVERIFY(!loaded.isEmpty() || loaded.wait(20000));
    model.sort(3);
    // Oldest first means the highest number first, so "f399" must reach the top. Order by name, or
    // by the decoys' dates, would show "f000" there.
    QTRY_COMPARE_WITH_TIMEOUT(model.index(0, 0, root).data().toString(), nameOf(count - 1), 20000);
    for (int row = 0; row < count; ++row)
        QCOMPARE(model.index(row, 0, root).data().toString(), nameOf(count - 1 - row));
}

void tst_RemoteFileDialog::instanceClearedByAnyDestruction()
{
    // Created on the heap, so that the older dialog can be destroyed while the newer one lives.
    auto *first = new RemoteFileDialog(nullptr, Qt::WindowFlags());
    QCOMPARE(RemoteFileDialog::instance(), first);
    RemoteFileDialog second(nullptr, Qt::WindowFlags());
    QCOMPARE(RemoteFileDialog::instance(), &second);
    QSignalSpy destroyed(first, &RemoteFileDialog::aboutToBeDestroyed);
    delete first;
    QCOMPARE(destroyed.count(), 1);
    // Destroying any dialog clears the pointer, not just the one it points to. Code that calls
    // instance() must expect null even while a dialog, here the second, still exists.
    QCOMPARE(RemoteFileDialog::instance(), nullptr);
}

void tst_RemoteFileDialog::hookRunsOnceBeforeTheLocation()
{
    // The counter is a global and is reset before the hook is set, so only calls made by this test
    // count.
    g_hookCalls = 0;
    RemoteFileDialog::setHook(&recordingHook);
    QVERIFY(RemoteFileDialog::hook() == &recordingHook);
    RemoteFileDialog dialog(nullptr, QString(), QStringLiteral("/home/u"), QString(),
                            RemoteFileDialog::LocalFileSystem);
    QCOMPARE(g_hookCalls, 1);
    // At the hook's call the dialog still has the location it is built with,
    // and the directory asked for is not applied yet.
    QCOMPARE(g_locationInHook, RemoteFileDialog::RemoteFileSystem);
    QVERIFY(g_directoryInHook != QLatin1String("/home/u"));
    QCOMPARE(dialog.location(), RemoteFileDialog::LocalFileSystem);
    // A later change of location must not run the hook again.
    dialog.setLocation(RemoteFileDialog::RemoteFileSystem);
    QCOMPARE(g_hookCalls, 1);
}

void tst_RemoteFileDialog::staticHelperReturnsCallerPath()
{
    // Types a name into the modal dialog once it shows, and accepts it.
    bool typed = false;
    // getOpenFileName() returns only when its dialog closes, so the test has to act from inside
    // the dialog's own event loop. The timer keeps firing there.
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        auto *dialog = qobject_cast<RemoteFileDialog *>(QApplication::activeModalWidget());
        // The first ticks may come before the dialog is up. Once the name is typed, later ticks do
        // nothing.
        if (!dialog || typed)
            return;
        typed = true;
        dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("a.out"));
        dialog->accept();
    });
    poll.start(20);
    // The filter is passed in as the initial choice and written back on acceptance. Naming the
    // second filter shows that the helper does not fall back to the first one.
    QString filter = QStringLiteral("Programs (*.out)");
    const QString chosen = RemoteFileDialog::getOpenFileName(
        nullptr, QStringLiteral("Program"), QStringLiteral("/home/u"),
        QStringLiteral("All (*);;Programs (*.out)"), &filter, QFileDialog::Options(),
        RemoteFileDialog::RemoteFileSystem);
    QVERIFY(typed);
    // The helper returns a caller path, although the dialog works with "remote:/home/u/a.out"
    // inside.
    QCOMPARE(chosen, QStringLiteral("/home/u/a.out"));
    QCOMPARE(filter, QStringLiteral("Programs (*.out)"));
}

void tst_RemoteFileDialog::rejectedHelperLeavesFilter()
{
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        // Has no guard against repeats, because the same timer must close the dialogs of both
        // helper calls below.
        if (auto *dialog = qobject_cast<RemoteFileDialog *>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    poll.start(20);
    QString filter = QStringLiteral("Programs (*.out)");
    const QStringList chosen = RemoteFileDialog::getOpenFileNames(
        nullptr, QString(), QStringLiteral("/home/u"), QStringLiteral("All (*);;Programs (*.out)"), &filter,
        QFileDialog::Options(), RemoteFileDialog::RemoteFileSystem);
    // Rejecting gives an empty list, and the caller's filter variable keeps its value.
    QVERIFY(chosen.isEmpty());
    QCOMPARE(filter, QStringLiteral("Programs (*.out)"));
    const QString directory = RemoteFileDialog::getExistingDirectory(
        nullptr, QString(), QStringLiteral("/home/u"), QFileDialog::ShowDirsOnly,
        RemoteFileDialog::RemoteFileSystem);
    QVERIFY(directory.isEmpty());
}

void tst_RemoteFileDialog::reopenedOnTheSameDirectory_data()
{
    QTest::addColumn<int>("location");
    QTest::addColumn<QString>("how");
    const QList<QPair<int, QString>> locations = {{int(RemoteFileDialog::LocalFileSystem), "local"},
                                                  {int(RemoteFileDialog::LocalAndRemoteFileSystems), "both"},
                                                  {int(RemoteFileDialog::RemoteFileSystem), "remote"}};
    // Three locations times four ways of opening make twelve rows, named like "both, static open".
    for (const auto &location : locations) {
        for (const char *how : {"second dialog", "restored state", "static open", "no directory given"})
            QTest::addRow("%s, %s", qPrintable(location.second), how)
                << location.first << QString::fromLatin1(how);
    }
}

// A dialog opened again on the directory it showed last lists that
// directory's files, however it is opened.
void tst_RemoteFileDialog::reopenedOnTheSameDirectory()
{
    QFETCH(int, location);
    QFETCH(QString, how);
    const auto where = RemoteFileDialog::FileSystemLocation(location);
    const bool remote = where == RemoteFileDialog::RemoteFileSystem;
    QTemporaryDir localFiles;
    // The remote case uses a fixed directory that stays from row to row, so the same three files
    // are just written again. The local case gets a fresh directory each time.
    const QString callerDir =
        remote ? QStringLiteral("/listed") : QFileInfo(localFiles.path()).canonicalFilePath();
    // Three forms of one directory are needed: callerDir is handed to the dialog, onDisk is where
    // files are created, and shown is what the dialog should report.
    const QString onDisk = remote ? remoteRoot + callerDir : callerDir;
    QVERIFY(QDir().mkpath(onDisk));
    for (const char *name : {"one.txt", "two.txt", "three.txt"})
        touch(onDisk + QLatin1Char('/') + QLatin1String(name));
    const QString shown = remote ? QStringLiteral("remote:") + callerDir : callerDir;

    // Waits up to 20 seconds for three rows under the view's root, then checks that both the view
    // and the dialog are at the expected directory. It returns a bool so that the timer callback
    // below can use it too.
    const auto listsFiles = [&](RemoteFileDialog &dialog) {
        auto *view = dialog.findChild<QListView *>(QStringLiteral("listView"));
        const bool listed = QTest::qWaitFor(
            [&] { return view->model()->rowCount(view->rootIndex()) == 3; }, 20000);
        // The helper's result is a bare true or false, so what the view really showed is printed
        // here.
        if (!listed)
            qWarning() << "shows" << proxyRows(view->model(), view->rootIndex()) << "in"
                       << dialog.directory().path();
        const QString root = view->rootIndex().data(RemoteFileSystemModel::FilePathRole).toString();
        return listed && QDir::cleanPath(root) == shown && dialog.directory().path() == shown;
    };

    // Declared outside the block, because the saved state is used after the first dialog is gone.
    QByteArray state;
    {
        RemoteFileDialog first(nullptr, QString(), callerDir, QString(), where);
        first.show();
        // The first dialog is really shown and fully listed before it closes, so the next one
        // meets a directory that has already been displayed.
        QVERIFY(QTest::qWaitForWindowExposed(&first));
        QVERIFY(listsFiles(first));
        first.reject();
        state = first.saveState();
    }
    if (how == QLatin1String("second dialog")) {
        // Never shown: the files must be listed from construction alone.
        RemoteFileDialog second(nullptr, QString(), callerDir, QString(), where);
        QVERIFY(listsFiles(second));
    } else if (how == QLatin1String("no directory given")) {
        // The last shown directory is where it opens.
        RemoteFileDialog second(nullptr, QString(), QString(), QString(), where);
        QVERIFY(listsFiles(second));
    } else if (how == QLatin1String("restored state")) {
        // Removes the stored settings, so that the state passed to restoreState() is the only
        // memory of the first dialog.
        QSettings(QSettings::UserScope, QStringLiteral("Zorvane")).remove(QStringLiteral("RemoteFileDialog"));
        RemoteFileDialog restored(nullptr, QString(), callerDir, QString(), where);
        QVERIFY(restored.restoreState(state));
        QVERIFY(listsFiles(restored));
    } else {
        bool listed = false;
        bool seen = false;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            auto *dialog = qobject_cast<RemoteFileDialog *>(QApplication::activeModalWidget());
            if (!dialog || seen)
                return;
            // Set before listsFiles(), which runs the event loop while it waits. The timer can
            // fire again in that time, and this flag stops a second, nested check.
            seen = true;
            listed = listsFiles(*dialog);
            // Closes the dialog whatever the result, since getOpenFileName() would otherwise never
            // return.
            dialog->reject();
        });
        poll.start(20);
        RemoteFileDialog::getOpenFileName(nullptr, QStringLiteral("Open"), callerDir, QString(), nullptr,
                                          QFileDialog::Options(), where);
        // Checked apart from the listing, so a dialog that never appeared is told from one that
        // showed the wrong files.
        QVERIFY(seen);
        QVERIFY(listed);
    }
}

QTEST_MAIN(tst_RemoteFileDialog)
#include "tst_remotefiledialog.moc"
