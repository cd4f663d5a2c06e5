/*
 * Drives the static choosers of FileDialog, local and remote, and checks the name they return and
 * the folder they remember. A chooser blocks in a modal dialog, so a test queues its answer with
 * answerNextModal() or a helper built on it before making the call. Remembered folders live in two
 * static tables, one for each side, keyed by the caption without its verb: "Save Table" and "Open
 * Table" share "table". init() resets these tables and the two switches, so no test sees what
 * another left. Remote paths are served from a temporary folder through a test file engine.
 */
#include "common/widgets/filedialog.h"
#include "common/widgets/filedialog_p.h"

#include "gui-util/remotefiledialog.h"
#include "gui-util/tests/remotetestengine.h"

#include "modalanswer.h"

#include <QFileSystemModel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// A failing QVERIFY marks the test as failed but returns from this helper only; the caller goes
// on. An existing file is truncated.
void touch(const QString &path, bool executable = false)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    if (executable)
        file.setPermissions(file.permissions() | QFile::ExeOwner | QFile::ExeUser);
}

// Types a name into the next local file dialog and accepts it, with the
// type chosen when one is given; records the filters it was shown with.
void typeIntoFileDialog(QObject *context, const QString &name, QStringList *filters = nullptr,
                        const QString &type = QString())
{
    // The lambda runs after this function has returned, once the dialog is up, so it holds copies
    // of name and type. The list behind filters belongs to the caller and must live until the
    // chooser returns.
    answerNextModal<QFileDialog>(context, [name, filters, type](QFileDialog *dialog) {
        if (filters)
            *filters = dialog->nameFilters();
        if (!type.isEmpty())
            dialog->selectNameFilter(type);
        chooseFileInDialog(dialog, name);
        // QFileDialog::accept() is protected while QDialog::accept() is public. The call is
        // virtual, so the version of QFileDialog still runs.
        static_cast<QDialog *>(dialog)->accept();
    });
}

void rejectNextFileDialog(QObject *context)
{
    answerNextModal<QFileDialog>(context, [](QFileDialog *dialog) { dialog->reject(); });
}
} // namespace

class tst_FileDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void localSaveAddsSuffix_data();
    void localSaveAddsSuffix();
    void localSaveAsksBeforeReplacing();
    void cancelledSaveRemembersNothing();
    void callerDirectoryWinsButResultIsRemembered();
    void missingFolderIsNotRemembered_data();
    void missingFolderIsNotRemembered();
    void openOneShowsStarredFilter();
    void remoteOpenRemembersRemoteSide();
    void remoteMissingFolderIsNotRemembered();
    void remoteSaveFollowsSelectedFilter();
    void remoteSaveWithoutFilterHasNoMonitor();
    void remoteExecutableFallsBackToLocal();
    void sourceRequestsFollowSourcesSwitch();
    void executableProxyFollowsFilter();
    void executableIcon();

private:
    QTemporaryDir localDir;
    QTemporaryDir remoteDir;
    // Canonical path of localDir. Without it, comparisons could fail where the temporary folder is
    // reached through a symbolic link.
    QString localRoot;
    // Declared after remoteDir and so destroyed before it, as members go in reverse order: the
    // handler does not outlive the folder it was given.
    QScopedPointer<RemoteTestEngineHandler> engine;
};

void tst_FileDialog::initTestCase()
{
    QVERIFY(localDir.isValid());
    QVERIFY(remoteDir.isValid());
    localRoot = QFileInfo(localDir.path()).canonicalFilePath();
    const QString remoteRoot = QFileInfo(remoteDir.path()).canonicalFilePath();
    QVERIFY(QDir(remoteRoot).mkpath(QStringLiteral("home/u")));
    // The one remote file; the remote open tests pick it, and the executable bit lets it serve as
    // a program too.
    touch(remoteRoot + QStringLiteral("/home/u/a.out"), true);
    engine.reset(new RemoteTestEngineHandler(remoteRoot, {QStringLiteral("remote:")}));
    RemoteFileDialog::setRemotePrefix(QStringLiteral("remote:"));
    // Shows that the prefix leads to the temporary folder before any remote test builds on it.
    QVERIFY(QFileInfo(QStringLiteral("remote:/home/u")).isDir());
}

