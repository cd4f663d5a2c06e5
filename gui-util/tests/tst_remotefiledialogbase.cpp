#include "gui-util/remotefiledialogbase.h"
#include "gui-util/remotefiledialogfilters.h"

#include <QApplication>
#include <QComboBox>
#include <QDataStream>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace {

void touch(const QString &path)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
}

// Answers the next message box with `answer` and records its text.
struct MessageBoxAnswer
{
    QMessageBox::StandardButton answer = QMessageBox::Ok;
    QString text;
    int seen = 0;
    void arm(QMessageBox::StandardButton button)
    {
        answer = button;
        QTimer::singleShot(10, [this] { poll(); });
    }
    void poll()
    {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            text = box->text();
            ++seen;
            box->button(answer)->click();
            return;
        }
        QTimer::singleShot(10, [this] { poll(); });
    }
};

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
    QDataStream in(dialog.saveState());
    qint32 oldMagic, oldVersion, viewMode;
    QByteArray splitter, header;
    QList<QUrl> places;
    QStringList oldHistory;
    QString lastVisited;
    in >> oldMagic >> oldVersion >> splitter >> places >> oldHistory >> lastVisited >> header >> viewMode;
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out << magic << version << splitter << places << history << lastVisited << header << viewMode;
    return data;
}

} // namespace

class tst_RemoteFileDialogBase : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void filterHelpers_data();
    void filterHelpers();
    void tildeExpansion();
    void savedState();
    void restoreRefusesForeignState();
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

private:
    QTemporaryDir settingsDir;
};

void tst_RemoteFileDialogBase::initTestCase()
{
    QVERIFY(settingsDir.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    QLocale::setDefault(QLocale::c());
}

void tst_RemoteFileDialogBase::filterHelpers_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("make: two by ;;") << "make" << "A (*.a);;B (*.b)" << QStringList{"A (*.a)", "B (*.b)"};
    QTest::newRow("make: two lines") << "make" << "A (*.a)\nB (*.b)" << QStringList{"A (*.a)", "B (*.b)"};
    QTest::newRow("make: one") << "make" << "A (*.a)" << QStringList{"A (*.a)"};
    QTest::newRow("make: empty") << "make" << "" << QStringList();
    QTest::newRow("clean: described") << "clean" << "Images (*.png *.jpg)" << QStringList{"*.png", "*.jpg"};
    QTest::newRow("clean: bare") << "clean" << "*.c *.h" << QStringList{"*.c", "*.h"};
    QTest::newRow("strip: described") << "strip" << "Images (*.png *.jpg)" << QStringList{"Images"};
    QTest::newRow("strip: bare") << "strip" << "*.c" << QStringList{""};
    QTest::newRow("strip: spaces") << "strip" << "  Two   words  (*)" << QStringList{"Two words"};
}

void tst_RemoteFileDialogBase::filterHelpers()
{
    QFETCH(QString, function);
    QFETCH(QString, input);
    QFETCH(QStringList, expected);
    QStringList actual;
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
    bool expanded = true;
    QCOMPARE(qt_tildeExpansion(QStringLiteral("plain"), &expanded), QStringLiteral("plain"));
    QVERIFY(!expanded);
    QCOMPARE(qt_tildeExpansion(QStringLiteral("~/x"), &expanded), QDir::homePath() + QStringLiteral("/x"));
    QVERIFY(expanded);
    QCOMPARE(qt_tildeExpansion(QStringLiteral("~root/x"), &expanded).endsWith(QStringLiteral("/x")), true);
    QCOMPARE(qt_tildeExpansion(QStringLiteral("~no_such_user_here/x"), &expanded),
             QStringLiteral("~no_such_user_here/x"));
    QVERIFY(!expanded);
    QCOMPARE(qt_tildeExpansion(QStringLiteral("~"), nullptr), QDir::homePath());
}

