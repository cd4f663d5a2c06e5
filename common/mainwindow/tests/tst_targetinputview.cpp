#include "common/config/kivconfig.h"
#include "common/mainwindow/targetinputview.h"
#include "common/startup/zorvanetool.h"
#include "debugger/session/vprocessgroup.h"
#include "testing/scriptedlaunchhost.h"
#include "testing/zorvaneglobalsfixture.h"

#include <QtTest>

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

#include <memory>

namespace {

class InputTool : public ZorvaneTool
{
public:
    QString getCanonicalName() const override { return QStringLiteral("kiv"); }
    QString getFriendlyName() const override { return QStringLiteral("Strix"); }
    bool isLogicInitialised() const override { return true; }
};

template<typename T> T *child(const QObject *parent, const char *name)
{
    return parent->findChild<T *>(QLatin1String(name));
}

} // namespace

class tst_TargetInputView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void widgets();
    void historyWalksUpAndDown();
    void resendFromHistoryContinuesFromThere();
    void emptyLineSendsNewline();
    void nothingWithoutCurrentGroup();
    void endOfInput();
    void emptyFileEchoesHeadingAndRules();
    void fileContentsEchoed();
    void largeFileEchoedInPieces_data();
    void largeFileEchoedInPieces();
    void unreadableFileReported();
    void notes_data();
    void notes();
    void disablingClearsTheLine();

private:
    void type(const QString &text);
    QStringList echoes() const;

    std::unique_ptr<ZorvaneGlobalsFixture> mGlobals;
    std::unique_ptr<InputTool> mTool;
    std::unique_ptr<ScriptedLaunchHost> mHost;
    std::unique_ptr<KIVConfig> mConfig;
    std::unique_ptr<VProcessGroup> mGroup;
    std::unique_ptr<TargetInputView> mView;
    std::unique_ptr<QSignalSpy> mSpy;
    QLineEdit *mLine = nullptr;
};

void tst_TargetInputView::init()
{
    mGlobals = std::make_unique<ZorvaneGlobalsFixture>();
    QVERIFY(mGlobals->isValid());
    mTool = std::make_unique<InputTool>();
    ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(mTool.get());
    mHost = std::make_unique<ScriptedLaunchHost>();
    mConfig = std::make_unique<KIVConfig>(mGlobals->scratchPath() + QStringLiteral("/system"),
                                          mGlobals->scratchPath() + QStringLiteral("/user"));
    mGroup = std::make_unique<VProcessGroup>(QStringLiteral("All"), QColor(Qt::black));
    QCOMPARE(VProcessGroup::getCurrent(), mGroup.get());
    mView = std::make_unique<TargetInputView>(nullptr, nullptr);
    mSpy = std::make_unique<QSignalSpy>(mView.get(), &TargetInputView::inputReceived);
    mLine = child<QLineEdit>(mView.get(), "pInputL");
    QVERIFY(mLine);
}

void tst_TargetInputView::cleanup()
{
    mSpy.reset();
    mView.reset();
    mGroup.reset();
    mConfig.reset();
    mHost.reset();
    ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(nullptr);
    mTool.reset();
    mGlobals.reset();
}

void tst_TargetInputView::type(const QString &text)
{
    mLine->setText(text);
    QTest::keyClick(mLine, Qt::Key_Return);
}

QStringList tst_TargetInputView::echoes() const
{
    QStringList texts;
    for (const QList<QVariant> &arguments : *mSpy)
        texts.append(arguments.at(0).toString());
    return texts;
}

void tst_TargetInputView::widgets()
{
    QCOMPARE(mView->objectName(), QStringLiteral("TargetInputView"));
    QCOMPARE(mView->windowTitle(), QStringLiteral("Target Input"));
    auto *button = child<QPushButton>(mView.get(), "ContextMenuButton");
    QVERIFY(button && button->menu());
    QCOMPARE(button->text(), QStringLiteral("&More"));
    QStringList entries;
    for (QAction *action : button->menu()->actions())
        entries.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    QCOMPARE(entries, QStringList({QStringLiteral("Send input from &file..."),
                                   QStringLiteral("-"), QStringLiteral("Send &EOF")}));
    QCOMPARE(child<QLabel>(mView.get(), "textLabel1")->buddy(), mLine);
}

