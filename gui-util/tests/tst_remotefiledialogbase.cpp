/*
 * Drives the file dialog through its public calls, its child widgets found by object name and a
 * few slots invoked by name, then compares the outcome with files made in temporary directories.
 * Qt Test runs initTestCase first, which redirects the user settings and installs the engine
 * behind "remote:" paths; the tests then run in the order of their declaration and share both.
 * Directory contents reach the views through the event loop, so tests that need rows wait for them
 * before they select or delete. Message boxes block the call that opens them, so a timer started
 * beforehand has to answer them from inside the box's own event loop.
 */
#include "gui-util/remotefiledialogbase.h"
#include "gui-util/remotefiledialogfilters.h"
#include "gui-util/remotefileinfogatherer.h"
#include "gui-util/remotefilesystemmodel.h"

#include "remotetestengine.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QCompleter>
#include <QHeaderView>
#include <QListView>
#include <QTreeView>
#include <QDataStream>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace {

// A failed QVERIFY2 returns from this helper alone: the test is marked as failed, but its body
// goes on after the call.
void touch(const QString &path)
{
    QFile f(path);
    // Opening for writing is what creates the empty file; an existing file of that name would be
    // cut to zero length.
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
}

// Answers the coming message boxes one after the other, and records them.
struct MessageBoxScript
{
    // Buttons still to be pressed, taken from the front: {Yes, No} presses Yes in the first box
    // and No in the second.
    QList<QMessageBox::StandardButton> answers;
    // The text of each answered box in order, so the count also tells how many questions were
    // asked.
    QStringList texts;
    QTimer timer;
    // Construct the script before the call that opens the box, since that call does not return
    // until the box is closed. The object has to live until then, because its timer does the
    // answering.
    explicit MessageBoxScript(const QList<QMessageBox::StandardButton> &script) : answers(script)
    {
        // The lambda holds this, which is sound because the timer is a member and dies together
        // with the script.
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            // Ticks with no box open do nothing. Once the answers are used up a further box is
            // left alone, so it stays open and keeps the tested call waiting.
            if (!box || answers.isEmpty())
                return;
            // The text is taken before the click, because the click closes the box and lets the
            // tested code go on.
            texts.append(box->text());
            // The scripted button has to be one the box offers; button() gives null for a standard
            // button that is not there.
            box->button(answers.takeFirst())->click();
        });
        timer.start(10);
    }
};

// Object names tie these helpers to the dialog's widgets. findChild gives null when no child has
// that name and type, and the callers use the result without checking it.
QListView *listView(RemoteFileDialogBase &dialog)
{
    return dialog.findChild<QListView *>(QStringLiteral("listView"));
}

// The button box holds Open or Save depending on the accept mode, and button() gives null for the
// absent one, so the fallback picks whichever exists. Fetch it again after a mode change rather
// than keeping the pointer.
QPushButton *acceptButton(RemoteFileDialogBase &dialog)
{
    auto *box = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    QPushButton *open = box->button(QDialogButtonBox::Open);
    return open ? open : box->button(QDialogButtonBox::Save);
}

// Gives the file system model itself, while view->model() may be a proxy placed on top of it.
// Indexes of the two must not be mixed.
RemoteFileSystemModel *fileModel(RemoteFileDialogBase &dialog)
{
    return dialog.findChild<RemoteFileSystemModel *>(QStringLiteral("qt_filesystem_model"));
}

// Waits until the list view shows `rows` entries of the shown directory.
bool waitForRows(RemoteFileDialogBase &dialog, int rows)
{
    QListView *view = listView(dialog);
    // qWaitFor runs the event loop between checks, which lets the rows arrive. The root index is
    // read anew at each check, so a changed root is followed; after 20000 ms the result is false.
    return QTest::qWaitFor([&] { return view->model()->rowCount(view->rootIndex()) == rows; }, 20000);
}