// Qt Test calls this before each test function and again before each data row.
void tst_FileDialog::init()
{
    FileDialog::localDirectories().clear();
    FileDialog::remoteDirectories().clear();
    FileDialog::setAllFilesLocal(true);
    FileDialog::setSourcesLocal(true);
    // A file left by localSaveAsksBeforeReplacing() would bring up the replace question in
    // localSaveAddsSuffix(), which queues no answer for it.
    QFile::remove(localRoot + QStringLiteral("/out.csv"));
}

void tst_FileDialog::localSaveAddsSuffix_data()
{
    QTest::addColumn<QString>("filter");
    // The type chosen in the dialog; empty: the one it opens with.
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved");

    const QString csv = QStringLiteral("Comma Separated Values (*.csv)");
    QTest::newRow("suffix added") << csv << QString() << "out"
                                  << "out.csv";
    QTest::newRow("suffix kept") << csv << QString() << "out.csv"
                                 << "out.csv";
    // With a single type, its suffix is added to any name that does not already end in it, even if
    // the name has another one.
    QTest::newRow("other suffix") << csv << QString() << "out.txt"
                                  << "out.txt.csv";
    // The comparison is case-sensitive, so ".CSV" does not count as ".csv".
    QTest::newRow("case counts") << csv << QString() << "data.CSV"
                                 << "data.CSV.csv";
    // Of several types the chosen one completes a bare name only.
    const QString two = csv + QStringLiteral(";;Extensible Markup Language (*.xml)");
    QTest::newRow("several, first type") << two << QString() << "out"
                                         << "out.csv";
    QTest::newRow("several, other type") << two << "Extensible Markup Language (*.xml)" << "out"
                                         << "out.xml";
    QTest::newRow("several, suffix typed") << two << "Extensible Markup Language (*.xml)"
                                           << "out.csv"
                                           << "out.csv";
    // "All (*)" has no suffix to offer, so the bare name stays as typed.
    QTest::newRow("several, type without suffix") << "Text (*.txt);;All (*)"
                                                  << "All (*)"
                                                  << "out"
                                                  << "out";
}

void tst_FileDialog::localSaveAddsSuffix()
{
    QFETCH(QString, filter);
    QFETCH(QString, type);
    QFETCH(QString, typed);
    QFETCH(QString, saved);

    // Has to come before the chooser call below, which does not return until the dialog is
    // answered.
    typeIntoFileDialog(this, localRoot + QLatin1Char('/') + typed, nullptr, type);
    QString chosen;
    const QString name
        = FileDialog::getLocalSaveFileName(nullptr, "Save Table", localRoot, filter, &chosen);
    QCOMPARE(name, localRoot + QLatin1Char('/') + saved);
    // The caller learns the type chosen.
    QCOMPARE(chosen, type.isEmpty() ? filter.section(QLatin1String(";;"), 0, 0) : type);
    QCOMPARE(FileDialog::localDirectories().value("table"), localRoot);
    QVERIFY(FileDialog::remoteDirectories().isEmpty());
}

