#include "profiler/samples/optimisationremark.h"

#include <QtTest>

Q_DECLARE_METATYPE(RemarkKind)

class tst_OptimisationRemark : public QObject
{
    Q_OBJECT

private slots:
    void kindNames_data();
    void kindNames();
    void undefinedHasNullName();
    void remarkTypes();
};

void tst_OptimisationRemark::kindNames_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<RemarkKind>("kind");

    QTest::newRow("Failed") << "Failed" << RemarkKind::Failed;
    QTest::newRow("Success") << "Success" << RemarkKind::Success;
    QTest::newRow("Information") << "Information" << RemarkKind::Information;
    QTest::newRow("lower case") << "failed" << RemarkKind::Undefined;
    QTest::newRow("leading space") << " Failed" << RemarkKind::Undefined;
    QTest::newRow("empty") << "" << RemarkKind::Undefined;
    QTest::newRow("null") << QString() << RemarkKind::Undefined;
}

void tst_OptimisationRemark::kindNames()
{
    QFETCH(QString, text);
    QFETCH(RemarkKind, kind);
    QCOMPARE(OptimisationRemark::stringToRemarkKind(text), kind);
    if (kind != RemarkKind::Undefined)
        QCOMPARE(OptimisationRemark::remarkKindToString(kind), text);
}

void tst_OptimisationRemark::undefinedHasNullName()
{
    QVERIFY(OptimisationRemark::remarkKindToString(RemarkKind::Undefined).isNull());
    QVERIFY(OptimisationRemark::remarkKindToString(static_cast<RemarkKind>(42)).isNull());
}

void tst_OptimisationRemark::remarkTypes()
{
    const QVector<RemarkKind> expected {RemarkKind::Failed, RemarkKind::Success,
                                        RemarkKind::Information};
    QCOMPARE(OptimisationRemark::remarkTypes(), expected);
}

QTEST_GUILESS_MAIN(tst_OptimisationRemark)
#include "tst_optimisationremark.moc"