// Selects the rows of the list view whose names are given.
void selectNames(RemoteFileDialogBase &dialog, const QStringList &names)
{
    // Adds to the present selection instead of replacing it, so clear the selection first if just
    // these names are wanted. Names without a row are passed over silently, which is why callers
    // wait for the rows first.
    QListView *view = listView(dialog);
    for (int i = 0; i < view->model()->rowCount(view->rootIndex()); ++i) {
        const QModelIndex index = view->model()->index(i, 0, view->rootIndex());
        if (names.contains(index.data().toString()))
            view->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

QStringList pathParts(const QString &path)
{
    // "/a/b" becomes "/", "a", "b": splitting drops the empty piece before the leading slash, and
    // the root is put in front as a part of its own.
    return QStringList(QStringLiteral("/")) + path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

QLineEdit *fileNameEdit(RemoteFileDialogBase &dialog)
{
    return dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
}

QToolButton *button(RemoteFileDialogBase &dialog, const char *name)
{
    return dialog.findChild<QToolButton *>(QLatin1String(name));
}

// The dialog's own saved state with the magic, version and history replaced.
QByteArray stateWith(const RemoteFileDialogBase &dialog, qint32 magic, qint32 version,
                     const QStringList &history)
{
    // The fields must be read in exactly the order and with the types that saveState writes, since
    // the stream carries no names. A field added to the state has to be added to both the reading
    // and the writing here.
    QDataStream in(dialog.saveState());
    qint32 oldMagic, oldVersion, viewMode;
    QByteArray splitter, header;
    QList<QUrl> places;
    QStringList oldHistory;
    QString lastVisited;
    in >> oldMagic >> oldVersion >> splitter >> places >> oldHistory >> lastVisited >> header >> viewMode;
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    // The untouched fields go back as they were read, so a refusal by restoreState can be traced
    // to the three replaced values.
    out << magic << version << splitter << places << history << lastVisited << header << viewMode;
    return data;
}

// Receives a signal connected by name. Q_OBJECT in a .cpp file needs the moc output included at
// the end of that same file.
class FileReceiver : public QObject
{
    Q_OBJECT

public slots:
    // For a string-based connection this signature is normalized to take(QString), which is the
    // form given to SLOT() later.
    void take(const QString &file) { files.append(file); }

public:
    QStringList files;
};

} // namespace

class tst_RemoteFileDialogBase : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Has to stay ahead of the other tests: a destroyed dialog leaves its state in the settings,
    // and a later dialog could then start elsewhere.
    void startsAtTheCurrentDirectory();
    void directoryArgumentNamingAFile();
    void filterHelpers_data();
    void filterHelpers();
    void tildeExpansion();
    void savedState();
    void restoreRefusesForeignState();
    void restoreRefusesDamagedState_data();
    void restoreRefusesDamagedState();
    void restoreKeepsFiveHistoryEntries();
    void navigationHistory();
    void captionIsKept();
    void saveModeFilterFixesSuffix();
    void replaceQuestion();
    void defaultSuffix();
    void newFolderNames();
    void parentByTypedDotDot();
    void goHome();
    void directoryModeWithDirsOnly();
    void directoryModeThenDirsOnly();
    void headerActions();
    void showHiddenFollowsTheFilter();
    void severalFilesTypedAndSelected();
    void completerSplitsPaths();
    void keysInViewsAndField();
    void lookInPopup();
    void lookInMissingDirectory();
    void filterSelectedSignal();
    void renamedEntryFollowedInDirectoryMode();
    void saveModeOpensSelectedDirectory();
    void notFoundMessages_data();
    void notFoundMessages();
    void overlongNameRefusedSilently_data();
    void overlongNameRefusedSilently();
    void deleteAsksFirst();
    void deleteSeveralWhileRowsVanish();
    void deleteWriteProtectedAsksTwice_data();
    void deleteWriteProtectedAsksTwice();
    void openConnectsUntilDone();
    void existingDirectoryHelper();
    void directoryShownAgainAfterProxyHidIt();

private:
    // Lives as long as the test object, so settings written by one test are still there for the
    // next.
    QTemporaryDir settingsDir;
    // Local directory behind the "remote:" paths: "remote:/guarded" is the folder guarded in here.
    // Tests can therefore prepare and check remote entries with plain local file calls.
    QTemporaryDir remoteDir;
    // Declared after remoteDir and so destroyed before it, which means the handler is gone before
    // its root directory is removed.
    QScopedPointer<RemoteTestEngineHandler> engine;
};

void tst_RemoteFileDialogBase::initTestCase()
{
    QVERIFY(settingsDir.isValid());
    // Has to come before the first dialog is built; otherwise the dialogs would read and write the
    // settings of the user who runs the test.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    QLocale::setDefault(QLocale::c());
    // The canonical path has symbolic links resolved, as when the temporary directory itself is
    // reached through a link.
    const QString remoteRoot = QFileInfo(remoteDir.path()).canonicalFilePath();
    engine.reset(new RemoteTestEngineHandler(remoteRoot, {QStringLiteral("remote:")}));
}

void tst_RemoteFileDialogBase::startsAtTheCurrentDirectory()
{
    // No directory asked for, no saved state and no earlier dialog.
    RemoteFileDialogBase dialog;
    QCOMPARE(dialog.directory().path(), QDir::currentPath());
}

void tst_RemoteFileDialogBase::directoryArgumentNamingAFile()
{
    // A path that names a file is split in two: its folder becomes the shown directory and its
    // name goes into the field. The name is selected, so typing replaces it.
    QTemporaryDir dir;
    touch(dir.path() + QStringLiteral("/chosen.txt"));
    RemoteFileDialogBase dialog(nullptr, QString(), dir.path() + QStringLiteral("/chosen.txt"));
    QCOMPARE(dialog.directory().path(), dir.path());
    QCOMPARE(fileNameEdit(dialog)->text(), QStringLiteral("chosen.txt"));
    QCOMPARE(fileNameEdit(dialog)->selectedText(), QStringLiteral("chosen.txt"));
}

void tst_RemoteFileDialogBase::filterHelpers_data()
{
    // One table serves three helper functions; this column picks which of them gets the input.
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QStringList>("expected");
    // A plain literal streamed into a row is stored as a QString, so it fits the QString columns.
    // The lists have to be spelled out as QStringList, because the type must match the column.
    QTest::newRow("make: two by ;;") << "make" << "A (*.a);;B (*.b)" << QStringList{"A (*.a)", "B (*.b)"};
    QTest::newRow("make: two lines") << "make" << "A (*.a)\nB (*.b)" << QStringList{"A (*.a)", "B (*.b)"};
    QTest::newRow("make: one") << "make" << "A (*.a)" << QStringList{"A (*.a)"};
    // Empty text gives an empty list, not a list with one empty filter in it.
    QTest::newRow("make: empty") << "make" << "" << QStringList();
    QTest::newRow("clean: described") << "clean" << "Images (*.png *.jpg)" << QStringList{"*.png", "*.jpg"};
    QTest::newRow("clean: bare") << "clean" << "*.c *.h" << QStringList{"*.c", "*.h"};
    QTest::newRow("strip: described") << "strip" << "Images (*.png *.jpg)" << QStringList{"Images"};
    // A bare pattern has no description, yet it keeps its place as an empty string, so the result
    // stays as long as the list passed in.
    QTest::newRow("strip: bare") << "strip" << "*.c" << QStringList{""};
    // White space at both ends goes, and a run of blanks inside shrinks to one.
    QTest::newRow("strip: spaces") << "strip" << "  Two   words  (*)" << QStringList{"Two words"};
}

void tst_RemoteFileDialogBase::filterHelpers()
{
    QFETCH(QString, function);
    QFETCH(QString, input);
    QFETCH(QStringList, expected);
    QStringList actual;
    // Whatever is neither "make" nor "clean" goes to qt_strip_filters, which takes a list, so the
    // single input is wrapped in one.
    if (function == QLatin1String("make"))
        actual = qt_make_filter_list(input);
    else if (function == QLatin1String("clean"))
        actual = qt_clean_filter_list(input);
    else
        actual = qt_strip_filters(QStringList(input));
    QCOMPARE(actual, expected);
}

void tst_RemoteFileDialogBase::tildeExpansion()
{
    // Starts as true so that the false expected after the first call proves that the function
    // wrote to it.
    bool expanded = true;
    QCOMPARE(qt_tildeExpansion(QStringLiteral("plain"), &expanded), QStringLiteral("plain"));
    QVERIFY(!expanded);
    QCOMPARE(qt_tildeExpansion(QStringLiteral("~/x"), &expanded), QDir::homePath() + QStringLiteral("/x"));
    QVERIFY(expanded);
    // The home of root differs between systems, so just the unchanged tail is compared.
    QCOMPARE(qt_tildeExpansion(QStringLiteral("~root/x"), &expanded).endsWith(QStringLiteral("/x")), true);
    // An unknown user leaves the path as typed, with the flag saying that nothing was expanded.
    QCOMPARE(qt_tildeExpansion(QStringLiteral("~no_such_user_here/x"), &expanded),
             QStringLiteral("~no_such_user_here/x"));
    QVERIFY(!expanded);
    // The flag pointer may be null, and a lone tilde gives the home path with no slash added.
    QCOMPARE(qt_tildeExpansion(QStringLiteral("~"), nullptr), QDir::homePath());
}

void tst_RemoteFileDialogBase::savedState()
{
    QTemporaryDir dir;
    {
        // The inner block ends the dialog's life before the settings are read below, as the state
        // has to be stored by the time the dialog is gone.
        RemoteFileDialogBase dialog(nullptr, QString(), dir.path());
        QDataStream stream(dialog.saveState());
        qint32 magic = 0;
        qint32 version = 0;
        stream >> magic >> version;
        // The state opens with two 32-bit integers, a magic and a version; restoreState goes by
        // them before it accepts the rest.
        QCOMPARE(magic, 190);
        QCOMPARE(version, 3);
    }
    QSettings settings(QSettings::UserScope, QStringLiteral("Zorvane"));
    QVERIFY(!settings.value(QStringLiteral("RemoteFileDialog/state")).toByteArray().isEmpty());
}

void tst_RemoteFileDialogBase::restoreRefusesForeignState()
{
    RemoteFileDialogBase dialog;
    QVERIFY(!dialog.restoreState(QByteArray()));
    // One wrong value at a time: here a version one above the one written, next a different magic
    // with the right version.
    QVERIFY(!dialog.restoreState(stateWith(dialog, 190, 4, QStringList())));
    QVERIFY(!dialog.restoreState(stateWith(dialog, 191, 3, QStringList())));
    // These five bytes hold a complete magic (0x000000be is 190) and one byte of the version, so
    // the data ends inside a field. The length is passed explicitly because the text starts with a
    // zero byte.
    QVERIFY(!dialog.restoreState(QByteArray("\0\0\0\xbe\0", 5)));
    // The dialog's own state is taken, which shows that the refusals above come from the changed
    // parts.
    QVERIFY(dialog.restoreState(dialog.saveState()));
}

void tst_RemoteFileDialogBase::restoreRefusesDamagedState_data()
{
    // The count of the places or of the history as a stored state gives it;
    // the list itself is cut short.
    QTest::addColumn<bool>("inHistory");
    // QDataStream puts a 32-bit count in front of a list, so streaming a bare quint32 imitates the
    // head of a list without its entries.
    QTest::addColumn<quint32>("count");
    // The huge counts promise far more entries than the data could hold, so the reader has to
    // notice the end of the data and not rely on the count. Read as a signed number, 0xffffffff
    // would be -1.
    QTest::newRow("places, huge count") << false << quint32(0x7fffffff);
    QTest::newRow("places, largest count") << false << quint32(0xffffffff);
    // The smallest mismatch: one entry is announced and the data ends right there.
    QTest::newRow("places, one missing") << false << quint32(1);
    QTest::newRow("history, huge count") << true << quint32(0x7fffffff);
    QTest::newRow("history, largest count") << true << quint32(0xffffffff);
    QTest::newRow("history, one missing") << true << quint32(1);
}

void tst_RemoteFileDialogBase::restoreRefusesDamagedState()
{
    QFETCH(bool, inHistory);
    QFETCH(quint32, count);
    RemoteFileDialogBase dialog;
    // Kept whole for the last check, which restores it into the same dialog after the refusal.
    const QByteArray good = dialog.saveState();
    QDataStream in(good);
    qint32 magic, version;
    QByteArray splitter;
    in >> magic >> version >> splitter;
    QByteArray damaged;
    QDataStream out(&damaged, QIODevice::WriteOnly);
    // The head is copied intact, so it passes the magic and version checks and the refusal has to
    // come from the list.
    out << magic << version << splitter;
    // The history follows the places in the stream, so an empty but complete list of places is
    // needed to reach it. In both cases the data ends directly after the count.
    if (inHistory)
        out << QList<QUrl>() << count;
    else
        out << count;
    QVERIFY(!dialog.restoreState(damaged));
    // A damaged state leaves the dialog able to take a good one.
    QVERIFY(dialog.restoreState(good));
}

void tst_RemoteFileDialogBase::restoreKeepsFiveHistoryEntries()
{
    RemoteFileDialogBase dialog;
    // Two entries more than are kept. The oldest go, so "/h3" to "/h7" remain, which is what
    // mid(2) gives. The directories need not exist.
    const QStringList seven{"/h1", "/h2", "/h3", "/h4", "/h5", "/h6", "/h7"};
    QVERIFY(dialog.restoreState(stateWith(dialog, 190, 3, seven)));
    // Comparing the first five alone leaves room for entries that the dialog may put after them.
    QCOMPARE(dialog.history().mid(0, 5), seven.mid(2));
}

void tst_RemoteFileDialogBase::navigationHistory()
{
    QTemporaryDir dir;
    QDir d(dir.path());
    for (const char *name : {"A", "B", "C", "D"})
        QVERIFY(d.mkdir(QLatin1String(name)));
    RemoteFileDialogBase dialog(nullptr, QString(), dir.path() + QStringLiteral("/A"));
    QToolButton *back = button(dialog, "backButton");
    QToolButton *forward = button(dialog, "forwardButton");
    dialog.setDirectory(dir.path() + QStringLiteral("/B"));
    // Setting the shown directory again must add no entry. The history is then A, B, C, and two
    // steps back from C end at A; with B counted twice they would end at B.
    dialog.setDirectory(dir.path() + QStringLiteral("/B"));
    dialog.setDirectory(dir.path() + QStringLiteral("/C"));
    back->click();
    back->click();
    QCOMPARE(dialog.directory().path(), dir.path() + QStringLiteral("/A"));
    QVERIFY(!back->isEnabled());
    QVERIFY(forward->isEnabled());
    // A new directory chosen in the middle of the history drops what lay ahead: A, B, C with A
    // current becomes A, D. So forward is disabled, and one step back from D gives A.
    dialog.setDirectory(dir.path() + QStringLiteral("/D"));
    QVERIFY(back->isEnabled());
    QVERIFY(!forward->isEnabled());
    back->click();
    QCOMPARE(dialog.directory().path(), dir.path() + QStringLiteral("/A"));
    QVERIFY(!back->isEnabled());
    forward->click();
    QCOMPARE(dialog.directory().path(), dir.path() + QStringLiteral("/D"));
}

void tst_RemoteFileDialogBase::captionIsKept()
{
    // A caption passed to the constructor survives changes of the accept mode and the file mode.
    RemoteFileDialogBase titled(nullptr, QStringLiteral("Pick one"));
    titled.setAcceptMode(QFileDialog::AcceptSave);
    titled.setFileMode(QFileDialog::Directory);
    QCOMPARE(titled.windowTitle(), QStringLiteral("Pick one"));

    // Without a caption the title follows the mode, until setWindowTitle supplies one that later
    // mode changes must leave alone.
    RemoteFileDialogBase plain;
    QCOMPARE(plain.windowTitle(), QStringLiteral("Open"));
    plain.setAcceptMode(QFileDialog::AcceptSave);
    QCOMPARE(plain.windowTitle(), QStringLiteral("Save As"));
    plain.setWindowTitle(QStringLiteral("Mine"));
    plain.setAcceptMode(QFileDialog::AcceptOpen);
    QCOMPARE(plain.windowTitle(), QStringLiteral("Mine"));
}

void tst_RemoteFileDialogBase::saveModeFilterFixesSuffix()
{
    QTemporaryDir dir;
    RemoteFileDialogBase dialog(nullptr, QString(), dir.path());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({QStringLiteral("Text (*.txt)"), QStringLiteral("CSV (*.csv)"), QStringLiteral("All (*)")});
    fileNameEdit(dialog)->setText(QStringLiteral("report.txt"));
    // In save mode, choosing a filter swaps the suffix of the typed name: report.txt becomes
    // report.csv.
    dialog.selectNameFilter(QStringLiteral("CSV (*.csv)"));
    QCOMPARE(fileNameEdit(dialog)->text(), QStringLiteral("report.csv"));
    QCOMPARE(dialog.selectedNameFilter(), QStringLiteral("CSV (*.csv)"));
    // The pattern "*" offers no suffix to put in, so the name keeps the one it has.
    dialog.selectNameFilter(QStringLiteral("All (*)"));
    QCOMPARE(fileNameEdit(dialog)->text(), QStringLiteral("report.csv"));
    // A name without a suffix has nothing to swap and is not given one.
    fileNameEdit(dialog)->setText(QStringLiteral("plain"));
    dialog.selectNameFilter(QStringLiteral("Text (*.txt)"));
    QCOMPARE(fileNameEdit(dialog)->text(), QStringLiteral("plain"));

    // With the details hidden, the list and selectedNameFilter show just the description, while
    // the full filter text can still be used to select an entry.
    dialog.setNameFilterDetailsVisible(false);
    QCOMPARE(dialog.findChild<QComboBox *>(QStringLiteral("fileTypeCombo"))->itemText(1), QStringLiteral("CSV"));
    dialog.selectNameFilter(QStringLiteral("CSV (*.csv)"));
    QCOMPARE(dialog.selectedNameFilter(), QStringLiteral("CSV"));
}

void tst_RemoteFileDialogBase::replaceQuestion()
{
    QTemporaryDir dir;
    touch(dir.path() + QStringLiteral("/exists.txt"));
    RemoteFileDialogBase dialog(nullptr, QString(), dir.path());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The spy counts across the whole test, so the expected counts below add up: 0 after No, 1
    // after Yes and 2 after the accept without a question.
    QSignalSpy selected(&dialog, &RemoteFileDialogBase::fileSelected);
    fileNameEdit(dialog)->setText(QStringLiteral("exists.txt"));

    MessageBoxScript no({QMessageBox::No});
    dialog.accept();
    QCOMPARE(no.texts,
             QStringList(QStringLiteral("exists.txt already exists.\nDo you want to replace it?")));
    QCOMPARE(selected.count(), 0);

    // The first script's timer is still running here, but it has no answers left and ignores the
    // box, so this one does the clicking.
    MessageBoxScript yes({QMessageBox::Yes});
    dialog.accept();
    QCOMPARE(yes.texts.count(), 1);
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.at(0).at(0).toString(), dir.path() + QStringLiteral("/exists.txt"));

    // Both scripts are used up by now, so no question may appear from here on: nothing would
    // answer it.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.accept();
    QCOMPARE(selected.count(), 2);
}