// The typed "out" becomes "out.csv", which exists, so the question concerns the completed name. No
// leads back to the save dialog, and Yes ends the call.
void tst_FileDialog::localSaveAsksBeforeReplacing()
{
    touch(localRoot + QStringLiteral("/out.csv"));
    const QString filter = QStringLiteral("Comma Separated Values (*.csv)");

    // No: the save dialog comes back, and cancelling it gives nothing.
    QString question;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    typeIntoFileDialog(this, localRoot + QStringLiteral("/out"));
    clickNextMessageBox(this, QMessageBox::No, &question, &defaultButton);
    // A rejection queued right away could hit the first save dialog instead of the second one.
    // This timer fires only when the modal dialog runs its event loop, and the poll it starts
    // waits until the question has been seen.
    QTimer::singleShot(0, this, [this, &question] {
        // Once the question was answered, the next dialog is rejected.
        auto *poll = new QTimer(this);
        connect(poll, &QTimer::timeout, this, [this, poll, &question] {
            // Stays empty until the message box has come up and its text was taken.
            if (question.isEmpty())
                return;
            // Stopped before the rejection is queued, so just one is queued. The timer is inside
            // its own signal here, hence deleteLater() and not delete.
            poll->stop();
            poll->deleteLater();
            rejectNextFileDialog(this);
        });
        poll->start(20);
    });
    QVERIFY(FileDialog::getLocalSaveFileName(nullptr, "Save Table", localRoot, filter).isNull());
    QCOMPARE(question, QStringLiteral("out.csv already exists.\nDo you want to replace it?"));
    // Pressing Enter without reading the question must not replace the file.
    QCOMPARE(defaultButton, QMessageBox::No);
    QVERIFY(FileDialog::localDirectories().isEmpty());

    // Yes: that name is the answer.
    typeIntoFileDialog(this, localRoot + QStringLiteral("/out"));
    clickNextMessageBox(this, QMessageBox::Yes);
    QCOMPARE(FileDialog::getLocalSaveFileName(nullptr, "Save Table", localRoot, filter),
             localRoot + QStringLiteral("/out.csv"));
}

// All three captions give the key "table", so an entry written by any of the choosers would show
// up in the checks at the end.
void tst_FileDialog::cancelledSaveRemembersNothing()
{
    rejectNextFileDialog(this);
    QVERIFY(FileDialog::getLocalSaveFileName(nullptr, "Save Table", localRoot).isNull());
    rejectNextFileDialog(this);
    QVERIFY(FileDialog::getLocalOpenFileNames(nullptr, "Open Table", localRoot).isEmpty());
    rejectNextFileDialog(this);
    QVERIFY(FileDialog::getLocalExistingDirectory(nullptr, "Choose Table", localRoot).isEmpty());
    QVERIFY(FileDialog::localDirectories().isEmpty());
    QVERIFY(FileDialog::remoteDirectories().isEmpty());
}

void tst_FileDialog::callerDirectoryWinsButResultIsRemembered()
{
    QVERIFY(QDir(localRoot).mkpath("sub"));
    // A remembered folder that differs from the one passed in, so that the dialog shows which of
    // the two was used.
    FileDialog::localDirectories().insert("table", localRoot + QStringLiteral("/sub"));
    QString shownDirectory;
    answerNextModal<QFileDialog>(this, [&](QFileDialog *dialog) {
        shownDirectory = dialog->directory().absolutePath();
        chooseFileInDialog(dialog, localRoot + QStringLiteral("/t.txt"));
        static_cast<QDialog *>(dialog)->accept();
    });
    FileDialog::getLocalSaveFileName(nullptr, "Save Table", localRoot);
    QCOMPARE(shownDirectory, localRoot);
    // The folder of the accepted file has replaced "/sub".
    QCOMPARE(FileDialog::localDirectories().value("table"), localRoot);

    // Without a directory of its own, an "Open" of the same kind starts there.
    FileDialog::localDirectories().insert("table", localRoot + QStringLiteral("/sub"));
    answerNextModal<QFileDialog>(this, [&](QFileDialog *dialog) {
        shownDirectory = dialog->directory().absolutePath();
        dialog->reject();
    });
    // The empty directory makes the chooser fall back on the entry for "table", which the save and
    // open captions share.
    FileDialog::getLocalOpenFileName(nullptr, "Open Table", QString());
    QCOMPARE(shownDirectory, localRoot + QStringLiteral("/sub"));
}

// The remembered column is relative to localRoot; an empty value stands for localRoot itself.
void tst_FileDialog::missingFolderIsNotRemembered_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("remembered");
    QTest::newRow("folder there") << "shots/a.png"
                                  << "shots";
    QTest::newRow("missing folder") << "nosuch/a.png" << QString();
    QTest::newRow("missing folders") << "nosuch/deeper/a.png" << QString();
    // The search goes up one level at a time: "shots/nosuch" is missing, "shots" is there, so it
    // stops before localRoot.
    QTest::newRow("missing folder below one there") << "shots/nosuch/a.png"
                                                    << "shots";
}

