// A race planted on purpose, built only with the thread sanitizer
// (scripts/tsan), where the test passes only when the sanitizer reports it:
// the suppressions of Qt's concurrent-run and future templates must not hide
// a race on what a future's result leads to.
#include <QtConcurrent>
#include <QtTest>

namespace {

struct Answer
{
    int value = 0;
};

} // namespace

class tst_PlantedRaceFuture : public QObject
{
    Q_OBJECT

private slots:
    void readThroughAFutureResult()
    {
        // The sanitizer sees such a pair nearly always, not always: a few
        // rounds make the report certain.
        for (int round = 0; round < 10; ++round) {
            Answer *answer = new Answer;
            // Written on the pool thread and read here once the future has
            // its result, with no order the sanitizer is told of.
            QFuture<Answer *> future = QtConcurrent::run([answer, round] {
                answer->value = round + 1;
                return answer;
            });
            const Answer *got = future.result();
            QCOMPARE(got->value, round + 1);
            delete got;
        }
    }
};

QTEST_GUILESS_MAIN(tst_PlantedRaceFuture)
#include "tst_plantedrace_future.moc"
