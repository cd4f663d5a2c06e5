/*
 * Feeds made-up answers to the memory type selector and checks which entries it lists, which one
 * is current and when it signals a change. Each test builds its own widget, passes types through
 * answer(), which calls the widget's slot by name, and inspects the result through the public
 * getters or through combo(), which reaches the inner combo box. No debugger session is involved,
 * so the state before any answer can be tested as well.
 */
#include "common/widgets/memorytypeselectorwidget.h"

#include "common/protocol/command.h"
#include "debugger/values/memorytypesresponse.h"

#include <QComboBox>
#include <QSignalSpy>
#include <QtTest>

#include <vector>

namespace {
// Hands the widget an answer as the session would.
void answer(MemoryTypeSelectorWidget &widget, const std::vector<MemoryType> &types)
{
    // The response may live on the stack because the slot is called in the same thread and returns
    // before this function does.
    MemoryTypesResponse response;
    for (const MemoryType &type : types)
        response.insertMemoryType(type);
    // The slot is looked up by name at run time, so renaming it or changing its parameter types
    // shows up here as a failed check, not as a build error. The command is null, which the slot
    // has to tolerate. A failing QVERIFY leaves just this helper; the calling test goes on.
    QVERIFY(QMetaObject::invokeMethod(&widget, "populateMemoryTypes",
                                      Q_ARG(Command *, nullptr),
                                      Q_ARG(Response *, &response)));
}

// Finds the box by its object name, which is therefore part of what the tests rely on. The result
// would be null after a rename, and callers use it unchecked.
QComboBox *combo(MemoryTypeSelectorWidget &widget)
{
    return widget.findChild<QComboBox *>(QStringLiteral("combo"));
}
} // namespace

class tst_MemoryTypeSelector : public QObject
{
    Q_OBJECT

private slots:
    void beforeAnswer();
    void entriesSorted();
    void nothingReported();
    void selectByText();
    void displayNames_data();
    void displayNames();
    void refreshDoesNotSignal();
};

void tst_MemoryTypeSelector::beforeAnswer()
{
    MemoryTypeSelectorWidget widget;
    QCOMPARE(widget.objectName(), QStringLiteral("MemoryTypeSelectorWidget"));
    // The placeholder is an entry of the combo box but not a memory type: the display strings stay
    // empty, and memoryType() falls back to host 0.
    QCOMPARE(combo(widget)->count(), 1);
    QCOMPARE(combo(widget)->itemText(0), QStringLiteral("Fetching devices..."));
    QCOMPARE(widget.memoryType(), MemoryType(MemoryType::HOST, 0));
    QVERIFY(widget.memoryTypeDisplayStrings().isEmpty());
}

void tst_MemoryTypeSelector::entriesSorted()
{
    MemoryTypeSelectorWidget widget;
    answer(widget, {MemoryType(MemoryType::HOST, 0), MemoryType(MemoryType::GPU, 1),
                    MemoryType(MemoryType::GPU, 0)});
    // Three types go in and four entries come out, since the widget lists a Host of its own
    // besides the reported one. The order is that of the texts, not of the answer, and the first
    // entry becomes current.
    const QStringList expected {"GPU 0", "GPU 1", "Host", "Host"};
    QCOMPARE(widget.memoryTypeDisplayStrings(), expected);
    QCOMPARE(combo(widget)->count(), 4);
    QCOMPARE(combo(widget)->currentText(), QStringLiteral("GPU 0"));
    QCOMPARE(widget.memoryType(), MemoryType(MemoryType::GPU, 0));
}

void tst_MemoryTypeSelector::nothingReported()
{
    MemoryTypeSelectorWidget widget;
    answer(widget, {});
    // An empty answer still replaces the placeholder and leaves the widget's own Host entry to
    // choose.
    QCOMPARE(widget.memoryTypeDisplayStrings(), QStringList {QStringLiteral("Host")});
    QCOMPARE(combo(widget)->currentIndex(), 0);
}

void tst_MemoryTypeSelector::selectByText()
{
    MemoryTypeSelectorWidget widget;
    answer(widget, {MemoryType(MemoryType::GPU, 0)});
    QCOMPARE(combo(widget)->currentText(), QStringLiteral("GPU 0"));
    // A text that is not listed leaves the selection alone. "PMDK" is a valid display name but
    // absent from this answer, and "host" fails because the match is case-sensitive.
    widget.setSelectedMemoryType(QStringLiteral("PMDK"));
    QCOMPARE(combo(widget)->currentText(), QStringLiteral("GPU 0"));
    widget.setSelectedMemoryType(QStringLiteral("host"));
    QCOMPARE(combo(widget)->currentText(), QStringLiteral("GPU 0"));
    widget.setSelectedMemoryType(QStringLiteral("Host"));
    QCOMPARE(widget.memoryType(), MemoryType(MemoryType::HOST, 0));
}

void tst_MemoryTypeSelector::displayNames_data()
{
    // Kinds travel through the table as int, a type Qt's meta-type system already knows, and are
    // cast back in the test.
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("device");
    QTest::addColumn<QString>("expected");

    // The device number appears in GPU names alone. Value 7 has no display name and gives an empty
    // string.
    QTest::newRow("host") << int(MemoryType::HOST) << 0 << "Host";
    QTest::newRow("gpu 12") << int(MemoryType::GPU) << 12 << "GPU 12";
    QTest::newRow("pmem") << int(MemoryType::PMEM) << 0 << "PMDK";
    QTest::newRow("unknown kind") << 7 << 0 << "";
}

void tst_MemoryTypeSelector::displayNames()
{
    QFETCH(int, kind);
    QFETCH(int, device);
    QFETCH(QString, expected);

    QCOMPARE(MemoryTypeSelectorWidget::displayStringFromMemoryType(
                 MemoryType(MemoryType::Kind(kind), device)),
             expected);
}

void tst_MemoryTypeSelector::refreshDoesNotSignal()
{
    MemoryTypeSelectorWidget widget;
    // The spy is attached before the first answer, so filling the box for the first time is
    // covered as well as refilling it.
    QSignalSpy changed(&widget, &MemoryTypeSelectorWidget::memoryTypeChanged);
    answer(widget, {MemoryType(MemoryType::GPU, 0), MemoryType(MemoryType::PMEM, 0)});
    widget.refresh();
    answer(widget, {MemoryType(MemoryType::GPU, 0), MemoryType(MemoryType::GPU, 10),
                    MemoryType(MemoryType::GPU, 2)});
    // Sorting by text puts "GPU 10" before "GPU 2". The parentheses around the list keep the macro
    // from splitting it at its commas.
    QCOMPARE(widget.memoryTypeDisplayStrings(),
             (QStringList {"GPU 0", "GPU 10", "GPU 2", "Host"}));
    QCOMPARE(changed.count(), 0);
    // Index 3 is "Host" in the list above. A changed index does signal once the list is filled, so
    // the silence before comes from the widget holding its signal back while it repopulates.
    combo(widget)->setCurrentIndex(3);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(widget.memoryType(), MemoryType(MemoryType::HOST, 0));
}

QTEST_MAIN(tst_MemoryTypeSelector)
#include "tst_memorytypeselector.moc"