// A name typed into a folder that is not there: the save fails, and the next
// dialog starts in the nearest folder that exists, with no name proposed.
void tst_FileDialog::missingFolderIsNotRemembered()
{
    QFETCH(QString, typed);
    QFETCH(QString, remembered);
    // Also true when the folder exists, which matters because init() does not remove it between
    // rows.
    QVERIFY(QDir(localRoot).mkpath("shots"));
    const QString expected
        = remembered.isEmpty() ? localRoot : localRoot + QLatin1Char('/') + remembered;

    typeIntoFileDialog(this, localRoot + QLatin1Char('/') + typed);
    // The typed name is returned unchanged although its folder is missing. Only the remembered
    // folder is moved up to one that exists.
    QCOMPARE(FileDialog::getLocalSaveFileName(nullptr, "Save Screenshot", localRoot,
                                              "Image files (*.png)"),
             localRoot + QLatin1Char('/') + typed);
    QCOMPARE(FileDialog::localDirectories().value("screenshot"), expected);

    QString shownDirectory;
    // Differs from the expected empty text, so the test fails if the name field is not found.
    QString shownName = "unset";
    answerNextModal<QFileDialog>(this, [&](QFileDialog *dialog) {
        shownDirectory = dialog->directory().absolutePath();
        if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            shownName = name->text();
        dialog->reject();
    });
    // No directory is passed, so the start folder can come only from the table.
    QVERIFY(FileDialog::getLocalSaveFileName(nullptr, "Save Screenshot", QString(),
                                             "Image files (*.png)")
                .isNull());
    QCOMPARE(shownDirectory, expected);
    QCOMPARE(shownName, QString());
}

// The remote counterpart of the test above. Names go in and come out without the "remote:" prefix,
// and the nearest existing folder is looked up on the remote side.
void tst_FileDialog::remoteMissingFolderIsNotRemembered()
{
    FileDialog::setAllFilesLocal(false);
    answerNextModal<RemoteFileDialog>(this, [](RemoteFileDialog *dialog) {
        dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))
            ->setText("/home/u/nosuch/a.png");
        dialog->accept();
    });
    QCOMPARE(FileDialog::getRemoteSaveFileName(nullptr, "Save Screenshot", "/home/u"),
             QStringLiteral("/home/u/nosuch/a.png"));
    QCOMPARE(FileDialog::remoteDirectories().value("screenshot"), QStringLiteral("/home/u"));
}

void tst_FileDialog::openOneShowsStarredFilter()
{
    touch(localRoot + QStringLiteral("/in.txt"));
    QStringList filters;
    typeIntoFileDialog(this, localRoot + QStringLiteral("/in.txt"), &filters);
    QCOMPARE(FileDialog::getLocalOpenFileName(nullptr, "Open Input", localRoot),
             localRoot + QStringLiteral("/in.txt"));
    // The call passes no filter, so this single "*" is supplied by the chooser.
    QCOMPARE(filters, QStringList {"*"});
    QCOMPARE(FileDialog::localDirectories().value("input"), localRoot);
}

void tst_FileDialog::remoteOpenRemembersRemoteSide()
{
    FileDialog::setAllFilesLocal(false);
    answerNextModal<RemoteFileDialog>(this, [](RemoteFileDialog *dialog) {
        // A bare name, completed with the start directory to "/home/u/a.out".
        dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText("a.out");
        dialog->accept();
    });
    QCOMPARE(FileDialog::getRemoteOpenFileName(nullptr, "Open Program", "/home/u"),
             QStringLiteral("/home/u/a.out"));
    QCOMPARE(FileDialog::remoteDirectories().value("program"), QStringLiteral("/home/u"));
    QVERIFY(FileDialog::localDirectories().isEmpty());

    answerNextModal<RemoteFileDialog>(this, [](RemoteFileDialog *dialog) { dialog->reject(); });
    QVERIFY(FileDialog::getRemoteExistingDirectory(nullptr, "Choose Folder", "/home/u").isEmpty());
    // "Choose Folder" would be stored under "folder". The "program" entry from the first half is
    // still in the table, so isEmpty() could not be used here.
    QVERIFY(!FileDialog::remoteDirectories().contains("folder"));
}

