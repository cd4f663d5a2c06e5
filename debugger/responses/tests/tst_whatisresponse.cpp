#include "debugger/responses/stoplocation.h"
#include "debugger/responses/whatisresponse.h"
#include "responsetest.h"

#include <QtTest>

using namespace responsetest;

class TestWhatisResponse : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void reading_data();
    void reading();
    void neverMerges();
    void stopLocationText_data();
    void stopLocationText();
    void stopLocationFromText_data();
    void stopLocationFromText();
};

void TestWhatisResponse::roundTrip_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("written");
    QTest::newRow("empty") << QString() << QStringList();
    QTest::newRow("pointer") << "int *" << QStringList{"type:QString=int *"};
    QTest::newRow("blanks, brackets, asterisks") << "struct  s (*[4]) <T> &"
                                                 << QStringList{"type:QString=struct  s (*[4]) <T> &"};
}

void TestWhatisResponse::roundTrip()
{
    QFETCH(QString, type);
    QFETCH(QStringList, written);
    WhatisResponse w;
    QCOMPARE(w.getResponseName(), QStringLiteral("whatis"));
    w.setContent(type);
    w.setNodeId(2);
    QCOMPARE(parameters(w), written);

    QScopedPointer<Response> holder;
    auto *back = fromFactory<WhatisResponse>(w.toString(), holder);
    QVERIFY(back);
    QVERIFY(!back->isNull());
    QCOMPARE(back->getType(), type);
    QCOMPARE(back->getNodeIds().toPaddedString(0), QStringLiteral("2"));
    QCOMPARE(back->toString(), w.toString());
}

void TestWhatisResponse::reading_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("type");

    QTest::newRow("last qualifying child wins")
            << answer("whatis", param("type", "QString", "int") + param("type", "QString", "long"))
            << true << "long";
    QTest::newRow("tag not looked at")
            << answer("whatis", "<other name=\"type\" type=\"QString\">char</other>") << true << "char";
    QTest::newRow("other type word passed over") << answer("whatis", param("type", "int", "x")) << true
                                                 << "kept";
    QTest::newRow("no child keeps the text") << answer("whatis", QString()) << true << "kept";
    QTest::newRow("other answer refused") << answer("status", param("type", "QString", "x")) << false
                                          << "kept";
}

void TestWhatisResponse::reading()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QString, type);
    WhatisResponse w;
    w.setContent(QStringLiteral("kept"));
    QCOMPARE(readDataFromText(w, text), ok);
    QCOMPARE(w.getType(), type);
}

void TestWhatisResponse::neverMerges()
{
    WhatisResponse a;
    WhatisResponse b;
    QVERIFY(!a.merge(nullptr, &b));
}

void TestWhatisResponse::stopLocationText_data()
{
    QTest::addColumn<int>("location");
    QTest::addColumn<QString>("text");
    QTest::newRow("main") << 0 << "main";
    QTest::newRow("mpi init") << 1 << "mpi init";
    QTest::newRow("out of range") << 7 << "mpi init";
}

void TestWhatisResponse::stopLocationText()
{
    QFETCH(int, location);
    QFETCH(QString, text);
    QCOMPARE(stopLocationToString(StopLocation(location)), text);
    if (location <= 1) {
        const std::optional<StopLocation> back = stopLocationFromString(text);
        QVERIFY(back.has_value());
        QCOMPARE(int(*back), location);
    }
}

void TestWhatisResponse::stopLocationFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("capitals") << "MPI INIT";
    QTest::newRow("empty") << "";
    QTest::newRow("trailing blank") << "main ";
    QTest::newRow("other") << "start";
}

void TestWhatisResponse::stopLocationFromText()
{
    QFETCH(QString, text);
    QVERIFY(!stopLocationFromString(text).has_value());
}

QTEST_GUILESS_MAIN(TestWhatisResponse)
#include "tst_whatisresponse.moc"