void tst_RemoteFileDialogBase::defaultSuffix()
{
    QTemporaryDir dir;
    RemoteFileDialogBase dialog(nullptr, QString(), dir.path());
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    fileNameEdit(dialog)->setText(QStringLiteral("notes"));
    // selectedFiles makes the typed name absolute against the shown directory and adds the suffix.
    QCOMPARE(dialog.selectedFiles(), QStringList(dir.path() + QStringLiteral("/notes.txt")));
    // A dot in the name counts as a suffix already present, so "my.notes" gets no ".txt".
    fileNameEdit(dialog)->setText(QStringLiteral("my.notes"));
    QCOMPARE(dialog.selectedFiles(), QStringList(dir.path() + QStringLiteral("/my.notes")));
    fileNameEdit(dialog)->setText(QStringLiteral("/tmp/a.d/notes"));
    QCOMPARE(dialog.selectedFiles(), QStringList(QStringLiteral("/tmp/a.d/notes")));
    // A suffix given with its dot gets no second one.
    dialog.setDefaultSuffix(QStringLiteral(".txt"));
    // The suffix is handed back as it was set, with the dot; the dot makes no difference to the
    // resulting file name.
    QCOMPARE(dialog.defaultSuffix(), QStringLiteral(".txt"));
    fileNameEdit(dialog)->setText(QStringLiteral("notes"));
    QCOMPARE(dialog.selectedFiles(), QStringList(dir.path() + QStringLiteral("/notes.txt")));
}

