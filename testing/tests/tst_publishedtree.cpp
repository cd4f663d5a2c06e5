// The install tree the tests share: one path for one content, whoever lays
// it out and where, the files recording that path, and the tree read-only.
#include "testing/publishedtree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

} // namespace

class tst_PublishedTree : public QObject
{
    Q_OBJECT

private slots:
    void oneContentOnePath();
    void otherContentOtherPath();
    void linesInAnotherOrderSamePath();
    void failedLayoutPublishesNothing();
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

QTEST_GUILESS_MAIN(tst_PublishedTree)
#include "tst_publishedtree.moc"