void tst_RemoteFileDialogBase::savedState()
{
    QTemporaryDir dir;
    {
        RemoteFileDialogBase dialog(nullptr, QString(), dir.path());
        QDataStream stream(dialog.saveState());
        qint32 magic = 0;
        qint32 version = 0;
        stream >> magic >> version;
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
    QVERIFY(!dialog.restoreState(stateWith(dialog, 190, 4, QStringList())));
    QVERIFY(!dialog.restoreState(stateWith(dialog, 191, 3, QStringList())));
    QVERIFY(!dialog.restoreState(QByteArray("\0\0\0\xbe\0", 5)));
    QVERIFY(dialog.restoreState(dialog.saveState()));
}

void tst_RemoteFileDialogBase::restoreKeepsFiveHistoryEntries()
{
    RemoteFileDialogBase dialog;
    const QStringList seven{"/h1", "/h2", "/h3", "/h4", "/h5", "/h6", "/h7"};
    QVERIFY(dialog.restoreState(stateWith(dialog, 190, 3, seven)));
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
    dialog.setDirectory(dir.path() + QStringLiteral("/B"));
    dialog.setDirectory(dir.path() + QStringLiteral("/C"));
    back->click();
    back->click();
    QCOMPARE(dialog.directory().path(), dir.path() + QStringLiteral("/A"));
    QVERIFY(!back->isEnabled());
    QVERIFY(forward->isEnabled());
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
    RemoteFileDialogBase titled(nullptr, QStringLiteral("Pick one"));
    titled.setAcceptMode(QFileDialog::AcceptSave);
    titled.setFileMode(QFileDialog::Directory);
    QCOMPARE(titled.windowTitle(), QStringLiteral("Pick one"));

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
    dialog.selectNameFilter(QStringLiteral("CSV (*.csv)"));
    QCOMPARE(fileNameEdit(dialog)->text(), QStringLiteral("report.csv"));
    QCOMPARE(dialog.selectedNameFilter(), QStringLiteral("CSV (*.csv)"));
    dialog.selectNameFilter(QStringLiteral("All (*)"));
    QCOMPARE(fileNameEdit(dialog)->text(), QStringLiteral("report.csv"));
    fileNameEdit(dialog)->setText(QStringLiteral("plain"));
    dialog.selectNameFilter(QStringLiteral("Text (*.txt)"));
    QCOMPARE(fileNameEdit(dialog)->text(), QStringLiteral("plain"));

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
    QSignalSpy selected(&dialog, &RemoteFileDialogBase::fileSelected);
    fileNameEdit(dialog)->setText(QStringLiteral("exists.txt"));

    MessageBoxAnswer no;
    no.arm(QMessageBox::No);
    dialog.accept();
    QCOMPARE(no.text, QStringLiteral("exists.txt already exists.\nDo you want to replace it?"));
    QCOMPARE(selected.count(), 0);

    MessageBoxAnswer yes;
    yes.arm(QMessageBox::Yes);
    dialog.accept();
    QCOMPARE(yes.seen, 1);
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.at(0).at(0).toString(), dir.path() + QStringLiteral("/exists.txt"));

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
    QCOMPARE(dialog.selectedFiles(), QStringList(dir.path() + QStringLiteral("/notes.txt")));
    fileNameEdit(dialog)->setText(QStringLiteral("my.notes"));
    QCOMPARE(dialog.selectedFiles(), QStringList(dir.path() + QStringLiteral("/my.notes")));
    fileNameEdit(dialog)->setText(QStringLiteral("/tmp/a.d/notes"));
    QCOMPARE(dialog.selectedFiles(), QStringList(QStringLiteral("/tmp/a.d/notes")));
}

void tst_RemoteFileDialogBase::newFolderNames()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("New Folder")));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("New Folder2")));
    RemoteFileDialogBase dialog(nullptr, QString(), dir.path());
    QToolButton *newFolder = button(dialog, "newFolderButton");
    QTRY_VERIFY_WITH_TIMEOUT(newFolder->isEnabled(), 20000);
    newFolder->click();
    QVERIFY(QFileInfo(dir.path() + QStringLiteral("/New Folder3")).isDir());
}

void tst_RemoteFileDialogBase::parentByTypedDotDot()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("child")));
    RemoteFileDialogBase dialog(nullptr, QString(), dir.path() + QStringLiteral("/child"));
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
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTest::keyClick(&dialog, Qt::Key_H, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(dialog.directory().path(), QDir::homePath());
}

void tst_RemoteFileDialogBase::directoryModeWithDirsOnly()
{
    RemoteFileDialogBase dialog;
    dialog.setOptions(QFileDialog::ShowDirsOnly);
    dialog.setFileMode(QFileDialog::Directory);
    QComboBox *types = dialog.findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
    QVERIFY(!types->isEnabled());
    QCOMPARE(types->currentText(), QStringLiteral("Directories"));
    QVERIFY(!(dialog.filter() & QDir::Files));
}

QTEST_MAIN(tst_RemoteFileDialogBase)
#include "tst_remotefiledialogbase.moc"