void tst_RemoteFileDialogBase::newFolderNames()
{
    QTemporaryDir dir;
    // With "New Folder" and "New Folder2" taken, the next free name ends in 3. The count starts
    // with the bare name, so there is no "New Folder1".
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("New Folder")));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("New Folder2")));
    RemoteFileDialogBase dialog(nullptr, QString(), dir.path());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QToolButton *newFolder = button(dialog, "newFolderButton");
    // The button is enabled through the event loop after the dialog is shown, and a click on a
    // disabled button would do nothing.
    QTRY_VERIFY_WITH_TIMEOUT(newFolder->isEnabled(), 20000);
    newFolder->click();
    QVERIFY(QFileInfo(dir.path() + QStringLiteral("/New Folder3")).isDir());
    // The new folder's name is put into editing at once.
    const QModelIndex current = listView(dialog)->currentIndex();
    QCOMPARE(current.data().toString(), QStringLiteral("New Folder3"));
    // An open item editor is found as the index's widget, so a non-null result means that the name
    // is being edited.
    QVERIFY(listView(dialog)->indexWidget(current));
}

void tst_RemoteFileDialogBase::parentByTypedDotDot()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("child")));
    RemoteFileDialogBase dialog(nullptr, QString(), dir.path() + QStringLiteral("/child"));
    // The typed ".." is resolved against the shown directory, so accepting moves to the parent
    // instead of finishing the dialog. The text stays in the field but selected, ready to be
    // overwritten.
    fileNameEdit(dialog)->setText(QStringLiteral(".."));
    dialog.accept();
    QCOMPARE(dialog.directory().path(), dir.path());
    QCOMPARE(fileNameEdit(dialog)->text(), QStringLiteral(".."));
    QCOMPARE(fileNameEdit(dialog)->selectedText(), QStringLiteral(".."));
}

void tst_RemoteFileDialogBase::goHome()
{
    QTemporaryDir dir;
    RemoteFileDialogBase dialog(nullptr, QString(), dir.path());
    dialog.show();
    // The shortcut is sent to the window, so it has to be on screen first.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTest::keyClick(&dialog, Qt::Key_H, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(dialog.directory().path(), QDir::homePath());
}

