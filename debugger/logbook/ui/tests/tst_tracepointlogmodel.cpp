// The model of tracepoint hits: merging answers into rows, the cells, the
// clear (rows, the answer's rank record and the cell cache all go) and the
// export.
#include "debugger/logbook/ui/tracepointlogmodel.h"

#include "debugger/logbook/ui/tracepointprocessfilter.h"
#include "debugger/logbook/ui/tracepointtextfilter.h"

#include "tracepointtext.h"

#include "common/config/nomenclature.h"
#include "common/utils/singleton.h"
#include "common/widgets/tests/modalanswer.h"
#include "debugger/logbook/offlinesupport.h"
#include "debugger/session/morphable.h"
#include "debugger/session/tests/recordinglistener.h"
#include "debugger/session/tests/sessionfixture.h"
#include "debugger/session/vprocessgroup.h"
#include "testing/recordingofflinelog.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>
#include <QtTest>

using tracepointtext::answer;

// Feeds tracepoint answers as text to a fresh model for each test and compares rows, cells,
// signals, the filter's line and the exported table with what the hits should give. An id, a
// sequence number and ranks describe a hit; a later answer with the same hit from other ranks
// merges into the existing row. Several tests ask for the same text in two ways, because the model
// can write a line straight from the hit or join it from cells already made, and can read an
// answer by a short or a full way. A model tester checks the signals of the shared model
// throughout.
class TestTracepointLogModel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void mergesHitsIntoRows();
    void rowsAreAnnouncedBeforeTheCountGrows();
    void processesCell_data();
    void processesCell();
    void tracepointCellOfAnUnknownId_data();
    void tracepointCellOfAnUnknownId();
    void messagesReachTheLogbook();
    void cells();
    void clearDropsHitsRankRecordAndCache();
    void lineFollowsTheCells();
    void lineWrittenFromTheHitEqualsTheCellsText_data();
    void lineWrittenFromTheHitEqualsTheCellsText();
    void unreadableMessageChangesNothing_data();
    void unreadableMessageChangesNothing();
    void plainAnswersMergeAsTheirParsedForm();
    void exportWritesMatchingHits();
    void exportTakesHitsTheProcessFilterHides();
    void exportCountsFromTheSessionStart();
    void exportToAFileThatCannotBeOpenedWarns_data();
    void exportToAFileThatCannotBeOpenedWarns();
    void listTexts();
    void textFromLists_data();
    void textFromLists();
    void listsFollowTheHash();

private:
    // The expected text of a processes cell, with the rank word taken from Nomenclature so that it
    // follows the paradigm: processes(2, "0-1") gives "2, ranks 0-1" for MPI.
    QString processes(int count, const QString &ranks) const
    {
        return QStringLiteral("%1, %2 %3")
            .arg(count)
            .arg(Nomenclature::rank(false, count != 1, false, true), ranks);
    }
    // A row or column that does not exist gives an invalid index and so an empty text.
    QString cell(int row, int column) const { return mModel->index(row, column).data().toString(); }
    static QString readText(const QString &path)
    {
        QFile file(path);
        // A file that cannot be opened reads as empty, which exportedRows() then reports as "no
        // table".
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // The rows of an exported tracepoints table as plain text, one blank
    // between cells and words.
    static QStringList exportedRows(const QString &path)
    {
        const QString html = readText(path);
        // Each search starts where the one before ended. After a failed one it starts at -1, which
        // for Qt means the last character, so the later ones fail too and a single check after
        // them is enough.
        const int table = html.indexOf(QStringLiteral("tracepoints_table"));
        const int body = html.indexOf(QStringLiteral("<tbody>"), table);
        const int end = html.indexOf(QStringLiteral("</tbody>"), body);
        if (table < 0 || body < 0 || end < 0)
            return {QStringLiteral("no table")};
        static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
        QStringList rows;
        for (QString row : html.mid(body, end - body).split(QStringLiteral("</tr>"))) {
            // Tags become blanks instead of vanishing, otherwise the texts of neighbouring cells
            // would run together. The non-breaking space 0xa0 is made a plain one, and
            // simplified() reduces each run of blanks to one.
            row = row.replace(tag, QStringLiteral(" ")).replace(QChar(0xa0), QLatin1Char(' '));
            row = row.simplified();
            // What follows the last closing row tag is empty once the tags are gone, and is not a
            // row.
            if (!row.isEmpty())
                rows << row;
        }
        return rows;
    }

    std::unique_ptr<TracepointLogModel> mModel;
    std::unique_ptr<QAbstractItemModelTester> mTester;
};

