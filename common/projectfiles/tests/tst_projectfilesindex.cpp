#include "common/projectfiles/missingfilewidget.h"
#include "common/projectfiles/projectfilesindex.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

class tst_ProjectFilesIndex : public QObject
{
    Q_OBJECT

private slots:
    void localPaths();
    void filesystemLookup();
    void findFirstExactFunction_data();
    void findFirstExactFunction();
    void missingFilePage();
};

void tst_ProjectFilesIndex::localPaths()
{
    ProjectFilesIndex index;
    QSignalSpy changed(&index, &ProjectFilesIndex::filesChanged);
    index.addFile(QStringLiteral("/build/a.c"), QStringLiteral("/home/a.c"));
    index.addFile(QStringLiteral("a.c"), QStringLiteral("/home/a.c"));
    index.addFile(QStringLiteral("/build/a.c"), QStringLiteral("/home/a.c"));
    index.addFile(QString(), QStringLiteral("/home/b.c"));
    QCOMPARE(changed.size(), 2);
    QCOMPARE(index.getLocalPaths(), QStringList {QStringLiteral("/home/a.c")});
    QCOMPARE(index.getLocalPath(QStringLiteral("a.c")), QStringLiteral("/home/a.c"));
    QCOMPARE(index.getLocalPath(QStringLiteral("/nowhere/z.c")), QString());
}

void tst_ProjectFilesIndex::filesystemLookup()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("real.c"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    ProjectFilesIndex index;
    QCOMPARE(index.getLocalPath(path), QString());
    QCOMPARE(index.getLocalPath(path, ProjectFilesIndex::DoNotAddToIndex,
                                ProjectFilesIndex::UseTheFilesystem),
             path);
    QVERIFY(index.getLocalPaths().isEmpty());
    QCOMPARE(index.getLocalPath(path, ProjectFilesIndex::AddFoundToIndex,
                                ProjectFilesIndex::UseTheFilesystem),
             path);
    QCOMPARE(index.getLocalPaths(), QStringList {path});
    // A directory is no source file.
    QCOMPARE(index.getLocalPath(dir.path(), ProjectFilesIndex::AddFoundToIndex,
                                ProjectFilesIndex::UseTheFilesystem),
             QString());
}

void tst_ProjectFilesIndex::findFirstExactFunction_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("sensitive");
    QTest::addColumn<QString>("file");
    QTest::newRow("exact") << "solve" << true << "/src/first.c";
    QTest::newRow("case-insensitive") << "SOLVE" << false << "/src/first.c";
    QTest::newRow("case-sensitive miss") << "SOLVE" << true << "";
    QTest::newRow("prefix is not a match") << "sol" << false << "";
    QTest::newRow("empty") << "" << false << "";
}

void tst_ProjectFilesIndex::findFirstExactFunction()
{
    QFETCH(QString, name);
    QFETCH(bool, sensitive);
    QFETCH(QString, file);
    ProjectFilesIndex index;
    index.addFunction(Position(QStringLiteral("solve"), QStringLiteral("/src/first.c"), 3, 0, 0));
    index.addFunction(Position(QStringLiteral("solve"), QStringLiteral("/src/second.c"), 9, 0, 0));
    index.addFunction(Position(QString(), QStringLiteral("/src/none.c"), 1, 0, 0));
    const Position found =
        index.findFirstExactFunction(name, sensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
    QCOMPARE(found.file.toString(), file);
    QCOMPARE(found.function.isEmpty(), file.isEmpty());
}

void tst_ProjectFilesIndex::missingFilePage()
{
    MissingFileWidget page(QStringLiteral("/build/src/gone.c"));
    QCOMPARE(page.debugPath(), QStringLiteral("/build/src/gone.c"));
    QCOMPARE(page.pathEdit()->text(), QStringLiteral("gone.c"));
    QSignalSpy selected(&page, &MissingFileWidget::localPathSelected);
    QSignalSpy back(&page, &MissingFileWidget::goBackInNavigationHistory);
    QSignalSpy forward(&page, &MissingFileWidget::goForwardInNavigationHistory);
    QSignalSpy help(&page, &MissingFileWidget::launchAssistant);
    auto *open = page.findChild<QPushButton *>(QStringLiteral("openLocalPathButton"));
    QVERIFY(open);
    page.pathEdit()->setText(QStringLiteral("   "));
    open->click();
    QVERIFY(selected.isEmpty());
    page.pathEdit()->setText(QStringLiteral(" /home/gone.c "));
    open->click();
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.first().first().toString(), QStringLiteral("/home/gone.c"));
    page.findChild<QPushButton *>(QStringLiteral("backButton"))->click();
    page.findChild<QPushButton *>(QStringLiteral("forwardButton"))->click();
    page.findChild<QPushButton *>(QStringLiteral("helpButton"))->click();
    QCOMPARE(back.size(), 1);
    QCOMPARE(forward.size(), 1);
    QCOMPARE(help.size(), 1);
    QCOMPARE(help.first().first().toString(), MissingFileWidget::HelpPage);
}

QTEST_MAIN(tst_ProjectFilesIndex)
#include "tst_projectfilesindex.moc"
