/*
 * Exercises small stream and threading helpers: a bool and string pair sent through QDataStream, a
 * backtrace call, functions that step an XML reader, a wait object and a semaphore wrapper. The
 * XML tests on well-formed input also check which element the reader is left on, because the next
 * read goes on from there. The threading tests emit the signals of the test class itself to wake
 * worker threads. Those on the wait object first poll its count of waiting threads, so that a
 * wake-up is not sent before anyone waits.
 */
#include "common/streams/backtrace.h"
#include "common/streams/boolqstringqpair.h"
#include "common/streams/releasesemaphore.h"
#include "common/streams/waitforsignal.h"
#include "common/streams/xmlutils.h"

#include <QtTest>

#include <atomic>

class TestSmallUtils : public QObject
{
    Q_OBJECT

signals:
    void fire();
    void fireCount(int count);

private slots:
    void pairRoundTrip_data()
    {
        QTest::addColumn<bool>("flag");
        QTest::addColumn<QString>("text");
        QTest::newRow("null text") << false << QString();
        QTest::newRow("empty text") << true << QString("");
        QTest::newRow("text") << true << QString("committed r42");
    }

    void pairRoundTrip()
    {
        QFETCH(bool, flag);
        QFETCH(QString, text);
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out << BoolQStringQPair(flag, text);
        }
        QDataStream in(bytes);
        // The target starts with the opposite flag and other text, so a read that leaves either
        // member untouched fails the comparisons below.
        BoolQStringQPair read(!flag, QStringLiteral("junk"));
        in >> read;
        QCOMPARE(in.status(), QDataStream::Ok);
        QCOMPARE(read.first, flag);
        QCOMPARE(read.second, text);
        // QString's equality treats a null and an empty string as equal, so only this check shows
        // that the difference survives the stream.
        QCOMPARE(read.second.isNull(), text.isNull());
    }

    void pairDefaults()
    {
        const BoolQStringQPair pair;
        QVERIFY(!pair.first);
        QVERIFY(pair.second.isNull());
    }

    void backtraceText()
    {
        QCOMPARE(Backtrace::backtrace(), QStringLiteral("<backtrace not available on this platform>"));
    }

    void readElementXml()
    {
        QXmlStreamReader reader(QStringLiteral(
            "<outer a=\"1\">some text<child key=\"v\">inner</child></outer><next/>"));
        QVERIFY(reader.readNextStartElement());
        QCOMPARE(reader.name(), QLatin1String("outer"));
        // The result leaves out the tags of outer itself but keeps those of child. The reader must
        // stop on the end of outer and not run on into next.
        QCOMPARE(xmlutils::readElementXml(reader),
                 QStringLiteral("some text<child key=\"v\">inner</child>"));
        QVERIFY(reader.isEndElement());
        QCOMPARE(reader.name(), QLatin1String("outer"));
    }

    void readElementXmlStopsAtError()
    {
        QXmlStreamReader reader(QStringLiteral("<outer>text<child>"));
        QVERIFY(reader.readNextStartElement());
        // The input ends while child is still open, so the text returned stops before the closing
        // bracket of its start tag.
        QCOMPARE(xmlutils::readElementXml(reader), QStringLiteral("text<child"));
    }

    void readNextStartElement()
    {
        QXmlStreamReader reader(QStringLiteral("<a><b/>text<c/></a>"));
        QVERIFY(reader.readNextStartElement());
        QVERIFY(xmlutils::readNextStartElement(reader));
        QCOMPARE(reader.name(), QLatin1String("b"));
        // b has no children: stops at its end element.
        QVERIFY(!xmlutils::readNextStartElement(reader));
        QVERIFY(reader.isEndElement());
        QCOMPARE(reader.name(), QLatin1String("b"));
        // From the end of b the call steps over the text node and stops at c, the next sibling.
        QVERIFY(xmlutils::readNextStartElement(reader));
        QCOMPARE(reader.name(), QLatin1String("c"));
    }

    void readNextEndElement()
    {
        QXmlStreamReader reader(QStringLiteral("<a><b><c><d/></c>t</b><e/></a>"));
        QVERIFY(reader.readNextStartElement());
        // Starting at a, the call must pass the ends of d, c, b and e, which belong to nested
        // elements, and stop at the end of a.
        QVERIFY(xmlutils::readNextEndElement(reader));
        QCOMPARE(reader.name(), QLatin1String("a"));

        QXmlStreamReader broken(QStringLiteral("<a><b>"));
        QVERIFY(broken.readNextStartElement());
        QVERIFY(!xmlutils::readNextEndElement(broken));
    }

    void wakeBeforeWaitIsLost()
    {
        WaitForSignal waiter;
        // A direct connection runs the wake-up inside the emit, so it is over before the next
        // statement.
        connect(this, &TestSmallUtils::fire, &waiter, &WaitForSignal::wakeAll, Qt::DirectConnection);
        emit fire();
        QScopedPointer<QThread> thread(QThread::create([&waiter] { waiter.wait(); }));
        thread->start();
        // A count of 1 shows that the worker has reached its wait; an emit before that would be
        // lost like the first one.
        QTRY_COMPARE(waiter.waiting(), 1);
        // Still blocked: the earlier wake-up was not remembered.
        QVERIFY(!thread->wait(50));
        emit fire();
        QVERIFY(thread->wait(10000));
    }

    void wakeOneReleasesOneWaiter()
    {
        WaitForSignal waiter;
        connect(this, &TestSmallUtils::fire, &waiter, &WaitForSignal::wakeOne, Qt::DirectConnection);
        std::atomic<int> left{0};
        QScopedPointer<QThread> first(QThread::create([&waiter, &left] {
            waiter.wait();
            ++left;
        }));
        QScopedPointer<QThread> second(QThread::create([&waiter, &left] {
            waiter.wait();
            ++left;
        }));
        first->start();
        second->start();
        QTRY_COMPARE(waiter.waiting(), 2);
        emit fire();
        QTRY_COMPARE(left.load(), 1);
        QCOMPARE(waiter.waiting(), 1);
        emit fire();
        QTRY_COMPARE(left.load(), 2);
        QVERIFY(first->wait(10000));
        QVERIFY(second->wait(10000));
    }

    void destroyingReleasesAllWaiters()
    {
        // Kept on the heap so that the test can destroy it while both threads are still inside
        // wait().
        auto *waiter = new WaitForSignal;
        QScopedPointer<QThread> first(QThread::create([waiter] { waiter->wait(); }));
        QScopedPointer<QThread> second(QThread::create([waiter] { waiter->wait(); }));
        first->start();
        second->start();
        QTRY_COMPARE(waiter->waiting(), 2);
        delete waiter;
        QVERIFY(first->wait(10000));
        QVERIFY(second->wait(10000));
    }

    void releaseSemaphore()
    {
        QSemaphore semaphore;
        ReleaseSemaphore releaser(&semaphore);
        // The lambda calls release() without a count, which adds 1; fireCount passes its own
        // count, so 3 more make 4.
        connect(this, &TestSmallUtils::fire, &releaser, [&releaser] { releaser.release(); });
        connect(this, &TestSmallUtils::fireCount, &releaser, &ReleaseSemaphore::release);
        emit fire();
        QCOMPARE(semaphore.available(), 1);
        emit fireCount(3);
        QCOMPARE(semaphore.available(), 4);

        // A worker blocked on the semaphore is released by a queued signal.
        QScopedPointer<QThread> thread(QThread::create([&semaphore] { semaphore.acquire(5); }));
        // Four permits are available and the worker asks for five, so it blocks until one more is
        // released.
        thread->start();
        // The queued call runs only once the event loop turns, which QTRY_VERIFY does while it
        // polls.
        QMetaObject::invokeMethod(&releaser, "release", Qt::QueuedConnection);
        QTRY_VERIFY(thread->isFinished());
    }
};

QTEST_GUILESS_MAIN(TestSmallUtils)
#include "tst_smallutils.moc"