void tst_RemoteFileDialogBase::directoryModeWithDirsOnly()
{
    RemoteFileDialogBase dialog;
    // The order of these two calls matters: with the option already on, setting the mode leaves
    // the type box disabled. The reverse order is covered by the next test.
    dialog.setOptions(QFileDialog::ShowDirsOnly);
    dialog.setFileMode(QFileDialog::Directory);
    QComboBox *types = dialog.findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
    QVERIFY(!types->isEnabled());
    QCOMPARE(types->currentText(), QStringLiteral("Directories"));
    QVERIFY(!(dialog.filter() & QDir::Files));
}

void tst_RemoteFileDialogBase::directoryModeThenDirsOnly()
{
    RemoteFileDialogBase dialog;
    // Here the mode comes first and the option second. Files are filtered out just the same, but
    // the type box stays enabled, and the labels and the title must keep their directory wording.
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOptions(QFileDialog::ShowDirsOnly);
    QComboBox *types = dialog.findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
    QVERIFY(!(dialog.filter() & QDir::Files));
    QVERIFY(types->isEnabled());
    QCOMPARE(types->currentText(), QStringLiteral("Directories"));
    QCOMPARE(dialog.labelText(QFileDialog::FileName), QStringLiteral("Directory:"));
    QCOMPARE(dialog.labelText(QFileDialog::Accept), QStringLiteral("&Choose"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Find Directory"));
}

void tst_RemoteFileDialogBase::headerActions()
{
    RemoteFileDialogBase dialog;
    auto *tree = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    const QList<QAction *> actions = tree->header()->actions();
    // The name column has no action, so action n controls column n + 1: the action at 1 hides and
    // shows section 2.
    QCOMPARE(actions.count(), 3);
    QCOMPARE(actions.at(0)->text(), QStringLiteral("Show Size"));
    QCOMPARE(actions.at(2)->text(), QStringLiteral("Show Date Modified"));
    actions.at(1)->trigger();
    QVERIFY(tree->header()->isSectionHidden(2));
    actions.at(1)->trigger();
    QVERIFY(!tree->header()->isSectionHidden(2));
}

void tst_RemoteFileDialogBase::showHiddenFollowsTheFilter()
{
    RemoteFileDialogBase dialog;
    auto *showHidden = dialog.findChild<QAction *>(QStringLiteral("qt_show_hidden_action"));
    QVERIFY(!showHidden->isChecked());
    // The action and the filter mirror each other: setting Hidden in the filter checks the action,
    // and triggering the checked action takes Hidden out of the filter again.
    dialog.setFilter(dialog.filter() | QDir::Hidden);
    QVERIFY(showHidden->isChecked());
    showHidden->trigger();
    QVERIFY(!(dialog.filter() & QDir::Hidden));
}

void tst_RemoteFileDialogBase::severalFilesTypedAndSelected()
{
    QTemporaryDir dir;
    touch(dir.path() + QStringLiteral("/one"));
    touch(dir.path() + QStringLiteral("/two"));
    touch(dir.path() + QStringLiteral("/three"));
    RemoteFileDialogBase dialog(nullptr, QString(), dir.path());
    dialog.setFileMode(QFileDialog::ExistingFiles);
    // Typed names are matched to rows of the view, so the rows have to be there before the text is
    // set.
    QVERIFY(waitForRows(dialog, 3));

    // Several names are typed as quoted words with a blank between them; each name that matches
    // gets its row selected.
    fileNameEdit(dialog)->setText(QStringLiteral("\"one\" \"three\""));
    QStringList selected;
    for (const QModelIndex &index : listView(dialog)->selectionModel()->selectedRows())
        selected.append(index.data().toString());
    // The selection model promises no order by name, so the names are sorted before comparing.
    selected.sort();
    QCOMPARE(selected, QStringList({QStringLiteral("one"), QStringLiteral("three")}));
    QCOMPARE(dialog.selectedFiles().count(), 2);
    QVERIFY(acceptButton(dialog)->isEnabled());

    // Selecting in the view writes the names into the field, each quoted.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The focus goes to the view, as it would for a user who selects there and does not type in
    // the field.
    listView(dialog)->setFocus();
    // selectNames adds to the selection, so the rows left over from the typed names must go first.
    listView(dialog)->clearSelection();
    selectNames(dialog, {QStringLiteral("one"), QStringLiteral("two")});
    const QString text = fileNameEdit(dialog)->text();
    // The order in the field follows the selection and not the alphabet, so both orders are
    // accepted.
    QVERIFY2(text == QLatin1String("\"one\" \"two\"") || text == QLatin1String("\"two\" \"one\""),
             qPrintable(text));
}

void tst_RemoteFileDialogBase::completerSplitsPaths()
{
    QTemporaryDir dir;
    // The canonical path keeps a symbolic link in the temporary path from upsetting the comparison
    // of parts.
    const QString base = QFileInfo(dir.path()).canonicalFilePath();
    QVERIFY(QDir(base).mkpath(QStringLiteral("u/src")));
    RemoteFileDialogBase dialog(nullptr, QString(), base + QStringLiteral("/u"));
    QCompleter *completer = fileNameEdit(dialog)->completer();
    QVERIFY(completer);
    // Relative text is completed from the shown directory: with base/u shown, "src/ma" gives the
    // parts of base, then "u", "src" and "ma".
    QCOMPARE(completer->splitPath(QStringLiteral("src/ma")),
             pathParts(base) + QStringList({QStringLiteral("u"), QStringLiteral("src"), QStringLiteral("ma")}));
    // A ".." is resolved before splitting: base/u/../v is base/v, so "u" does not appear among the
    // parts.
    QCOMPARE(completer->splitPath(QStringLiteral("../v")), pathParts(base) + QStringList(QStringLiteral("v")));
    QCOMPARE(completer->splitPath(QStringLiteral("/opt/x")),
             QStringList({QStringLiteral("/"), QStringLiteral("opt"), QStringLiteral("x")}));
    // For a path of the file engine the prefix "remote:" is the first part and takes the place of
    // "/".
    QCOMPARE(completer->splitPath(QStringLiteral("remote:/tmp/x")),
             QStringList({QStringLiteral("remote:"), QStringLiteral("tmp"), QStringLiteral("x")}));
    QCOMPARE(completer->splitPath(QStringLiteral("~/x")), pathParts(QDir::homePath()) + QStringList(QStringLiteral("x")));
    // Empty text is the exception: the shown directory comes back as one unsplit part with a slash
    // at its end.
    QCOMPARE(completer->splitPath(QString()), QStringList(base + QStringLiteral("/u/")));

    QVERIFY(QDir(remoteDir.path()).mkpath(QStringLiteral("home/u")));
    // The same completer must follow the dialog to another root, so relative text now begins with
    // the "remote:" part.
    dialog.setDirectory(QStringLiteral("remote:/home/u"));
    QCOMPARE(completer->splitPath(QStringLiteral("f")),
             QStringList({QStringLiteral("remote:"), QStringLiteral("home"), QStringLiteral("u"), QStringLiteral("f")}));
}

void tst_RemoteFileDialogBase::keysInViewsAndField()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("A")));
    RemoteFileDialogBase dialog(nullptr, QString(), dir.path());
    dialog.setDirectory(dir.path() + QStringLiteral("/A"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    // Backspace goes up to the parent, while Alt+Left goes back in the history. The history is
    // then dir, A, dir, so one step back returns to A and not to a parent.
    QTest::keyClick(listView(dialog), Qt::Key_Backspace);
    QCOMPARE(dialog.directory().path(), dir.path());
    QTest::keyClick(listView(dialog), Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(dialog.directory().path(), dir.path() + QStringLiteral("/A"));
    QTest::keyClick(listView(dialog), Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());

    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Created after the Escape in the view, so the count of 1 belongs to the Escape in the field
    // alone.
    QSignalSpy rejected(&dialog, &QDialog::rejected);
    QTest::keyClick(fileNameEdit(dialog), Qt::Key_Escape);
    QCOMPARE(rejected.count(), 1);
    QVERIFY(!dialog.isVisible());
}

void tst_RemoteFileDialogBase::lookInPopup()
{
    QTemporaryDir dir;
    const QString base = QFileInfo(dir.path()).canonicalFilePath();
    QVERIFY(QDir(base).mkpath(QStringLiteral("A/B")));
    RemoteFileDialogBase dialog(nullptr, QString(), base + QStringLiteral("/A/B"));
    // The first directory is repeated on purpose, to see that the recent places list it once.
    dialog.setHistory({base, base + QStringLiteral("/A"), base});
    auto *combo = dialog.findChild<QComboBox *>(QStringLiteral("lookInCombo"));
    // While closed, the box holds just the shown directory; the longer list is filled in when the
    // popup opens, so the rows are read before it is hidden.
    QCOMPARE(combo->count(), 1);
    QCOMPARE(combo->itemText(0), base + QStringLiteral("/A/B"));

    combo->showPopup();
    QStringList rows;
    for (int i = 0; i < combo->count(); ++i)
        rows.append(combo->itemText(i));
    combo->hidePopup();
    QStringList expected;
    QString path = base + QStringLiteral("/A/B");
    // Each step cuts the last part off, from base/A/B up to the root. The path of "/" is "/"
    // again, so the loop stops there and the root is added afterwards.
    while (path != QLatin1String("/")) {
        expected.append(path);
        path = QFileInfo(path).path();
    }
    // The recent places come in reverse order without repeats: base is put in, A goes before it,
    // and the second base is skipped, which gives A, base.
    expected << QStringLiteral("/") << QStringLiteral("Computer") << QStringLiteral("Recent Places")
             << base + QStringLiteral("/A") << base;
    QCOMPARE(rows, expected);
    const int recent = rows.indexOf(QStringLiteral("Recent Places"));
    // "Recent Places" is a heading among the entries, so its row must not be selectable as a
    // directory.
    QVERIFY(!(combo->model()->flags(combo->model()->index(recent, 0)) & Qt::ItemIsEnabled));
}

void tst_RemoteFileDialogBase::lookInMissingDirectory()
{
    QTemporaryDir dir;
    RemoteFileDialogBase dialog(nullptr, QString(), dir.path());
    auto *combo = dialog.findChild<QComboBox *>(QStringLiteral("lookInCombo"));
    // With no current entry in the box, the slot has to work from the path passed to it.
    combo->setCurrentIndex(-1);
    MessageBoxScript script({QMessageBox::Ok});
    // invokeMethod finds the slot by name and argument types at run time and returns false if
    // there is none, so renaming the slot breaks this line and not the build.
    QVERIFY(QMetaObject::invokeMethod(&dialog, "_q_goToDirectory", Q_ARG(QString, QStringLiteral("/no/such/dir"))));
    QCOMPARE(script.texts, QStringList(QStringLiteral(
        "/no/such/dir\nDirectory not found.\nPlease verify the correct directory name was given.")));
    // After the message the dialog still shows the directory it had before.
    QCOMPARE(dialog.directory().path(), dir.path());
}

void tst_RemoteFileDialogBase::filterSelectedSignal()
{
    RemoteFileDialogBase dialog;
    dialog.setNameFilters({QStringLiteral("Text (*.txt)"), QStringLiteral("All (*)")});
    QSignalSpy selected(&dialog, &RemoteFileDialogBase::filterSelected);
    auto *types = dialog.findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
    // Setting the index from code does not emit activated, which is kept for a choice by the user,
    // so the signal is sent by hand in the next step.
    types->setCurrentIndex(1);
    QVERIFY(QMetaObject::invokeMethod(types, "activated", Q_ARG(QString, types->currentText())));
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.at(0).at(0).toString(), QStringLiteral("All (*)"));
    QCOMPARE(dialog.nameFilters(), QStringList({QStringLiteral("Text (*.txt)"), QStringLiteral("All (*)")}));
}

void tst_RemoteFileDialogBase::renamedEntryFollowedInDirectoryMode()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("old")));
    RemoteFileDialogBase dialog(nullptr, QString(), dir.path());
    dialog.setFileMode(QFileDialog::Directory);
    QVERIFY(waitForRows(dialog, 1));
    fileNameEdit(dialog)->setText(QStringLiteral("old"));
    // The rename goes through the dialog's own model, as an edit in the view would, so the dialog
    // hears of it and can replace the old name in the field.
    RemoteFileSystemModel *model = fileModel(dialog);
    QVERIFY(model->setData(model->index(dir.path() + QStringLiteral("/old")), QStringLiteral("new")));
    QCOMPARE(fileNameEdit(dialog)->text(), QStringLiteral("new"));
}