// The values are read while the dialog is open and compared after the chooser has returned. The
// suffix starts as that of the first filter, "html", and must change to "txt" when another filter
// is selected.
void tst_FileDialog::remoteSaveFollowsSelectedFilter()
{
    FileDialog::setAllFilesLocal(false);
    QString before;
    QString after;
    bool monitored = false;
    answerNextModal<RemoteFileDialog>(this, [&](RemoteFileDialog *dialog) {
        monitored = dialog->findChild<FileDialog::RemoteFileDialogFilterMonitor *>() != nullptr;
        before = dialog->defaultSuffix();
        // Emitted by hand in place of a user picking the second filter. The monitor found above is
        // a child of the dialog.
        emit dialog->filterSelected("Text files (*.txt)");
        after = dialog->defaultSuffix();
        dialog->reject();
    });
    QVERIFY(FileDialog::getRemoteSaveFileName(nullptr, "Save Page", "/home/u",
                                              "Web pages (*.html);;Text files (*.txt)")
                .isNull());
    QVERIFY(monitored);
    QCOMPARE(before, QStringLiteral("html"));
    QCOMPARE(after, QStringLiteral("txt"));
    QVERIFY(FileDialog::remoteDirectories().isEmpty());
}

void tst_FileDialog::remoteSaveWithoutFilterHasNoMonitor()
{
    FileDialog::setAllFilesLocal(false);
    // Both start values are the opposite of what is expected, so the checks fail if the dialog
    // never appears.
    bool monitored = true;
    QString suffix = "unset";
    answerNextModal<RemoteFileDialog>(this, [&](RemoteFileDialog *dialog) {
        monitored = dialog->findChild<FileDialog::RemoteFileDialogFilterMonitor *>() != nullptr;
        suffix = dialog->defaultSuffix();
        dialog->reject();
    });
    FileDialog::getRemoteSaveFileName(nullptr, "Save Page", "/home/u");
    QVERIFY(!monitored);
    QVERIFY(suffix.isEmpty());
}

// init() has made all files local, so the first request opens a QFileDialog although it is made
// through the remote function, and the folder goes into the local table.
void tst_FileDialog::remoteExecutableFallsBackToLocal()
{
    const QString program = localRoot + QStringLiteral("/prog");
    touch(program, true);
    bool local = false;
    answerNextModal<QFileDialog>(this, [&](QFileDialog *dialog) {
        local = true;
        chooseFileInDialog(dialog, program);
        static_cast<QDialog *>(dialog)->accept();
    });
    QCOMPARE(FileDialog::getRemoteExecutableFileName(nullptr, "Choose Application", localRoot),
             program);
    QVERIFY(local);
    QCOMPARE(FileDialog::localDirectories().value("application"), localRoot);
    QVERIFY(FileDialog::remoteDirectories().isEmpty());

    // With remote files the remote chooser is used and remembered remotely.
    FileDialog::setAllFilesLocal(false);
    answerNextModal<RemoteFileDialog>(this, [](RemoteFileDialog *dialog) {
        // The model that narrows the list to executables must be installed on the remote dialog as
        // well.
        QVERIFY(qobject_cast<FileDialog::RemoteExecutableFileProxyModel *>(dialog->proxyModel()));
        dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText("a.out");
        dialog->accept();
    });
    QCOMPARE(FileDialog::getRemoteExecutableFileName(nullptr, "Choose Application", "/home/u"),
             QStringLiteral("/home/u/a.out"));
    QCOMPARE(FileDialog::remoteDirectories().value("application"), QStringLiteral("/home/u"));
}

