// The install tree the tests share: one path for one content, whoever lays
// it out and where, the files recording that path, the tree read-only, and
// gone once no process holds it.
#include "testing/publishedtree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

namespace {

// A tree of two files, one of them naming where the tree lies.
std::function<bool(const QString &)> maker(const QByteArray &content, QStringList *roots)
{
    return [content, roots](const QString &root) {
        roots->append(root);
        QFile plain(QDir(root).filePath(QStringLiteral("plain.txt")));
        QFile named(QDir(root).filePath(QStringLiteral("sub/named.txt")));
        return QDir(root).mkpath(QStringLiteral("sub")) && plain.open(QIODevice::WriteOnly)
            && plain.write(content) == content.size() && named.open(QIODevice::WriteOnly)
            && named.write(root.toUtf8() + "/plain.txt\n") > 0;
    };
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What a temporary folder holds.
QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

// This test run as a child that publishes a tree of that content below
// the temporary folder `temp`, prints its path and, when told to hold it,
// ends only once its input closes.
struct Child
{
    QProcess process;

    Child(const QString &temp, const QByteArray &content, bool hold)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), temp);
        environment.insert(QStringLiteral("STRIX_PUBLISHEDTREE_CONTENT"), QString::fromUtf8(content));
        environment.insert(QStringLiteral("STRIX_PUBLISHEDTREE_HOLD"), hold ? QStringLiteral("1") : QString());
        process.setProcessEnvironment(environment);
        process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("publishAsChild")});
    }
    // The path it printed, once it has.
    QString published()
    {
        const QByteArray mark = "published: ";
        while (process.canReadLine() || process.waitForReadyRead(60000)) {
            while (process.canReadLine()) {
                const QByteArray line = process.readLine().trimmed();
                if (line.startsWith(mark))
                    return QString::fromUtf8(line.mid(mark.size()));
            }
        }
        return QString();
    }
    bool ended()
    {
        process.closeWriteChannel();
        return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit
            && process.exitCode() == 0;
    }
};

} // namespace

class tst_PublishedTree : public QObject
{
    Q_OBJECT

private slots:
    void oneContentOnePath();
    void otherContentOtherPath();
    void linesInAnotherOrderSamePath();
    void writersBuildSamePath();
    void emptyFoldersArePublished();
    void failedLayoutPublishesNothing();
    void treeGoesWithItsLastProcess();
    void unheldTreesOfTheNameGo();
    void publishAsChild();
};

void tst_PublishedTree::oneContentOnePath()
{
    QStringList roots;
    const QString first = publishedTree(QStringLiteral("strix-publishedtree-test"),
                                        maker("the same", &roots));
    const QString second = publishedTree(QStringLiteral("strix-publishedtree-test"),
                                         maker("the same", &roots));
    QVERIFY(!first.isEmpty());
    QCOMPARE(second, first);
    // Laid out in two places of their own, published at one.
    QCOMPARE(roots.size(), 2);
    QVERIFY(roots.at(0) != roots.at(1));
    QVERIFY(!roots.contains(first));
    QCOMPARE(QFileInfo(first).path(), QDir::tempPath());
    QVERIFY(QFileInfo(first).fileName().startsWith(QLatin1String("strix-publishedtree-test-")));
    // Its files name where it lies, not where it was laid out.
    QCOMPARE(contents(QDir(first).filePath(QStringLiteral("plain.txt"))), QByteArray("the same"));
    QCOMPARE(contents(QDir(first).filePath(QStringLiteral("sub/named.txt"))),
             first.toUtf8() + "/plain.txt\n");
    // Only the tree is left: its lay-outs are gone.
    for (const QString &root : qAsConst(roots))
        QVERIFY2(!QFileInfo::exists(root), qPrintable(root));
    // Nobody may change it.
    for (const QString &path : {first, QDir(first).filePath(QStringLiteral("sub")),
                                QDir(first).filePath(QStringLiteral("sub/named.txt"))})
        QVERIFY2(!(QFile::permissions(path)
                   & (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther)),
                 qPrintable(path));
}

void tst_PublishedTree::otherContentOtherPath()
{
    QStringList roots;
    const QString one = publishedTree(QStringLiteral("strix-publishedtree-test"),
                                      maker("the same", &roots));
    const QString other = publishedTree(QStringLiteral("strix-publishedtree-test"),
                                        maker("another", &roots));
    QVERIFY(!one.isEmpty());
    QVERIFY(!other.isEmpty());
    QVERIFY(one != other);
    QCOMPARE(contents(QDir(other).filePath(QStringLiteral("plain.txt"))), QByteArray("another"));
}

void tst_PublishedTree::linesInAnotherOrderSamePath()
{
    QStringList roots;
    const QString first = publishedTree(QStringLiteral("strix-publishedtree-test"),
                                        maker("one\ntwo\nthree", &roots));
    const QString second = publishedTree(QStringLiteral("strix-publishedtree-test"),
                                         maker("three\none\ntwo", &roots));
    QVERIFY(!first.isEmpty());
    QCOMPARE(second, first);
    // What the first of them published.
    QCOMPARE(contents(QDir(first).filePath(QStringLiteral("plain.txt"))),
             QByteArray("one\ntwo\nthree"));
}