void tst_TargetInputView::historyWalksUpAndDown()
{
    type(QStringLiteral("A"));
    type(QStringLiteral("B"));
    QCOMPARE(echoes(), QStringList({QStringLiteral("A\n"), QStringLiteral("B\n")}));
    QVERIFY(mLine->text().isEmpty());

    QTest::keyClick(mLine, Qt::Key_Up);
    QCOMPARE(mLine->text(), QStringLiteral("B"));
    QTest::keyClick(mLine, Qt::Key_Up);
    QCOMPARE(mLine->text(), QStringLiteral("A"));
    QTest::keyClick(mLine, Qt::Key_Up);
    QCOMPARE(mLine->text(), QStringLiteral("A"));
    QTest::keyClick(mLine, Qt::Key_Down);
    QCOMPARE(mLine->text(), QStringLiteral("B"));
    QTest::keyClick(mLine, Qt::Key_Down);
    QCOMPARE(mLine->text(), QStringLiteral("B"));
}

void tst_TargetInputView::resendFromHistoryContinuesFromThere()
{
    type(QStringLiteral("A"));
    type(QStringLiteral("B"));
    type(QStringLiteral("C"));
    QTest::keyClick(mLine, Qt::Key_Up);
    QTest::keyClick(mLine, Qt::Key_Up);
    QCOMPARE(mLine->text(), QStringLiteral("B"));
    QTest::keyClick(mLine, Qt::Key_Return);
    QCOMPARE(mView->history(), QStringList({QStringLiteral("A"), QStringLiteral("B"),
                                            QStringLiteral("C"), QStringLiteral("B")}));
    // The position moved one on from the entry it stood at, not to the end.
    QCOMPARE(mView->historyPosition(), 2);
    QTest::keyClick(mLine, Qt::Key_Down);
    QCOMPARE(mLine->text(), QStringLiteral("B"));
}

void tst_TargetInputView::emptyLineSendsNewline()
{
    type(QString());
    QCOMPARE(echoes(), QStringList(QStringLiteral("\n")));
    QCOMPARE(mView->history(), QStringList(QString()));
}

void tst_TargetInputView::nothingWithoutCurrentGroup()
{
    mGroup.reset();
    QVERIFY(!VProcessGroup::getCurrent());
    type(QStringLiteral("A"));
    QTest::keyClick(mLine, Qt::Key_Up);
    QVERIFY(mSpy->isEmpty());
    QVERIFY(mView->history().isEmpty());
    QCOMPARE(mLine->text(), QStringLiteral("A"));
    // The end-of-input echo is still given.
    QMetaObject::invokeMethod(mView.get(), "sendEOF");
    QCOMPARE(echoes(), QStringList(QStringLiteral("<EOF>")));
}

void tst_TargetInputView::endOfInput()
{
    auto *button = child<QPushButton>(mView.get(), "ContextMenuButton");
    const QList<QAction *> actions = button->menu()->actions();
    actions.last()->trigger();
    QCOMPARE(echoes(), QStringList(QStringLiteral("<EOF>")));
}

void tst_TargetInputView::emptyFileEchoesHeadingAndRules()
{
    const QString path = mGlobals->scratchPath() + QStringLiteral("/empty.txt");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    mView->sendFile(path);
    const QString rule(44, QLatin1Char('-'));
    QCOMPARE(echoes(), QStringList({QStringLiteral("Sending contents of \"%1\":").arg(path), rule,
                                    QString(), rule}));
}

void tst_TargetInputView::fileContentsEchoed()
{
    const QString path = mGlobals->scratchPath() + QStringLiteral("/input.txt");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("1 2 3\n4 5 6\n");
    file.close();
    mView->sendFile(path);
    QCOMPARE(echoes().value(2), QStringLiteral("1 2 3\n4 5 6\n"));
}

void tst_TargetInputView::largeFileEchoedInPieces_data()
{
    QTest::addColumn<QString>("contents");

    QString lines;
    for (int n = 0; lines.size() < 3 * TargetInputView::EchoPieceSize; ++n)
        lines += QStringLiteral("%1 1.5 2.5 3.5\n").arg(n, 8, 10, QLatin1Char('0'));
    QTest::newRow("short lines") << lines;
    QTest::newRow("no final line end") << lines + QStringLiteral("last");
    // One line of characters outside the basic plane: cut between pairs.
    QString wide;
    while (wide.size() < 2 * TargetInputView::EchoPieceSize + 7)
        wide += QString::fromUtf8("x\xF0\x9F\x98\x80");
    QTest::newRow("one long line of surrogate pairs") << wide;
}