void tst_RemoteFileDialogBase::saveModeOpensSelectedDirectory()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    RemoteFileDialogBase dialog(nullptr, QString(), dir.path());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    QVERIFY(waitForRows(dialog, 1));
    QSignalSpy selected(&dialog, &RemoteFileDialogBase::filesSelected);
    fileNameEdit(dialog)->setText(QStringLiteral("sub"));
    // A typed name that is an existing folder turns the save button into an open button. Accepting
    // then enters the folder, so no files are reported as selected.
    QCOMPARE(acceptButton(dialog)->text(), QStringLiteral("&Open"));
    dialog.accept();
    QCOMPARE(dialog.directory().path(), dir.path() + QStringLiteral("/sub"));
    QCOMPARE(selected.count(), 0);
    // A name that does not exist in the folder now shown brings the save wording back.
    fileNameEdit(dialog)->setText(QStringLiteral("name"));
    QCOMPARE(acceptButton(dialog)->text(), QStringLiteral("&Save"));
}

void tst_RemoteFileDialogBase::notFoundMessages_data()
{
    // The mode travels as a plain int, a type the test table knows, and is cast back where it is
    // used.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("message");
    QTest::newRow("existing file") << int(QFileDialog::ExistingFile)
                                   << "nope\nFile not found.\nPlease verify the correct file name was given.";
    QTest::newRow("existing files") << int(QFileDialog::ExistingFiles)
                                    << "nope\nFile not found.\nPlease verify the correct file name was given.";
    QTest::newRow("directory") << int(QFileDialog::Directory)
                               << "nope\nDirectory not found.\nPlease verify the correct directory name was given.";
}

