// The message queue picture over the real dialog, its made-up receives, and
// what the scene leaves behind.
#include "screenshots/debugger/kivscreenshots.h"

#include "debugger/control/messagequeuetable.h"
#include "debugger/responses/message.h"
#include "debugger/session/morphable.h"
#include "debuggerwindow.h"
#include "scenerun.h"
#include "screenshots/tests/savedpictures.h"

#include <QDialog>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QListWidget>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdlib>

class tst_MessageQueueScene : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void receives();
    void libraryGeneratorGoesOn();
    void communicators();
    void pictureRepeats();
    void everyRowInView();

private:
    QTemporaryDir mWork;
    QString mPrevious;
};

void tst_MessageQueueScene::init()
{
    mPrevious = QDir::currentPath();
    QVERIFY(QDir::setCurrent(mWork.path()));
}

void tst_MessageQueueScene::cleanup()
{
    QDir::setCurrent(mPrevious);
    for (const QString &file : QDir(mWork.path()).entryList(QDir::Files))
        QFile::remove(mWork.filePath(file));
}

void tst_MessageQueueScene::receives()
{
    const QList<Message> messages = KIVScreenshots::messageQueueMessages();
    QCOMPARE(messages.size(), 12);
    const QMap<QString, int> firstGlobal {{QStringLiteral("MPI COMMUNICATOR 3 CREATE FROM 0"), 0},
                                          {QStringLiteral("MPI COMMUNICATOR 4 CREATE FROM 0"), 0},
                                          {QStringLiteral("MPI COMMUNICATOR 5 CREATE FROM 0"), 256}};
    for (int i = 0; i < messages.size(); ++i) {
        const Message &message = messages.at(i);
        QCOMPARE(message.type, int(Message::Receive));
        QCOMPARE(message.tag, 5);
        QCOMPARE(message.length, 100);
        QCOMPARE(message.status, 0);
        QCOMPARE(message.getStatus(), QStringLiteral("Pending"));
        QVERIFY2(message.text.contains(QStringLiteral("Receive: 0x%1").arg(0x80bf00 + 100 * i, 0, 16)),
                 qPrintable(message.text));
        QVERIFY(message.text.contains(QStringLiteral("Data: 1 * MPI_CHAR")));
        QVERIFY(firstGlobal.contains(message.communicator));
        const int offset = firstGlobal.value(message.communicator);
        QCOMPARE(message.toGlobalRank, message.toLocalRank + offset);
        QCOMPARE(message.fromGlobalRank, message.fromLocalRank + offset);
        QVERIFY(message.toLocalRank >= 0);
        QVERIFY(message.toLocalRank < 256);
    }
    // The same seed, the same receives.
    const QList<Message> again = KIVScreenshots::messageQueueMessages();
    for (int i = 0; i < messages.size(); ++i) {
        QCOMPARE(again.at(i).communicator, messages.at(i).communicator);
        QCOMPARE(again.at(i).toGlobalRank, messages.at(i).toGlobalRank);
        QCOMPARE(again.at(i).fromGlobalRank, messages.at(i).fromGlobalRank);
    }
}

// The receives are drawn from a generator of their own: the C library's,
// which the program draws subsets of ranks from, goes on as it would have.
void tst_MessageQueueScene::libraryGeneratorGoesOn()
{
    std::srand(7);
    const int first = std::rand();
    const int second = std::rand();
    std::srand(7);
    QCOMPARE(KIVScreenshots::messageQueueMessages().size(), 12);
    QCOMPARE(std::rand(), first);
    QCOMPARE(std::rand(), second);
}

void tst_MessageQueueScene::communicators()
{
    const QStringList names = KIVScreenshots::messageQueueCommunicators();
    QCOMPARE(names.size(), 6);
    QCOMPARE(names.first(), QStringLiteral("MPI_COMM_WORLD"));
    const QMap<QString, CompactSet<int>> ranks = KIVScreenshots::messageQueueCommunicatorRanks();
    QCOMPARE(ranks.keys().size(), 6);
    QVERIFY(ranks.contains(QStringLiteral("MPI_COMM_NULL")));
    QVERIFY(ranks.value(QStringLiteral("MPI_COMM_NULL")).isEmpty());
    QCOMPARE(ranks.value(QStringLiteral("MPI_COMM_WORLD")).toString(false), QStringLiteral("0-511"));
    QCOMPARE(ranks.value(QStringLiteral("MPI_COMM_SELF")).toString(false), QStringLiteral("0"));
    QCOMPARE(ranks.value(QStringLiteral("MPI COMMUNICATOR 5 CREATE FROM 0")).toString(false),
             QStringLiteral("256-511"));
}