void TestTracepointLogModel::init()
{
    mModel = std::make_unique<TracepointLogModel>(nullptr);
    // The tester is attached while the model is still empty, so it sees each insertion, change and
    // reset of the test.
    mTester = std::make_unique<QAbstractItemModelTester>(
        mModel.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
}

void TestTracepointLogModel::cleanup()
{
    // The tester refers to the model and therefore goes first.
    mTester.reset();
    mModel.reset();
}

void TestTracepointLogModel::mergesHitsIntoRows()
{
    QSignalSpy inserted(mModel.get(), &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(mModel.get(), &QAbstractItemModel::dataChanged);
    // Two new hits in one answer are announced as one insertion of rows 0 to 1, not one per row.
    mModel->addTracepoints(answer({"1/1/0", "2/1/0"}));
    QCOMPARE(mModel->rowCount(), 2);
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(inserted.at(0).at(1).toInt(), 0);
    QCOMPARE(inserted.at(0).at(2).toInt(), 1);
    QCOMPARE(cell(0, 1), processes(1, "0"));

    // Rank 1 joins the first hit only: no new row, one change of columns 1-2.
    mModel->addTracepoints(answer({"1/1/1"}));
    QCOMPARE(mModel->rowCount(), 2);
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(changed.size(), 1);
    // The change starts at column 1, as a merge alters the processes and the values but not the
    // tracepoint.
    QCOMPARE(changed.at(0).at(0).toModelIndex(), mModel->index(0, 1));
    QCOMPARE(changed.at(0).at(1).toModelIndex(), mModel->index(0, 2));
    QCOMPARE(cell(0, 1), processes(2, "0-1"));
    QCOMPARE(mModel->procsForRow(0).toString(false), QStringLiteral("0-1"));
    // A row past the end has an empty set of ranks and is not an error.
    QVERIFY(mModel->procsForRow(7).isEmpty());
}

void TestTracepointLogModel::rowsAreAnnouncedBeforeTheCountGrows()
{
    QList<int> countsBefore;
    QList<int> countsAfter;
    // The counts are taken inside the signals, since that is when a proxy reads them: the old
    // count must hold before the insertion and the new one after it.
    connect(mModel.get(), &QAbstractItemModel::rowsAboutToBeInserted, this,
            [&] { countsBefore << mModel->rowCount(); });
    connect(mModel.get(), &QAbstractItemModel::rowsInserted, this,
            [&] { countsAfter << mModel->rowCount(); });
    mModel->addTracepoints(answer({"1/1/0", "2/1/0", "3/1/0"}));
    mModel->addTracepoints(answer({"1/1/1", "4/1/0"}));
    // The first answer takes the count from 0 to 3. Of the second, one hit merges into row 0 and
    // one is new, so there is a single further insertion, from 3 to 4.
    QCOMPARE(countsBefore, (QList<int>{0, 3}));
    QCOMPARE(countsAfter, (QList<int>{3, 4}));
}

void TestTracepointLogModel::processesCell_data()
{
    QTest::addColumn<QStringList>("hits");
    QTest::addColumn<QString>("text");
    QTest::newRow("one rank") << QStringList{"1/1/5"} << "1, rank 5";
    QTest::newRow("three ranks") << QStringList{"1/1/0-2"} << "3, ranks 0-2";
    // Two answers give one row with a gap in its ranks: 0 and 2-3 make three ranks, written as two
    // ranges with a comma.
    QTest::newRow("merged from two answers") << QStringList{"1/1/0", "1/1/2-3"}
                                             << "3, ranks 0,2-3";
    // A hit without ranks counts 0, takes the plural word and keeps the blank after it.
    QTest::newRow("nobody") << QStringList{"1/1/"} << "0, ranks ";
    QTest::newRow("ten ranks") << QStringList {"1/1/0-9"} << "10, ranks 0-9";
    QTest::newRow("a hundred thousand ranks")
        << QStringList {"1/1/0-99999"} << "100000, ranks 0-99999";
    // The last rank is one below the largest int, so its successor still fits in an int; the count
    // must come out as 2 there too.
    QTest::newRow("the largest ranks")
        << QStringList {"1/1/2147483645-2147483646"} << "2, ranks 2147483645-2147483646";
}

// A tracepoint the session does not know is shown by its id.
void TestTracepointLogModel::tracepointCellOfAnUnknownId_data()
{
    QTest::addColumn<int>("id");
    // The values sit where the number of digits changes, at the sign and at both ends of int. The
    // smallest int is written as a subtraction because 2147483648 alone does not fit in an int.
    for (int id : {0, 1, 9, 10, 99, 100, 123456789, 2147483647, -1, -2147483647 - 1})
        QTest::newRow(qPrintable(QString::number(id))) << id;
}

void TestTracepointLogModel::tracepointCellOfAnUnknownId()
{
    QFETCH(int, id);
    mModel->addTracepoints(answer({QStringLiteral("%1/1/0").arg(id)}));
    QCOMPARE(mModel->rowCount(), 1);
    // The line is asked for before the cell, so that no finished cell text can be used for it. It
    // ends in the blank after the processes, since the hit has no variables.
    const QString line = mModel->index(0, 0).data(TracepointLogModel::LineRole).toString();
    QCOMPARE(line, QString::number(id) + QStringLiteral(" 1, rank 0 "));
    QCOMPARE(cell(0, 0), QString::number(id));
}

// The rank word of an MPI program, the default paradigm.
void TestTracepointLogModel::processesCell()
{
    QFETCH(QStringList, hits);
    QFETCH(QString, text);
    // Each hit goes in as an answer of its own, so a row of two hits goes through the merge.
    for (const QString &hit : qAsConst(hits))
        mModel->addTracepoints(answer({hit}));
    QCOMPARE(mModel->rowCount(), 1);
    QCOMPARE(cell(0, 1), text);
    // The filter's line, asked before any cell, writes the same text.
    TracepointLogModel direct(nullptr);
    for (const QString &hit : qAsConst(hits))
        direct.addTracepoints(answer({hit}));
    // A second model is needed here, because the first has already produced its cells. The leading
    // "1 " is the tracepoint's id and its blank.
    QCOMPARE(direct.index(0, 0).data(TracepointLogModel::LineRole).toString(),
             QStringLiteral("1 ") + text + QLatin1Char(' '));
}

// Every answer reaches the logbook as it came; one that is no answer is
// reported and goes nowhere.
void TestTracepointLogModel::messagesReachTheLogbook()
{
    RecordingOfflineLog log;
    OfflineSupport *support = Singleton<OfflineSupport>::instance();
    // The log lives on the stack and is registered by pointer, so it has to be removed before the
    // test returns.
    support->addLogNoReparent(&log);
    mModel->addTracepoints(answer({"1/1/0", "2/1/0-1"}));
    // The expected warning must be announced beforehand, and the test fails if it does not come.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("tracepoints message could not be read.*nonsense"));
    mModel->addTracepoints(QStringLiteral("nonsense"));
    support->removeNoReparentedLog(&log);
    // The readable answer leaves one entry with its number of hits and then one entry per hit with
    // its ranks. The unreadable one leaves none.
    QCOMPARE(log.calls, (QStringList{"tracepoints 2", "tracepoint 0", "tracepoint 0-1"}));
    QCOMPARE(mModel->rowCount(), 2);
}

void TestTracepointLogModel::cells()
{
    mModel->addTracepoints(answer({"42/1/0-2 x=1..3"}));
    // No breakpoint has the id: the id itself.
    QCOMPARE(cell(0, 0), QStringLiteral("42"));
    QCOMPARE(cell(0, 1), processes(3, "0-2"));
    // Column 1 also gives its ranks as a set under the user role, so that callers need not parse
    // the text; column 0 has nothing there.
    QCOMPARE(mModel->index(0, 1).data(Qt::UserRole).value<CompactSet<int>>().toString(false),
             QStringLiteral("0-2"));
    QVERIFY(!mModel->index(0, 0).data(Qt::UserRole).isValid());
    // Three ranks: name, sparkline, label.
    const QList<QVariant> values = mModel->index(0, 2).data().toList();
    // The values cell is a list with one entry per variable, and each entry is a list again.
    QCOMPARE(values.size(), 1);
    const QList<QVariant> x = values.first().toList();
    QCOMPARE(x.size(), 3);
    QCOMPARE(x.at(0).toString(), QStringLiteral("x:"));
    // With more than one rank a picture stands between name and label. Readers of the list must
    // therefore go by the type of an item and not by its position.
    QCOMPARE(x.at(1).type(), QVariant::Pixmap);
    // The tooltip of the tracepoint cell tells the values as well, as text.
    QVERIFY(mModel->index(0, 0).data(Qt::ToolTipRole).toString().startsWith("x: "));

    QCOMPARE(mModel->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Tracepoint"));
    QCOMPARE(mModel->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Values logged"));
    // Headers and roles that the model does not serve give an invalid QVariant, which lets a view
    // fall back on its defaults.
    QVERIFY(!mModel->headerData(0, Qt::Vertical).isValid());
    QVERIFY(!mModel->headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
    QVERIFY(!mModel->index(0, 1).data(Qt::DecorationRole).isValid());
}

void TestTracepointLogModel::clearDropsHitsRankRecordAndCache()
{
    // Rank 1 reaches the third row; the answer remembers it.
    mModel->addTracepoints(answer({"1/1/1", "1/2/1", "1/3/1"}));
    QCOMPARE(cell(0, 1), processes(1, "1")); // now cached
    QSignalSpy aboutToReset(mModel.get(), &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy reset(mModel.get(), &QAbstractItemModel::modelReset);

    // Clearing has to drop the rows, the cell texts already made and the record of how far each
    // rank has come. The two answers added afterwards would show a leftover of the last two.
    mModel->clear();
    // Exactly one reset is announced, with its start and its end, so that proxies and views drop
    // their old indexes.
    QCOMPARE(aboutToReset.size(), 1);
    QCOMPARE(reset.size(), 1);
    QCOMPARE(mModel->rowCount(), 0);
    QVERIFY(!mModel->index(0, 1).data().isValid());

    // A new first row from another rank shows its own ranks, not the cell
    // cached before; and rank 1 joins it, as nothing of rank 1 is left.
    mModel->addTracepoints(answer({"1/7/0"}));
    // Row 0 was last read with rank 1 in it; a kept cell text would show up here as "1, rank 1".
    QCOMPARE(cell(0, 1), processes(1, "0"));
    mModel->addTracepoints(answer({"1/7/1"}));
    QCOMPARE(mModel->rowCount(), 1);
    // Rank 1 had three hits before the clear. It must start again at the first row and join rank 0
    // there, not open a row of its own.
    QCOMPARE(cell(0, 1), processes(2, "0-1"));
}

void TestTracepointLogModel::lineFollowsTheCells()
{
    // Reads the line through column 1, to be compared with the other columns below.
    const auto line
        = [this] { return mModel->index(0, 1).data(TracepointLogModel::LineRole).toString(); };
    mModel->addTracepoints(answer({"42/1/0 x=1..1"}));
    // With one rank the value is a plain label without a sparkline, so the whole line is "42 1,
    // rank 0 x: 1 " with its last blank.
    QCOMPARE(line(), QStringLiteral("42 %1 x: 1 ").arg(processes(1, "0")));
    // Every column answers the row's line.
    QCOMPARE(mModel->index(0, 2).data(TracepointLogModel::LineRole).toString(), line());

    // A merge changes the kept line with the cells; the sparkline is left
    // out.
    mModel->addTracepoints(answer({"42/1/1 x=3..3 y=7..7"}));
    QCOMPARE(cell(0, 1), processes(2, "0-1"));
    // The line had been asked for before the merge, so a kept copy would still say "1, rank 0". It
    // has to be made anew along with the cells.
    QVERIFY(line().startsWith(QStringLiteral("42 %1 ").arg(processes(2, "0-1"))));
    QVERIFY(line().contains(QStringLiteral("y: 7 ")));

    mModel->clear();
    QVERIFY(!mModel->index(0, 0).data(TracepointLogModel::LineRole).isValid());
    mModel->addTracepoints(answer({"42/2/3 z=5..5"}));
    // The id is the same as before the clear but the hit is a new one; nothing of x, y or ranks
    // 0-1 may remain in its line.
    QCOMPARE(line(), QStringLiteral("42 %1 z: 5 ").arg(processes(1, "3")));
}

void TestTracepointLogModel::lineWrittenFromTheHitEqualsTheCellsText_data()
{
    QTest::addColumn<QString>("message");
    // Wraps hits written by hand in an answer, for variables that carry no value ranges.
    const auto raw = [](const QString &hits) {
        return QStringLiteral("<response name=\"tracepoints\">%1</response>").arg(hits);
    };
    QTest::newRow("one rank") << answer({"42/1/0 x=1..1"});
    QTest::newRow("one rank, range") << answer({"7/2/3 x=-4..9 y=0..0"});
    QTest::newRow("many ranks, sparklines") << answer({"42/1/0-5 x=1..3 y=2..2"});
    // Fractions and exponents matter because the line and the cell must round their labels in the
    // same way.
    QTest::newRow("decimals rounded") << answer({"3/1/0 x=1.25..1.25", "3/2/0-1 z=0.5..2.75"});
    QTest::newRow("exponents rounded") << answer({"3/1/0-2 e=1.5e+20..2.5e+21"});
    QTest::newRow("no variables") << answer({"9/9/4"});
    QTest::newRow("non-scalar, one rank")
        << raw(QStringLiteral("<tracepoint nodes=\"1\" id=\"5\" seq=\"1\">"
                              "<variable name=\"s\"></variable></tracepoint>"));
    QTest::newRow("non-scalar, many ranks")
        << raw(QStringLiteral("<tracepoint nodes=\"0-3\" id=\"5\" seq=\"1\">"
                              "<variable name=\"s\"></variable>"
                              "<variable name=\"n\">%1</variable></tracepoint>")
                   .arg(tracepointtext::ranges(2, 2)));
    // A line put together by repeated arg() calls would take the name %1 for a place marker and
    // replace it.
    QTest::newRow("name with a percent") << answer({"1/1/0-1 %1=4..4"});
}

void TestTracepointLogModel::lineWrittenFromTheHitEqualsTheCellsText()
{
    QFETCH(QString, message);
    // The cells' texts as the filter once joined them: column 0, column 1
    // and each string of the values lists, each followed by a blank.
    const auto cellsLine = [](const QAbstractItemModel &model, int row) {
        QString values;
        for (const QVariant &variable : model.index(row, 2).data().toList()) {
            for (const QVariant &item : variable.toList()) {
                if (item.type() == QVariant::String)
                    values += item.toString() + QLatin1Char(' ');
            }
        }
        return model.index(row, 0).data().toString() + QLatin1Char(' ')
            + model.index(row, 1).data().toString() + QLatin1Char(' ') + values;
    };
    // Asked before any cell: written from the hit.
    TracepointLogModel direct(nullptr);
    direct.addTracepoints(message);
    // Asked after the cells: joined from them.
    TracepointLogModel shown(nullptr);
    shown.addTracepoints(message);
    // With no rows the loop below would check nothing and the test would pass.
    QVERIFY(direct.rowCount() > 0);
    QCOMPARE(shown.rowCount(), direct.rowCount());
    for (int row = 0; row < direct.rowCount(); ++row) {
        // The order matters: the line is read before this row's cells, so it is written from the
        // hit. In the other model the cells are read first and the line after them.
        const QString line = direct.index(row, 0).data(TracepointLogModel::LineRole).toString();
        QCOMPARE(line, cellsLine(direct, row));
        const QString expected = cellsLine(shown, row);
        QCOMPARE(shown.index(row, 1).data(TracepointLogModel::LineRole).toString(), expected);
        QCOMPARE(line, expected);
    }
}

void TestTracepointLogModel::unreadableMessageChangesNothing_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("warned");
    QTest::newRow("empty") << QString() << true;
    QTest::newRow("not xml") << QStringLiteral("tracepoints <<") << true;
    QTest::newRow("another answer") << QStringLiteral("<response name=\"breakpoint added\"/>")
                                    << true;
    // Read as far as it goes: an answer without hits.
    QTest::newRow("truncated") << QStringLiteral("<response name=\"tracepoints\"><tracepoint")
                               << false;
}

void TestTracepointLogModel::unreadableMessageChangesNothing()
{
    QFETCH(QString, message);
    QFETCH(bool, warned);
    // A row is there beforehand, so the test also sees whether a bad message removes or alters
    // something.
    mModel->addTracepoints(answer({"1/1/0"}));
    // The warning is announced only for messages that cause one, as an announced warning that
    // stays away is a failure too.
    if (warned)
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("tracepoints message could not be read"));
    mModel->addTracepoints(message);
    QCOMPARE(mModel->rowCount(), 1);
    QCOMPARE(cell(0, 1), processes(1, "0"));
}

// The back ends' plain answers merge straight from their text; the same
// answers behind an XML declaration take the reading of the whole answer.
// Rows, cells, announcements and the logbook's record agree.
void TestTracepointLogModel::plainAnswersMergeAsTheirParsedForm()
{
    // The answers build on one another: new rows first, then ranks joining them, then an answer
    // that mixes joining ranks and new hits, and last a negative range.
    const QStringList answers {
        answer({"1/1/0 x=1..2", "2/1/0"}),
        answer({"1/1/1 x=3..3", "1/1/2-3 x=0..5", "2/1/1", "1/2/0 y=1..1"}),
        // A variable the row lacks, a rank the row has, a row of this answer.
        answer({"1/1/4 x=9..9 z=1..1", "1/1/0 x=7..7", "3/1/0", "3/1/1 w=2..2"}),
        answer({"1/1/5", "1/2/1 y=-1..4"}),
    };
    // Plays all answers into a new model and returns what could be observed, in order: the
    // signals, the rows with their cells, and the logbook's calls. The flag decides whether the
    // XML declaration is put in front.
    const auto record = [&answers](bool plain) {
        TracepointLogModel model(nullptr);
        RecordingOfflineLog log;
        OfflineSupport *support = Singleton<OfflineSupport>::instance();
        support->addLogNoReparent(&log);
        QStringList seen;
        connect(&model, &QAbstractItemModel::dataChanged, &model,
                [&seen](const QModelIndex &from, const QModelIndex &to) {
                    seen << QStringLiteral("changed %1,%2-%3,%4")
                                .arg(from.row()).arg(from.column()).arg(to.row()).arg(to.column());
                });
        connect(&model, &QAbstractItemModel::rowsInserted, &model,
                [&seen](const QModelIndex &, int first, int last) {
                    seen << QStringLiteral("inserted %1-%2").arg(first).arg(last);
                });
        for (const QString &text : answers)
            model.addTracepoints(plain ? text : QStringLiteral("<?xml version=\"1.0\"?>") + text);
        support->removeNoReparentedLog(&log);
        for (int row = 0; row < model.rowCount(); ++row) {
            // Each row is recorded with its tracepoint, processes, values as text, tooltip and set
            // of ranks. The values go through textFromLists() because pictures cannot be written
            // into a text record.
            seen << model.index(row, 0).data().toString() + QLatin1Char('|')
                    + model.index(row, 1).data().toString() + QLatin1Char('|')
                    + TracepointLogModel::textFromLists(model.index(row, 2).data(), false)
                    + QLatin1Char('|') + model.index(row, 2).data(Qt::ToolTipRole).toString()
                    + QLatin1Char('|') + model.procsForRow(row).toString();
        }
        return seen + log.calls;
    };
    const QStringList plain = record(true);
    QCOMPARE(plain, record(false));
    // Two records could also agree by both lacking the merges; this makes sure that a change of
    // row 0, columns 1 to 2, was announced.
    QVERIFY(plain.contains(QStringLiteral("changed 0,1-0,2")));
}

void TestTracepointLogModel::exportWritesMatchingHits()
{
    QTemporaryDir dir;
    // A plain Qt proxy tests only column 0 unless told otherwise, and would find no y there. The
    // export must take the pattern from the filter and match it against the hit's whole text
    // itself.
    QSortFilterProxyModel filter;
    filter.setSourceModel(mModel.get());
    mModel->setTextFilter(&filter);
    mModel->addTracepoints(answer({"1/1/0 x=1..1", "2/1/0 y=5..5"}));
    // The cells are the row's number, the time, the tracepoint, the ranks and the values. The time
    // is zero as no source for the session's start has been set.
    const QString x = QStringLiteral("1 0:00.000 1 0 x: 1");
    const QString y = QStringLiteral("2 0:00.000 2 0 y: 5");

    const QString all = dir.filePath("all.html");
    mModel->exportToFile(all);
    QVERIFY(readText(all).contains("<title>Tracepoint Log</title>"));
    // The empty pattern of a new filter lets each hit through.
    QCOMPARE(exportedRows(all), (QStringList{x, y}));

    filter.setFilterRegularExpression(QStringLiteral("\\by\\b"));
    const QString some = dir.filePath("some.html");
    mModel->exportToFile(some);
    // The rows are numbered afresh in each export.
    QCOMPARE(exportedRows(some), (QStringList{"1 0:00.000 2 0 y: 5"}));

    // The wildcard replaces the regular expression set before it, so the export must go by the
    // pattern set last.
    filter.setFilterWildcard(QStringLiteral("x:*"));
    const QString wild = dir.filePath("wild.html");
    mModel->exportToFile(wild);
    QCOMPARE(exportedRows(wild), (QStringList{x}));
}

// The export follows the text filter only: hits of processes out of focus
// are written too.
void TestTracepointLogModel::exportTakesHitsTheProcessFilterHides()
{
    // The session is local, as init() sets up only the model. It is declared first so that it
    // outlives the group and the filters made from it.
    SessionFixture fixture(4);
    RecordingListener listener;
    VProcess::setVProcessListener(&listener);
    VProcessGroup odd(QStringLiteral("Odd"), Qt::blue);
    odd.addProcesses(ranks("1,3"));
    VProcessGroup::setCurrent(&odd);
    Morphable::setFocusMode(FocusGroup);

    TracepointProcessFilter processes(nullptr, mModel.get());
    TracepointTextFilter text(nullptr, &processes);
    text.setFilterWildcard(QString());
    mModel->setTextFilter(&text);
    mModel->addTracepoints(answer({"1/1/0 x=1..1", "2/1/1 y=5..5"}));
    // The focus is on ranks 1 and 3, so the hit of rank 0 is hidden from the view: one row is left
    // in the text filter, which sits on top of the process filter.
    processes.updateProcessFilter();
    QCOMPARE(text.rowCount(), 1);

    QTemporaryDir dir;
    const QString path = dir.filePath("hidden.html");
    mModel->exportToFile(path);
    // Both hits are written, although the view shows one. The export goes through the model's own
    // hits and takes just the pattern from the filter.
    QCOMPARE(exportedRows(path),
             (QStringList{"1 0:00.000 1 0 x: 1", "2 0:00.000 2 1 y: 5"}));
    // The model lives until cleanup() while the filter ends with this function, so the model must
    // let go of it here. The listener is taken back for the same reason.
    mModel->setTextFilter(nullptr);
    VProcess::setVProcessListener(nullptr);
}

// Times are relative to the start of the session.
void TestTracepointLogModel::exportCountsFromTheSessionStart()
{
    // A start 125 seconds ago puts a hit of now at 2:05 and some milliseconds.
    const QDateTime start = QDateTime::currentDateTime().addSecs(-125);
    // The model is given a function and not a time; the lambda holds its own copy of the start.
    mModel->setSessionStartTimeSource([start] { return start; });
    mModel->addTracepoints(answer({"1/1/0 x=1..1"}));
    QTemporaryDir dir;
    const QString path = dir.filePath("times.html");
    mModel->exportToFile(path);
    const QStringList rows = exportedRows(path);
    QCOMPARE(rows.size(), 1);
    // The seconds may be 05 to 09, which leaves a slow machine almost five seconds. The
    // milliseconds are checked for their three digits only.
    QVERIFY2(rows.first().contains(QRegularExpression("^1 2:0[5-9]\\.\\d\\d\\d 1 0 x: 1$")),
             qPrintable(rows.first()));
}

void TestTracepointLogModel::exportToAFileThatCannotBeOpenedWarns_data()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("plain") << "dir";
    // The path is shown as written, never read as markup.
    QTest::newRow("markup") << "<b>a&amp;b";
    QTest::newRow("line break") << "first\nsecond";
}

void TestTracepointLogModel::exportToAFileThatCannotBeOpenedWarns()
{
    QFETCH(QString, folder);
    QTemporaryDir dir;
    mModel->addTracepoints(answer({"1/1/0"}));
    // The folder "missing" is not created, so opening the file fails whatever folder name comes
    // after it.
    const QString path = dir.filePath("missing/" + folder + "/out.html");
    QString warning;
    // Starting from a format other than the expected one keeps the check below from passing when
    // no box appeared.
    Qt::TextFormat format = Qt::AutoText;
    // The answer has to be arranged before the export, because the modal box holds up
    // exportToFile() until it is closed. Text and format are read before the click, while the box
    // is still open.
    answerNextModal<QMessageBox>(this, [&warning, &format](QMessageBox *box) {
        warning = box->text();
        format = box->textFormat();
        box->button(QMessageBox::Ok)->click();
    });
    mModel->exportToFile(path);
    QVERIFY(warning.contains(path));
    QVERIFY(warning.contains("could not be saved"));
    // Both sides are turned into int so that a mismatch is printed as numbers.
    QCOMPARE(int(format), int(Qt::PlainText));
    QVERIFY(!QFile::exists(path));
}

void TestTracepointLogModel::listTexts()
{
    QHash<QString, VariableRanges> variables;
    // Ranges without any value stand for a variable that has no scalar to show.
    variables.insert(QStringLiteral("n"), VariableRanges());
    const QList<QVariant> plain
        = TracepointLogModel::variableLists(variables, VariableListFlags::None);
    // Without flags the label is empty, but the entry keeps its place after the name.
    QCOMPARE(plain.first().toList(), (QList<QVariant>{QStringLiteral("n:"), QString()}));
    const QList<QVariant> sparkline
        = TracepointLogModel::variableLists(variables, VariableListFlags::Sparklines);
    // When sparklines are asked for, the missing value is spelled out instead.
    QCOMPARE(sparkline.first().toList(),
             (QList<QVariant>{QStringLiteral("n:"), QStringLiteral("<non-scalar>")}));
    const QVariant lists(QList<QVariant>{QVariant(QList<QVariant>{"a:", "1"}),
                                          QVariant(QList<QVariant>{"b:", QPixmap(2, 2), "2"})});
    // The picture between b: and 2 leaves neither text nor an extra blank.
    QCOMPARE(TracepointLogModel::textFromLists(lists, false), QStringLiteral("a: 1 b: 2"));
    QCOMPARE(TracepointLogModel::textFromLists(lists, true), QStringLiteral("a: 1\nb: 2"));
}

void TestTracepointLogModel::textFromLists_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("multiline");
    QTest::addColumn<QString>("text");
    // The blanks around the 1 must not reach the result, and the second variable has a picture to
    // be skipped.
    const QVariant two(QList<QVariant>{QVariant(QList<QVariant>{"a:", " 1 "}),
                                        QVariant(QList<QVariant>{"b:", QPixmap(2, 2), "2"})});
    QTest::newRow("empty list") << QVariant(QList<QVariant>()) << true << "";
    // The break stands between variables only, so the text does not end in an empty line.
    QTest::newRow("two lines, no trailing break") << two << true << "a: 1\nb: 2";
    QTest::newRow("one line") << two << false << "a: 1 b: 2";
    // With an empty label the blank that would follow the name is dropped as well.
    QTest::newRow("a name without a label")
        << QVariant(QList<QVariant>{QVariant(QList<QVariant>{"n:", QString()})}) << true << "n:";
    // A value that is no list is taken as text and trimmed, so other cells can go through the same
    // function.
    QTest::newRow("a plain value") << QVariant(QStringLiteral("  x ")) << false << "x";
    QTest::newRow("a picture") << QVariant(QPixmap(2, 2)) << false << "";
    QTest::newRow("a number") << QVariant(42) << false << "42";
    // An invalid value, as from an index that does not exist, gives an empty text.
    QTest::newRow("invalid") << QVariant() << true << "";
}

void TestTracepointLogModel::textFromLists()
{
    QFETCH(QVariant, value);
    QFETCH(bool, multiline);
    QFETCH(QString, text);
    QCOMPARE(TracepointLogModel::textFromLists(value, multiline), text);
}

// One inner list per variable, in the hash's own order.
void TestTracepointLogModel::listsFollowTheHash()
{
    // The order of a QHash is not defined, so the expected names are read from the same unchanged
    // hash and not written down here.
    QHash<QString, VariableRanges> variables;
    variables.insert(QStringLiteral("first"), VariableRanges());
    variables.insert(QStringLiteral("second"), VariableRanges());
    const QList<QVariant> lists
        = TracepointLogModel::variableLists(variables, VariableListFlags::RoundedLabels);
    QCOMPARE(lists.size(), 2);
    QStringList names;
    for (auto it = variables.constBegin(); it != variables.constEnd(); ++it)
        names << it.key() + QLatin1Char(':');
    QCOMPARE((QStringList{lists.at(0).toList().first().toString(),
                          lists.at(1).toList().first().toString()}),
             names);
    // No variables give an empty list and no placeholder, whatever flag is set.
    QCOMPARE(TracepointLogModel::variableLists({}, VariableListFlags::Sparklines), QList<QVariant>());
}

// QTEST_MAIN provides the GUI application without which the QPixmap sparklines and the message box
// could not be made.
QTEST_MAIN(TestTracepointLogModel)
#include "tst_tracepointlogmodel.moc"
