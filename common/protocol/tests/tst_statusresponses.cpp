#include "common/protocol/connectionclosedresponse.h"
#include "common/protocol/progressresponse.h"
#include "common/protocol/responsefactory.h"
#include "common/protocol/successresponse.h"
#include "common/protocol/versionresponse.h"
#include "common/protocol/vnoderecords.h"
#include "common/utils/cstrings.h"

#include <QRegularExpression>
#include <QScopedPointer>
#include <QtTest>

#include <cstdlib>
#include <cstring>

namespace {

template<typename T>
T *create(const QString &text, QScopedPointer<Response> &holder)
{
    holder.reset(ResponseFactory::getFactory()->createResponse(text));
    return dynamic_cast<T *>(holder.data());
}

char **stringVector(int count)
{
    auto **v = static_cast<char **>(calloc(size_t(count) + 1, sizeof(char *)));
    for (int i = 0; i < count; ++i)
        v[i] = strdup("text");
    return v;
}

VNodeVariables *variablesRecord(int count, int depth)
{
    auto *r = static_cast<VNodeVariables *>(calloc(1, sizeof(VNodeVariables)));
    r->variableCount = count;
    r->names = stringVector(count);
    r->values = stringVector(count);
    r->types = stringVector(count);
    r->rttiTypes = stringVector(count);
    r->children = static_cast<VNodeVariables **>(calloc(size_t(count) + 1, sizeof(VNodeVariables *)));
    for (int i = 0; i < count && depth > 0; ++i)
        r->children[i] = variablesRecord(2, depth - 1);
    r->languages = static_cast<int *>(calloc(size_t(count) + 1, sizeof(int)));
    r->tags = static_cast<int *>(calloc(size_t(count) + 1, sizeof(int)));
    r->pointerLocations = static_cast<int *>(calloc(size_t(count) + 1, sizeof(int)));
    return r;
}

} // namespace

class TestStatusResponses : public QObject
{
    Q_OBJECT

private slots:
    void successWithoutAttributes();
    void successRoundTrip();
    void successMerge_data();
    void successMerge();
    void hosts();
    void hostsWrittenBack();
    void connectionsMerge();
    void closedConnections();
    void progressReadAndMerge();
    void progressDefaults();
    void progressFormat_data();
    void progressFormat();
    void brokenProgress_data();
    void brokenProgress();
    void versionNeedsBothParameters();
    void versionRoundTrip();
    void freeRecords();
};

void TestStatusResponses::successWithoutAttributes()
{
    QScopedPointer<Response> holder;
    auto *s = create<SuccessResponse>(QStringLiteral("<response name=\"success\"/>"), holder);
    QVERIFY(s);
    QVERIFY(!s->isSuccess());
    QVERIFY(s->getError().isNull());
    QCOMPARE(s->toString(), QStringLiteral("<response name=\"success\" success=\"no\"/>\n"));
}

void TestStatusResponses::successRoundTrip()
{
    QScopedPointer<Response> holder;
    auto *s = create<SuccessResponse>(
            QStringLiteral("<response name=\"success\" success=\"yes\" error=\"e &amp; f\" uid=\"3\"/>"), holder);
    QVERIFY(s);
    QVERIFY(s->isSuccess());
    QCOMPARE(s->getError(), QStringLiteral("e & f"));
    QScopedPointer<Response> again;
    auto *back = create<SuccessResponse>(s->toString(), again);
    QVERIFY(back);
    QVERIFY(back->isSuccess());
    QCOMPARE(back->getError(), QStringLiteral("e & f"));
    QCOMPARE(back->getCommandUid(), 3);
}

void TestStatusResponses::successMerge_data()
{
    QTest::addColumn<bool>("success1");
    QTest::addColumn<QString>("error1");
    QTest::addColumn<bool>("success2");
    QTest::addColumn<QString>("error2");
    QTest::addColumn<bool>("merged");
    QTest::newRow("equal") << true << "" << true << "" << true;
    QTest::newRow("different wording") << false << "a" << false << "b" << true;
    QTest::newRow("one error") << false << "a" << false << "" << false;
    QTest::newRow("different outcome") << true << "" << false << "" << false;
}