void tst_MessageQueueScene::pictureRepeats()
{
    DebuggerWindow window;
    MainWindow *main = window.show();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    KIVScreenshots script(main, window.logic);

    const QString file = mWork.filePath(QStringLiteral("kiv_message_queues.png"));
    QCOMPARE(scenerun::runScenes(script, QStringLiteral("messageQueues")), 0);
    const QImage first(file);
    QVERIFY(!first.isNull());
    QVERIFY(first.width() <= Screenshots::pageWidth);
    // Framed with the dialog's title: the frame's top row is not the dialog.
    QVERIFY(first.height() > 100);

    // The scene's gather ended: process control is not left locked out.
    QVERIFY(!Morphable::isProcessControlLockedOut());
    // Afterwards the made-up processes and every group are gone.
    QCOMPARE(VProcess::getTotal(), 0);
    QCOMPARE(VProcessGroup::getTotal(), 0);

    QVERIFY(QFile::remove(file));
    QCOMPARE(scenerun::runScenes(script, QStringLiteral("messageQueues")), 0);
    const QImage second(file);
    QCOMPARE(second.size(), first.size());
    QVERIFY(second == first);
}

namespace {

// The rows of the view that lie wholly inside its viewport, and whether its
// vertical scroll bar shows.
struct RowsInView
{
    int rows = 0;
    int whole = 0;
    bool scrolls = false;
};

RowsInView rowsInView(QAbstractItemView *view)
{
    RowsInView seen;
    const QAbstractItemModel *model = view->model();
    seen.rows = model->rowCount();
    // The column at the viewport's left edge: a table may be scrolled
    // sideways.
    const auto *table = qobject_cast<QTableView *>(view);
    const int column = table ? qMax(0, table->columnAt(0)) : 0;
    for (int row = 0; row < seen.rows; ++row) {
        const QRect cell = view->visualRect(model->index(row, column));
        if (cell.isValid() && view->viewport()->rect().contains(cell))
            ++seen.whole;
    }
    seen.scrolls = view->verticalScrollBar()->isVisible();
    return seen;
}

} // namespace

// The picture shows every communicator and every receive: the list's seven
// rows and the table's twelve, neither scrolled, the names whole, and the
// receives' queue, ranks, tag and length columns whole.
void tst_MessageQueueScene::everyRowInView()
{
    DebuggerWindow window;
    MainWindow *main = window.show();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    KIVScreenshots script(main, window.logic);
    RowsInView list;
    RowsInView table;
    bool listWide = false;
    // The columns the receives fill in, from their queue to their length,
    // that the table's viewport does not show whole.
    QStringList columnsHidden {QStringLiteral("never seen")};
    const savedpictures::Watch saved;
    QCOMPARE(scenerun::runScenes(script, QStringLiteral("messageQueues"), nullptr,
                                 [main, &list, &table, &listWide, &columnsHidden] {
                                     auto *dialog = main->findChild<QDialog *>(
                                         QStringLiteral("MessageQueueDialog"));
                                     if (!dialog || !dialog->isVisible())
                                         return;
                                     auto *names = dialog->findChild<QListWidget *>(
                                         QStringLiteral("mCommListBox"));
                                     auto *rows = dialog->findChild<QTableWidget *>(
                                         QStringLiteral("mTable"));
                                     if (!names || !rows || names->count() == 0)
                                         return;
                                     list = rowsInView(names);
                                     table = rowsInView(rows);
                                     listWide = names->viewport()->width()
                                                >= names->sizeHintForColumn(0);
                                     columnsHidden.clear();
                                     QHeaderView *header = rows->horizontalHeader();
                                     for (int column = MessageQueueTable::QueueColumn;
                                          column <= MessageQueueTable::LengthColumn; ++column) {
                                         const int left = header->sectionViewportPosition(column);
                                         if (left < 0
                                             || left + header->sectionSize(column)
                                                    > rows->viewport()->width())
                                             columnsHidden
                                                 << rows->horizontalHeaderItem(column)->text();
                                     }
                                 }),
             0);
    // The ranks, tag and length of every receive in view, the picture
    // readable at the guide's width.
    QVERIFY2(columnsHidden.isEmpty(), qPrintable(columnsHidden.join(QLatin1String(", "))));
    QVERIFY2(saved.unreadable().isEmpty(), qPrintable(saved.unreadable()));
    QCOMPARE(list.rows, 7);
    QCOMPARE(list.whole, 7);
    QVERIFY(!list.scrolls);
    QVERIFY(listWide);
    QCOMPARE(table.rows, 12);
    QCOMPARE(table.whole, 12);
    QVERIFY(!table.scrolls);
}

SCENE_TEST_MAIN(tst_MessageQueueScene)
#include "tst_messagequeuescene.moc"