void tst_TargetInputView::largeFileEchoedInPieces()
{
    QFETCH(QString, contents);
    const QString path = mGlobals->scratchPath() + QStringLiteral("/large.txt");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(contents.toUtf8());
    file.close();
    const QString rule(44, QLatin1Char('-'));

    mView->sendFile(path);
    QVERIFY(mView->isEchoPending());
    // A line typed meanwhile is echoed after the file, not inside it.
    type(QStringLiteral("after"));
    QTRY_VERIFY_WITH_TIMEOUT(!mView->isEchoPending(), 5000);

    const QStringList texts = echoes();
    QVERIFY(texts.size() > 5);
    QCOMPARE(texts.first(), QStringLiteral("Sending contents of \"%1\":").arg(path));
    QCOMPARE(texts.at(1), rule);
    QCOMPARE(texts.at(texts.size() - 2), rule);
    QCOMPARE(texts.last(), QStringLiteral("after\n"));
    const QStringList pieces = texts.mid(2, texts.size() - 4);
    QCOMPARE(pieces.join(QString()), contents);
    for (const QString &piece : pieces) {
        QVERIFY(!piece.isEmpty());
        QVERIFY(piece.size() <= TargetInputView::EchoPieceSize);
        QVERIFY(!piece.at(piece.size() - 1).isHighSurrogate());
    }
    if (contents.count(QLatin1Char('\n')) > 100) {
        for (int i = 0; i + 1 < pieces.size(); ++i)
            QVERIFY(pieces.at(i).endsWith(QLatin1Char('\n')));
    }
}

void tst_TargetInputView::unreadableFileReported()
{
    const QString path = mGlobals->scratchPath() + QStringLiteral("/missing.txt");
    mView->sendFile(path);
    QVERIFY(mSpy->isEmpty());
    auto *box = mView->findChild<QMessageBox *>();
    QVERIFY(box);
    QCOMPARE(box->windowTitle(), QStringLiteral("Cannot open file"));
    QCOMPARE(box->text(),
             QStringLiteral("Strix can't open \"%1\"\nCheck you have permission to access "
                            "this file.")
                 .arg(path));
    box->close();
}

void tst_TargetInputView::notes_data()
{
    QTest::addColumn<int>("capability");
    QTest::addColumn<bool>("attach");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("note");

    const QString hidden;
    QTest::newRow("to processes") << 0 << false << true << hidden;
    QTest::newRow("launcher only")
        << 1 << false << true
        << "Note: Strix can only send input to the mpiexec process with this MPI implementation";
    QTest::newRow("launcher only, attached") << 1 << true << true << hidden;
    QTest::newRow("nowhere")
        << 2 << false << false
        << "Strix cannot send input to a program started with this MPI implementation.";
    QTest::newRow("attached")
        << 0 << true << false
        << "Strix cannot send input to a program it has attached to.\nUse the terminal that "
           "started your program to send input (and to see its output).";
}

void tst_TargetInputView::notes()
{
    QFETCH(int, capability);
    QFETCH(bool, attach);
    QFETCH(bool, enabled);
    QFETCH(QString, note);

    ScriptedLaunchHost::Mpi mpi {QStringLiteral("mpich"), QStringLiteral("MPICH"),
                                 QStringLiteral("/usr/bin/mpiexec"),
                                 MPIVersionInfo::InputLocation(capability)};
    mHost->setImplementations({mpi});
    mConfig->setMPIName(QStringLiteral("mpich"));
    mConfig->setMPIEnabled(true);
    mConfig->attachModeEnabled = attach;
    QCOMPARE(TargetInputView::onlySendToMpiRun(), capability == 1 && !attach);

    mView->show();
    mView->morphToInteractiveInputEnabled(enabled);
    auto *label = child<QLabel>(mView.get(), "onlyProcessZeroLabel");
    QCOMPARE(child<QWidget>(mView.get(), "inputContainer")->isEnabled(), enabled);
    QCOMPARE(label->isVisible(), !note.isEmpty());
    if (!note.isEmpty())
        QCOMPARE(label->text(), note);
}

void tst_TargetInputView::disablingClearsTheLine()
{
    mLine->setText(QStringLiteral("half typed"));
    mView->morphToInteractiveInputEnabled(false);
    QVERIFY(mLine->text().isEmpty());
}

QTEST_MAIN(tst_TargetInputView)
#include "tst_targetinputview.moc"