// Profiles written by another build of the writer, which name its commit
// and time, hold the same.
void tst_PublishedTree::writersBuildSamePath()
{
    QStringList roots;
    const QString first = publishedTree(
            QStringLiteral("strix-publishedtree-test"),
            maker("one\n    <lum_build_info version=\"1\" build_date=\"Jan  2 2027 18:53:53\"/>\ntwo", &roots));
    const QString second = publishedTree(
            QStringLiteral("strix-publishedtree-test"),
            maker("one\n    <lum_build_info version=\"1\" build_date=\"Jan  2 2027 19:02:20\"/>\ntwo", &roots));
    QVERIFY(!first.isEmpty());
    QCOMPARE(second, first);
}

// A folder the maker lays out empty is in the tree, as an installation's
// bin/ is before anything is installed in it, and tells trees apart.
void tst_PublishedTree::emptyFoldersArePublished()
{
    QStringList roots;
    const auto plain = maker("with folders", &roots);
    const QString without = publishedTree(QStringLiteral("strix-publishedtree-test"), plain);
    const QString with = publishedTree(QStringLiteral("strix-publishedtree-test"),
                                       [&plain](const QString &root) {
                                           return plain(root) && QDir(root).mkpath(QStringLiteral("bin"))
                                               && QDir(root).mkpath(QStringLiteral("sub/lib/deeper"));
                                       });
    QVERIFY(!without.isEmpty());
    QVERIFY(!with.isEmpty());
    QVERIFY(with != without);
    QVERIFY(!QFileInfo::exists(QDir(without).filePath(QStringLiteral("bin"))));
    QVERIFY(QFileInfo(QDir(with).filePath(QStringLiteral("bin"))).isDir());
    QVERIFY(QFileInfo(QDir(with).filePath(QStringLiteral("sub/lib/deeper"))).isDir());
    QCOMPARE(entriesOf(QDir(with).filePath(QStringLiteral("bin"))), QStringList());
}

void tst_PublishedTree::failedLayoutPublishesNothing()
{
    QString laidAt;
    QCOMPARE(publishedTree(QStringLiteral("strix-publishedtree-test"),
                           [&laidAt](const QString &root) {
                               laidAt = root;
                               return false;
                           }),
             QString());
    QVERIFY(!laidAt.isEmpty());
    QVERIFY(!QFileInfo::exists(laidAt));
}

// Two processes share one tree: it outlives the first to end and goes with
// the second.
void tst_PublishedTree::treeGoesWithItsLastProcess()
{
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    Child holding(temp.path(), "shared", true);
    const QString first = holding.published();
    QVERIFY2(QFileInfo(first).isDir(), qPrintable(first));
    {
        Child passing(temp.path(), "shared", false);
        QCOMPARE(passing.published(), first);
        QVERIFY(passing.ended());
    }
    QVERIFY2(QFileInfo(first).isDir(), qPrintable(entriesOf(temp.path()).join(QLatin1Char(' '))));
    QCOMPARE(contents(QDir(first).filePath(QStringLiteral("plain.txt"))), QByteArray("shared"));
    QVERIFY(holding.ended());
    QCOMPARE(entriesOf(temp.path()), QStringList());
}

// A tree of the name that nobody holds, left by a process that was killed
// or of another content, goes when the name is published again; one that
// is held stays.
void tst_PublishedTree::unheldTreesOfTheNameGo()
{
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QString left = QDir(temp.path()).filePath(QStringLiteral("strix-publishedtree-test-0123456789ab"));
    QVERIFY(QDir().mkpath(QDir(left).filePath(QStringLiteral("sub"))));
    publishedtree::makeReadOnly(left);
    Child holding(temp.path(), "held", true);
    const QString held = holding.published();
    QVERIFY(!QFileInfo::exists(left));
    {
        Child other(temp.path(), "other", false);
        QVERIFY(other.published() != held);
        QVERIFY(other.ended());
    }
    QCOMPARE(entriesOf(temp.path()), QStringList {QFileInfo(held).fileName()});
    QVERIFY(holding.ended());
    QCOMPARE(entriesOf(temp.path()), QStringList());
}

// The child of the tests above.
void tst_PublishedTree::publishAsChild()
{
    if (!qEnvironmentVariableIsSet("STRIX_PUBLISHEDTREE_CONTENT"))
        QSKIP("run by the tests that start it");
    QStringList roots;
    const QString tree = publishedTree(
            QStringLiteral("strix-publishedtree-test"),
            maker(qgetenv("STRIX_PUBLISHEDTREE_CONTENT"), &roots));
    QVERIFY(!tree.isEmpty());
    QTextStream(stdout) << "published: " << tree << Qt::endl;
    if (!qEnvironmentVariableIsEmpty("STRIX_PUBLISHEDTREE_HOLD")) {
        QFile input;
        QVERIFY(input.open(stdin, QIODevice::ReadOnly));
        input.readAll();
    }
}

QTEST_GUILESS_MAIN(tst_PublishedTree)
#include "tst_publishedtree.moc"