void tst_RemoteFileDialogBase::notFoundMessages()
{
    QFETCH(int, mode);
    QFETCH(QString, message);
    QTemporaryDir dir;
    RemoteFileDialogBase dialog(nullptr, QStringLiteral("Pick"), dir.path());
    dialog.setFileMode(QFileDialog::FileMode(mode));
    QSignalSpy selected(&dialog, &RemoteFileDialogBase::filesSelected);
    fileNameEdit(dialog)->setText(QStringLiteral("nope"));
    // The button is disabled for a missing name, but accept() can still be called directly, and
    // then has to explain itself with a message.
    QVERIFY(!acceptButton(dialog)->isEnabled());
    MessageBoxScript script({QMessageBox::Ok});
    dialog.accept();
    // The message repeats the typed name, and its wording follows the file mode: directory mode
    // speaks of a directory, the other two of a file.
    QCOMPARE(script.texts, QStringList(message));
    QCOMPARE(selected.count(), 0);
}

// The name limit is asked of the directory itself, also when its name holds
// a precomposed letter (which must reach the file system as it is).
void tst_RemoteFileDialogBase::overlongNameRefusedSilently_data()
{
    QTest::addColumn<QString>("directory");
    QTest::newRow("plain") << QStringLiteral("plain");
    // The letter is written as an escape to fix its form: one precomposed character, not an "e"
    // followed by a combining accent.
    QTest::newRow("composed name") << QStringLiteral("caf\u00e9");
}

void tst_RemoteFileDialogBase::overlongNameRefusedSilently()
{
    QFETCH(QString, directory);
    QTemporaryDir top;
    QVERIFY(QDir(top.path()).mkdir(directory));
    const QString path = top.path() + QLatin1Char('/') + directory;
    QVERIFY(QFileInfo(path).isDir());
#ifdef Q_OS_LINUX
    // Here the decomposed spelling names no directory at all.
    const QString decomposed = directory.normalized(QString::NormalizationForm_D);
    // The plain name has no decomposed form, so both spellings are equal and the check passes at
    // once. For the accented name the longer spelling must not exist, or the test could not tell
    // which spelling the dialog had used.
    QVERIFY(decomposed == directory || !QFileInfo::exists(top.path() + QLatin1Char('/') + decomposed));
#endif
    RemoteFileDialogBase dialog(nullptr, QString(), path);
    QCOMPARE(dialog.directory().dirName(), directory);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    QSignalSpy selected(&dialog, &RemoteFileDialogBase::filesSelected);
    // 300 letters are over and 200 under the 255 that common file systems allow for a name.
    fileNameEdit(dialog)->setText(QString(300, QLatin1Char('x')));
    QVERIFY(!acceptButton(dialog)->isEnabled());
    // No script is set up here, so the refusal must come without a message box, which nothing
    // would close.
    dialog.accept();
    QCOMPARE(selected.count(), 0);
    fileNameEdit(dialog)->setText(QString(200, QLatin1Char('x')));
    QVERIFY(acceptButton(dialog)->isEnabled());
}

void tst_RemoteFileDialogBase::deleteAsksFirst()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("folder/inner")));
    touch(dir.path() + QStringLiteral("/folder/inner/x"));
    touch(dir.path() + QStringLiteral("/file"));
    RemoteFileDialogBase dialog(nullptr, QString(), dir.path());
    QVERIFY(waitForRows(dialog, 2));

    selectNames(dialog, {QStringLiteral("file")});
    // Answering No has to leave the file on disk. The row stays selected too, so the second call
    // below asks about the same file.
    MessageBoxScript keep({QMessageBox::No});
    QVERIFY(QMetaObject::invokeMethod(&dialog, "_q_deleteCurrent"));
    QCOMPARE(keep.texts, QStringList(QStringLiteral("Are you sure you want to delete 'file'?")));
    QVERIFY(QFile::exists(dir.path() + QStringLiteral("/file")));

    MessageBoxScript remove({QMessageBox::Yes});
    QVERIFY(QMetaObject::invokeMethod(&dialog, "_q_deleteCurrent"));
    QVERIFY(!QFile::exists(dir.path() + QStringLiteral("/file")));

    // A folder goes with all it holds, and the question says so.
    QVERIFY(waitForRows(dialog, 1));
    // The selection can have moved to another row after the deletion, so it is cleared before the
    // folder is picked.
    listView(dialog)->clearSelection();
    selectNames(dialog, {QStringLiteral("folder")});
    MessageBoxScript folder({QMessageBox::Yes});
    QVERIFY(QMetaObject::invokeMethod(&dialog, "_q_deleteCurrent"));
    QCOMPARE(folder.texts,
             QStringList(QStringLiteral("Are you sure you want to delete 'folder' and everything in it?")));
    QVERIFY(!QFileInfo::exists(dir.path() + QStringLiteral("/folder")));
}

void tst_RemoteFileDialogBase::deleteSeveralWhileRowsVanish()
{
    QTemporaryDir dir;
    const QStringList names = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    for (const QString &name : names)
        touch(dir.path() + QLatin1Char('/') + name);
    RemoteFileDialogBase dialog(nullptr, QString(), dir.path());
    QVERIFY(waitForRows(dialog, 3));
    selectNames(dialog, names);

    // While the first question is open, the two other entries go from disk
    // and from the view: nothing is left to ask about after it.
    QStringList texts;
    // MessageBoxScript just clicks, whereas this test has to change the directory while the first
    // box is open, so it uses a timer of its own.
    QTimer timer;
    // The lambda uses locals by reference, which holds because the timer is destroyed with them. A
    // failed QVERIFY inside it leaves just the lambda, not the test.
    connect(&timer, &QTimer::timeout, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        texts.append(box->text());
        // The removal belongs to the first box alone; a later box would be recorded and answered,
        // and then caught by the count at the end.
        if (texts.count() == 1) {
            for (const QString &name : names) {
                // The quotes are part of the search because the bare letter "a" also occurs in the
                // words of the question. The entry asked about stays on disk for the dialog to
                // delete.
                if (!box->text().contains(QLatin1Char('\'') + name + QLatin1Char('\'')))
                    QVERIFY(QFile::remove(dir.path() + QLatin1Char('/') + name));
            }
            RemoteFileSystemModel *model = fileModel(dialog);
            // Asks the gatherer to read the directory again, so the removal reaches the view
            // without depending on a change notice from the system.
            model->findChild<RemoteFileInfoGatherer *>()->list(model->filePath(model->index(dir.path())));
            QListView *view = listView(dialog);
            // Back in the dialog, its remembered rows must already be stale, so the box is not
            // answered until one row is left.
            QVERIFY(QTest::qWaitFor([&] { return view->model()->rowCount(view->rootIndex()) == 1; }, 20000));
        }
        box->button(QMessageBox::Yes)->click();
    });
    timer.start(10);
    QVERIFY(QMetaObject::invokeMethod(&dialog, "_q_deleteCurrent"));
    // Three entries were selected but one question was asked: the two that vanished are skipped
    // without a message.
    QCOMPARE(texts.count(), 1);
    for (const QString &name : names)
        QVERIFY(!QFile::exists(dir.path() + QLatin1Char('/') + name));
}

