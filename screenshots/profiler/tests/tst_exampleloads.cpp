// Every example profile the build writes, and the report tests' golden
// profile, loads into the real profiler window and exports as JSON without
// a word on stderr or a message (but the platform's own note, which the
// program's filter drops there): a warning there means the profile is not
// one a real run saves (a metric declared without values, a graph without
// colour).
#include "profilerwindow.h"

#include "common/projectfiles/projectfilesindex.h"
#include "common/startup/messagefilter.h"
#include "profiler/analysis/gui/profilerdatajsonexport.h"
#include "profiler/profile/profilerdata.h"
#include "profiler/timelines/profilerdataselection.h"

#include <QDialog>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QTemporaryFile>
#include <QtTest>

#include <memory>

#include <unistd.h>

namespace {

// What the process prints while it lives: the messages of every thread
// through the handler, and whatever else reaches file descriptor 2.
class PrintedWhile
{
public:
    PrintedWhile()
    {
        fflush(stderr);
        if (mFile.open()) {
            mSavedStderr = dup(STDERR_FILENO);
            dup2(mFile.handle(), STDERR_FILENO);
        }
        instance() = this;
        mPrevious = qInstallMessageHandler(&PrintedWhile::note);
    }
    ~PrintedWhile() { stop(); }

    // The messages and the other text printed, one a line.
    QStringList stop()
    {
        if (instance() == this) {
            qInstallMessageHandler(mPrevious);
            instance() = nullptr;
            fflush(stderr);
            if (mSavedStderr >= 0) {
                dup2(mSavedStderr, STDERR_FILENO);
                close(mSavedStderr);
                mSavedStderr = -1;
            }
            mFile.seek(0);
            const QString text = QString::fromLocal8Bit(mFile.readAll());
            QMutexLocker lock(&mMutex);
            mPrinted += text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        }
        QMutexLocker lock(&mMutex);
        return mPrinted;
    }

private:
    static PrintedWhile *&instance()
    {
        static PrintedWhile *current = nullptr;
        return current;
    }
    // Every message but the note the program's filter drops for this
    // process's platform alone: what the filter drops under its other
    // settings (a process destroyed while it runs, say) counts.
    static void note(QtMsgType type, const QMessageLogContext &, const QString &text)
    {
        if (MessageFilter::isPlatformNote(type, text))
            return;
        if (PrintedWhile *self = instance()) {
            QMutexLocker lock(&self->mMutex);
            self->mPrinted << text;
        }
    }

    QTemporaryFile mFile;
    int mSavedStderr = -1;
    QtMessageHandler mPrevious = nullptr;
    QMutex mMutex;
    QStringList mPrinted;
};

} // namespace

class tst_ExampleLoads : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void loadAndExportPrintNothing_data();
    void loadAndExportPrintNothing();

private:
    bool loadDone(const QString &profile) const;

    std::unique_ptr<ProfilerWindow> mWindow;
};

void tst_ExampleLoads::initTestCase()
{
    Q_INIT_RESOURCE(kiv);
    mWindow = std::make_unique<ProfilerWindow>();
    QVERIFY(mWindow->ready());
}

void tst_ExampleLoads::cleanupTestCase()
{
    // The last profile is closed, as a user closes it before quitting.
    mWindow->logic->endExplorePhase(false);
    mWindow.reset();
}

void tst_ExampleLoads::loadAndExportPrintNothing_data()
{
    QTest::addColumn<QString>("profile");
    // What the example writer saved, found on disk: a profile it adds later
    // gets its row without a change here.
    const QDir root(mWindow->root());
    const QStringList written = mWindow->writtenProfiles();
    QVERIFY2(written.size() > 20, qPrintable(written.join(QLatin1Char(' '))));
    for (const QString &path : qAsConst(written))
        QTest::newRow(qPrintable(path)) << root.filePath(path);
    QTest::newRow("golden.lum") << QStringLiteral(GOLDEN_PROFILE);
}

// The load has printed all it will once the profile is explored.
bool tst_ExampleLoads::loadDone(const QString &profile) const
{
    return mWindow->explored(profile);
}

void tst_ExampleLoads::loadAndExportPrintNothing()
{
    QFETCH(QString, profile);
    QVERIFY(QFileInfo::exists(profile));
    QStringList printed;
    {
        PrintedWhile capture;
        const bool started = mWindow->logic->loadProfileFile(profile, QString());
        if (started)
            QTRY_VERIFY_WITH_TIMEOUT(loadDone(profile), 60000);
        QVERIFY(started);
        // Every metric sampled over time goes out with a number per sample.
        const QByteArray json
            = ProfilerDataJsonExport(mWindow->logic->profilerDataSelection()).toJson();
        printed = capture.stop();
        QVERIFY(!json.isEmpty());
    }
    // A question about the code's directories, left open, would hold the
    // next load.
    for (QDialog *question : MainWindow::getWindow()->findChildren<QDialog *>(
             QStringLiteral("LUMMainGUI::internalDirsDialog"))) {
        question->hide();
        question->deleteLater();
    }
    // Each text once, with its count: a load repeats its warnings.
    QStringList seen;
    for (const QString &text : qAsConst(printed)) {
        const QString line = QStringLiteral("%1x %2").arg(printed.count(text)).arg(text);
        if (!seen.contains(line))
            seen << line;
    }
    QVERIFY2(printed.isEmpty(), qPrintable(seen.join(QLatin1Char('\n'))));
}

SCENE_TEST_MAIN(tst_ExampleLoads)
#include "tst_exampleloads.moc"