// All files are set to remote throughout, so the sources switch alone decides which dialog comes
// up. The returned names are ignored; each lambda merely notes that its kind of dialog was the one
// shown.
void tst_FileDialog::sourceRequestsFollowSourcesSwitch()
{
    FileDialog::setAllFilesLocal(false);
    FileDialog::setSourcesLocal(true);
    bool local = false;
    answerNextModal<QFileDialog>(this, [&](QFileDialog *dialog) {
        local = true;
        dialog->reject();
    });
    FileDialog::getSourceCodeFileName(nullptr, "Open Source", localRoot);
    QVERIFY(local);

    FileDialog::setSourcesLocal(false);
    bool remote = false;
    answerNextModal<RemoteFileDialog>(this, [&](RemoteFileDialog *dialog) {
        remote = true;
        dialog->reject();
    });
    FileDialog::getSourceCodeFileName(nullptr, "Open Source", "/home/u");
    QVERIFY(remote);
}

void tst_FileDialog::executableProxyFollowsFilter()
{
    QTemporaryDir dir;
    const QString root = QFileInfo(dir.path()).canonicalFilePath();
    touch(root + QStringLiteral("/prog"), true);
    touch(root + QStringLiteral("/notes.txt"));
    QVERIFY(QDir(root).mkpath("sub"));

    QFileSystemModel model;
    QSignalSpy loaded(&model, &QFileSystemModel::directoryLoaded);
    model.setRootPath(root);
    // QFileSystemModel reads folders in a worker thread. Until directoryLoaded arrives the rows
    // under root may be missing, so the test waits up to 10 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 10000);

    // The blank after ";;" is kept when the filters are split, so the second one is " All Files
    // (*)" with a leading blank, just as it is passed to filterSelected() below.
    QFileDialog dialog(nullptr, "Choose", root, "Executable Files (*);; All Files (*)");
    auto *proxy = new FileDialog::LocalExecutableFileProxyModel(&dialog);
    proxy->setSourceModel(&model);
    // Lists what the proxy lets through under root. The names are sorted because the order of the
    // rows is not what is tested.
    const auto names = [&] {
        QStringList shown;
        const QModelIndex parent = proxy->mapFromSource(model.index(root));
        for (int row = 0; row < proxy->rowCount(parent); ++row)
            shown << proxy->index(row, 0, parent).data().toString();
        shown.sort();
        return shown;
    };
    // Retried until it holds, as the model may still be filling in. "sub" is listed although it is
    // no program: folders have to stay reachable. "notes.txt" is filtered out.
    QTRY_COMPARE(names(), QStringList({"prog", "sub"}));
    proxy->filterSelected(" All Files (*)");
    QVERIFY(!proxy->executablesOnly());
    QCOMPARE(names(), QStringList({"notes.txt", "prog", "sub"}));
    proxy->filterSelected("Executable Files (*)");
    QCOMPARE(names(), QStringList({"prog", "sub"}));

    // A single filter leaves the filtering as it is.
    QFileDialog single(nullptr, "Choose", root, "Programs (*)");
    FileDialog::LocalExecutableFileProxyModel singleProxy(&single);
    // The same text switched filtering off in a dialog with two filters; here it must have no
    // effect.
    singleProxy.filterSelected("All Files (*)");
    QVERIFY(singleProxy.executablesOnly());
    singleProxy.setParent(nullptr);
}

// Icons are told apart by cacheKey(), which differs between icons that do not share their data.
void tst_FileDialog::executableIcon()
{
    const QString program = localRoot + QStringLiteral("/tool");
    touch(program, true);
    touch(localRoot + QStringLiteral("/plain.txt"));
    FileDialog::ExecutableFileIconProvider provider;
    const QIcon executable = provider.icon(QFileInfo(program));
    QVERIFY(!executable.isNull());
    // An icon can be non-null and still yield no picture, so one is rendered.
    QVERIFY(!executable.pixmap(16, 16).isNull());
    QVERIFY(QFile::exists(":/fileDialog/16x16/exec.png"));
    QVERIFY(QFile::exists(":/fileDialog/64x64/exec.png"));
    // Folders usually carry execute permission too, yet must not get the icon of a program.
    QVERIFY(provider.icon(QFileInfo(localRoot)).cacheKey() != executable.cacheKey());
    QVERIFY(provider.icon(QFileInfo(localRoot + QStringLiteral("/plain.txt"))).cacheKey()
            != executable.cacheKey());
}

QTEST_MAIN(tst_FileDialog)
#include "tst_filedialog.moc"