void tst_RemoteFileDialogBase::deleteWriteProtectedAsksTwice_data()
{
    // The answers are stored as ints and turned back into buttons in the test. Each row has as
    // many answers as expected questions, so no box is left without one.
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<int>("questions");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("no at the first") << QList<int>({QMessageBox::No}) << 1 << false;
    // The second question follows a Yes to the first, and a No there still keeps the file.
    QTest::newRow("no at the second") << QList<int>({QMessageBox::Yes, QMessageBox::No}) << 2 << false;
    QTest::newRow("yes to both") << QList<int>({QMessageBox::Yes, QMessageBox::Yes}) << 2 << true;
}

void tst_RemoteFileDialogBase::deleteWriteProtectedAsksTwice()
{
    QFETCH(QList<int>, answers);
    QFETCH(int, questions);
    QFETCH(bool, deleted);
    // The remote folder reports no write permission (root may write anywhere
    // locally, so the protection is the file engine's).
    const QString local = remoteDir.path() + QStringLiteral("/guarded");
    QVERIFY(QDir().mkpath(local));
    touch(local + QStringLiteral("/p"));
    // Set before the dialog is built, so that its model sees the folder as protected from the
    // start.
    engine->setWriteProtected(QStringLiteral("remote:/guarded"));
    RemoteFileDialogBase dialog(nullptr, QString(), QStringLiteral("remote:/guarded"));
    QVERIFY(waitForRows(dialog, 1));
    selectNames(dialog, {QStringLiteral("p")});
    QList<QMessageBox::StandardButton> buttons;
    for (int answer : answers)
        buttons.append(QMessageBox::StandardButton(answer));
    MessageBoxScript script(buttons);
    QVERIFY(QMetaObject::invokeMethod(&dialog, "_q_deleteCurrent"));
    QCOMPARE(script.texts.count(), questions);
    // The warning about the protection comes first, whatever the answers are.
    QCOMPARE(script.texts.first(), QStringLiteral("'p' is write protected.\nDo you want to delete it anyway?"));
    // The file is looked up by its local path, so the check does not pass through the engine under
    // test.
    QCOMPARE(QFile::exists(local + QStringLiteral("/p")), !deleted);
}

void tst_RemoteFileDialogBase::openConnectsUntilDone()
{
    QTemporaryDir dir;
    touch(dir.path() + QStringLiteral("/f"));
    RemoteFileDialogBase dialog(nullptr, QString(), dir.path());
    FileReceiver receiver;
    // open() shows the dialog and returns at once, unlike exec(), so the test itself can type and
    // accept.
    dialog.open(&receiver, SLOT(take(QString)));
    QVERIFY(dialog.isVisible());
    fileNameEdit(dialog)->setText(QStringLiteral("f"));
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(receiver.files, QStringList(dir.path() + QStringLiteral("/f")));
    // Once the dialog is done, the receiver hears nothing more.
    emit dialog.fileSelected(QStringLiteral("again"));
    QCOMPARE(receiver.files.count(), 1);
}

void tst_RemoteFileDialogBase::existingDirectoryHelper()
{
    QTemporaryDir dir;
    // -1 is no file mode, so the comparison below fails if the timer never met the dialog.
    int mode = -1;
    QTimer poll;
    // getExistingDirectory runs its own event loop until its dialog closes, so the timer must be
    // running beforehand to reach that dialog from inside.
    connect(&poll, &QTimer::timeout, this, [&] {
        if (auto *dialog = qobject_cast<RemoteFileDialogBase *>(QApplication::activeModalWidget())) {
            // The mode is read before accept(), because the dialog belongs to the helper and is
            // out of reach once that returns.
            mode = dialog->fileMode();
            dialog->accept();
        }
    });
    poll.start(20);
    const QString chosen = RemoteFileDialogBase::getExistingDirectory(nullptr, QStringLiteral("Where"), dir.path(),
                                                                      QFileDialog::ShowDirsOnly);
    QCOMPARE(mode, int(QFileDialog::Directory));
    // Nothing was typed or selected, so accepting yields the shown directory itself.
    QCOMPARE(chosen, dir.path());
}

// A proxy that hides the shown directory leaves the views without it; asking
// for the same directory again shows it again.
void tst_RemoteFileDialogBase::directoryShownAgainAfterProxyHidIt()
{
    QTemporaryDir dir;
    for (const char *name : {"one.txt", "two.txt", "three.txt"})
        touch(dir.path() + QLatin1Char('/') + QLatin1String(name));
    RemoteFileDialogBase dialog(nullptr, QString(), dir.path());
    QVERIFY(waitForRows(dialog, 3));

    auto *proxy = new QSortFilterProxyModel;
    // The pattern matches empty names alone. The proxy filters parent folders as well, so the
    // shown directory loses its own index and the view's root becomes invalid.
    proxy->setFilterRegularExpression(QStringLiteral("^$")); // every entry hidden
    dialog.setProxyModel(proxy);
    QVERIFY(!listView(dialog)->rootIndex().isValid());
    // An empty pattern lets the entries through again, but the view does not get its root back
    // from that; the next call has to set it.
    proxy->setFilterRegularExpression(QString());
    // The path equals the dialog's current directory, so a shortcut for "nothing changed" must
    // also look at whether the views still have a valid root.
    dialog.setDirectory(dir.path());
    QListView *view = listView(dialog);
    // The path is read through the view's own index, which belongs to the proxy, so no mapping to
    // the file model is needed.
    const QString root = view->rootIndex().data(RemoteFileSystemModel::FilePathRole).toString();
    QCOMPARE(QDir::cleanPath(root), dir.path());
    QVERIFY(waitForRows(dialog, 3));
    QCOMPARE(dialog.directory().path(), dir.path());
}

// Supplies main() with the application object that the widgets need. The moc include has to come
// after the two Q_OBJECT classes, since its code uses their definitions.
QTEST_MAIN(tst_RemoteFileDialogBase)
#include "tst_remotefiledialogbase.moc"