void TestStatusResponses::successMerge()
{
    QFETCH(bool, success1);
    QFETCH(QString, error1);
    QFETCH(bool, success2);
    QFETCH(QString, error2);
    QFETCH(bool, merged);
    SuccessResponse a(false, QStringLiteral("success"));
    a.setContent(success1, error1);
    a.setNodeId(1);
    SuccessResponse b(false, QStringLiteral("success"));
    b.setContent(success2, error2);
    b.setNodeId(2);
    QCOMPARE(a.merge(nullptr, &b), merged);
    QCOMPARE(a.getNodeIds().toPaddedString(0), merged ? QStringLiteral("1-2") : QStringLiteral("1"));
    QCOMPARE(a.getError(), error1);
}

void TestStatusResponses::hosts()
{
    QScopedPointer<Response> holder;
    auto *c = create<ConnectionEstablishedResponse>(QStringLiteral(
            "<response name=\"connection established\">"
            "<host path=\"0.1\" names=\"a,,b\"/><other x=\"1\"/><host path=\"0.2\" count=\"x\" reason=\"bye\"/>"
            "<host path=\"0.3\" count=\"4\"/></response>"), holder);
    QVERIFY(c);
    const auto connections = c->getConnections();
    QCOMPARE(connections.size(), 3);
    QCOMPARE(connections.at(0).path, QStringLiteral("0.1"));
    QCOMPARE(connections.at(0).names, (QStringList{"a", "", "b"}));
    QCOMPARE(connections.at(0).count, 1);
    QVERIFY(connections.at(0).reason.isNull());
    QCOMPARE(connections.at(1).names, QStringList(QString()));
    QCOMPARE(connections.at(1).count, 0);
    QCOMPARE(connections.at(1).reason, QStringLiteral("bye"));
    QCOMPARE(connections.at(2).count, 4);
}

void TestStatusResponses::hostsWrittenBack()
{
    ConnectionEstablishedResponse c(QStringLiteral("connection established"));
    c.addConnection(QStringLiteral("0.1"), QStringList(QString()), 1, QString());
    c.addConnection(QStringLiteral("0.2"), QStringList{"h1", "h2"}, 3, QStringLiteral("r"));
    const QString text = c.toString();
    QVERIFY(text.contains(QStringLiteral("<host path=\"0.1\" names=\"\"/>")));
    QVERIFY(text.contains(QStringLiteral("<host path=\"0.2\" names=\"h1,h2\" reason=\"r\" count=\"3\"/>")));

    QScopedPointer<Response> holder;
    auto *back = create<ConnectionEstablishedResponse>(text, holder);
    QVERIFY(back);
    QCOMPARE(back->getConnections().size(), 2);
    QCOMPARE(back->getConnections().at(1).count, 3);
}

void TestStatusResponses::connectionsMerge()
{
    ConnectionEstablishedResponse a(QStringLiteral("connection established"));
    a.addConnection(QStringLiteral("a"), QStringList(), 1, QString());
    ConnectionEstablishedResponse b(QStringLiteral("connection established"));
    b.addConnection(QStringLiteral("b"), QStringList(), 1, QString());
    QVERIFY(a.merge(nullptr, &b));
    QCOMPARE(a.getConnections().size(), 2);
    QCOMPARE(a.getConnections().at(0).path, QStringLiteral("a"));
    QCOMPARE(a.getConnections().at(1).path, QStringLiteral("b"));
}

void TestStatusResponses::closedConnections()
{
    QScopedPointer<Response> holder;
    auto *c = create<ConnectionClosedResponse>(
            QStringLiteral("<response name=\"connection closed\"><host path=\"0.4\" reason=\"lost\"/></response>"),
            holder);
    QVERIFY(c);
    QCOMPARE(c->getResponseName(), QStringLiteral("connection closed"));
    QCOMPARE(c->getConnections().first().reason, QStringLiteral("lost"));
}

void TestStatusResponses::progressReadAndMerge()
{
    ProgressResponse a;
    a.setContent(QStringLiteral("loading"), 0.25f);
    QScopedPointer<Response> holder;
    auto *b = create<ProgressResponse>(a.toString(), holder);
    QVERIFY(b);
    QVERIFY(!b->isNull());
    QCOMPARE(b->getProgressDescription(), QStringLiteral("loading"));
    QCOMPARE(b->getProgress(), 0.25);
    // The text has no "more": the flag stays as constructed.
    QVERIFY(b->hasMore());

    ProgressResponse c;
    c.setContent(QStringLiteral("x"), 0.5f);
    QVERIFY(b->merge(nullptr, &c));
    QCOMPARE(b->getProgress(), 0.75);
}

