// Whether a picture of a tree shows its cells' texts whole: a column as
// wide as its text's room or wider shows it, a pixel less elides it, and
// a cell's icon takes its share of the column.
#include "screenshots/tests/subjectinpicture.h"
#include "screenshots/tests/scenetestmain.h"

#include <QPixmap>
#include <QStandardItemModel>
#include <QTreeView>
#include <QtTest>

class tst_SubjectInPicture : public QObject
{
    Q_OBJECT

private slots:
    void cellTexts_data();
    void cellTexts();
};

void tst_SubjectInPicture::cellTexts_data()
{
    QTest::addColumn<bool>("icon");
    // The source column's width against the room its text takes.
    QTest::addColumn<int>("beyond");
    QTest::addColumn<bool>("whole");
    QTest::newRow("as wide") << false << 0 << true;
    QTest::newRow("wider") << false << 30 << true;
    QTest::newRow("a pixel short") << false << -1 << false;
    QTest::newRow("icon, as wide") << true << 0 << true;
    QTest::newRow("icon, a pixel short") << true << -1 << false;
}

void tst_SubjectInPicture::cellTexts()
{
    QFETCH(bool, icon);
    QFETCH(int, beyond);
    QFETCH(bool, whole);
    QStandardItemModel model(0, 2);
    model.setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Source")});
    const QString text
            = QStringLiteral("call MPI_Send(outgoing, 1024, MPI_DOUBLE_PRECISION, next)");
    auto *source = new QStandardItem(text);
    if (icon) {
        QPixmap square(16, 16);
        square.fill(Qt::red);
        source->setData(square, Qt::DecorationRole);
    }
    model.appendRow({new QStandardItem(QStringLiteral("main")), source});
    QTreeView view;
    view.setModel(&model);
    view.header()->setStretchLastSection(false);
    view.resize(900, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QModelIndex cell = model.index(0, 1);
    const int room = subjectinpicture::cellTextWidth(&view, cell, text);
    // The delegate's own measure of the text and its icon.
    QStyleOptionViewItem option;
    option.initFrom(&view);
    option.font = view.font();
    option.fontMetrics = view.fontMetrics();
    option.decorationSize = QSize(16, 16);
    QCOMPARE(room, view.itemDelegate()->sizeHint(option, cell).width());
    // The cell as painted, over the room of a pixel short of the text.
    const auto painted = [&](int width) {
        view.setColumnWidth(1, width);
        const QRect place = view.visualRect(cell);
        return view.viewport()
                ->grab(QRect(place.topLeft(), QSize(room - 1, place.height())))
                .toImage();
    };
    const QImage roomy = painted(room + 50);
    // The delegate elides the text just where the check says it is cut.
    QCOMPARE(painted(room + beyond) == roomy, whole);
    const QStringList cut = subjectinpicture::cutOfView(&view, &view);
    QCOMPARE(cut.isEmpty(), whole);
    if (!whole)
        QVERIFY2(cut.join(QLatin1Char('\n')).contains(text),
                 qPrintable(cut.join(QLatin1Char('\n'))));
}

SCENE_TEST_MAIN(tst_SubjectInPicture)
#include "tst_subjectinpicture.moc"