void TestStatusResponses::progressDefaults()
{
    ProgressResponse p;
    QVERIFY(p.hasMore());
    QVERIFY(p.getResponseName().isNull());
    QVERIFY(p.fromString(QStringLiteral(
            "<response name=\"progress\" more=\"no\"><parameter name=\"text\" type=\"QString\">t</parameter>"
            "<parameter name=\"progress\" type=\"float\">1</parameter></response>")));
    QVERIFY(!p.isNull());
    QVERIFY(!p.hasMore());
    QCOMPARE(p.getResponseName(), QStringLiteral("progress"));
}

void TestStatusResponses::progressFormat_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("quarter") << 0.25f << "0.25";
    QTest::newRow("whole") << 1.0f << "1";
    QTest::newRow("small") << 0.00001f << "1e-05";
    QTest::newRow("large") << 1234567.0f << "1.23457e+06";
}

void TestStatusResponses::progressFormat()
{
    QFETCH(float, value);
    QFETCH(QString, text);
    ProgressResponse p;
    p.setContent(QString(), value);
    QVERIFY2(p.toString().contains(QStringLiteral("\">%1</parameter>").arg(text)), qPrintable(p.toString()));
}

void TestStatusResponses::brokenProgress_data()
{
    QTest::addColumn<QString>("parameters");
    QTest::newRow("not a number") << "<parameter name=\"text\" type=\"QString\">t</parameter>"
                                     "<parameter name=\"progress\" type=\"float\">half</parameter>";
    QTest::newRow("no text") << "<parameter name=\"progress\" type=\"float\">0.5</parameter>";
    QTest::newRow("wrong type") << "<parameter name=\"text\" type=\"QString\">t</parameter>"
                                   "<parameter name=\"progress\" type=\"double\">0.5</parameter>";
}

void TestStatusResponses::brokenProgress()
{
    QFETCH(QString, parameters);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Received invalid message: \n")));
    QScopedPointer<Response> holder;
    auto *p = create<ProgressResponse>(
            QStringLiteral("<response name=\"progress\">%1</response>").arg(parameters), holder);
    QVERIFY(p);
    QVERIFY(p->isNull());
}

void TestStatusResponses::versionNeedsBothParameters()
{
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Received invalid message: \n")));
    QScopedPointer<Response> holder;
    auto *v = create<VersionResponse>(QStringLiteral(
            "<response name=\"debugger version\"><parameter name=\"text\" type=\"QString\">1.0</parameter>"
            "</response>"), holder);
    QVERIFY(v);
    QVERIFY(v->isNull());
}

void TestStatusResponses::versionRoundTrip()
{
    VersionResponse v;
    v.setContent(QStringLiteral("gdb 13"), true);
    QScopedPointer<Response> holder;
    auto *back = create<VersionResponse>(v.toString(), holder);
    QVERIFY(back);
    QVERIFY(!back->isNull());
    QCOMPARE(back->getText(), QStringLiteral("gdb 13"));
    QVERIFY(back->isFatal());
    VersionResponse other;
    QVERIFY(!back->merge(nullptr, &other));
}

void TestStatusResponses::freeRecords()
{
    // The sanitizer's leak check is the judge here.
    v_free_variables(nullptr);
    v_free_variables(variablesRecord(0, 0));
    v_free_variables(variablesRecord(3, 2));

    VNodeStatus *status = v_new_status();
    QVERIFY(status->breakpoints);
    QVERIFY(status->breakpoints->isEmpty());
    status->signal = strdup("SIGSEGV");
    status->breakpoints->append(4);
    v_free_status(status);
    v_free_status(nullptr);

    auto *stop = static_cast<VNodeStop *>(calloc(1, sizeof(VNodeStop)));
    stop->status = v_new_status();
    stop->deletedWatches = static_cast<int *>(calloc(2, sizeof(int)));
    stop->deletedWatchCount = 2;
    v_free_stop(stop);
    v_free_stop(nullptr);
}

QTEST_GUILESS_MAIN(TestStatusResponses)
#include "tst_statusresponses.moc"
