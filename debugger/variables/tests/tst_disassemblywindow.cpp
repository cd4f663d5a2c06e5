#include "debugger/variables/disassemblyactor.h"
#include "debugger/variables/disassemblywindow.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QtTest>

#include <limits>

// The disassembly window over its actor, filled with prepared answers.
class TestDisassemblyWindow : public QObject
{
    Q_OBJECT
private slots:
    void formAndHelp();
    void rowsShowTheInstructions_data();
    void rowsShowTheInstructions();
    void currentInstructionIsSelected();
    void aFailureSaysWhichSymbol();
};

namespace {

DisassemblyResponse::Instruction instruction(quint64 address, const QString &symbol,
                                             const QByteArray &bytes, const QString &name,
                                             const QString &operands)
{
    DisassemblyResponse::Instruction result;
    result.address = address;
    result.symbol = symbol;
    result.bytes = bytes;
    result.name = name;
    result.operands = operands;
    return result;
}

QTreeWidget *tree(DisassemblyWindow &window)
{
    return window.findChild<QTreeWidget *>(QStringLiteral("instructionsTreeWidget"));
}

} // namespace

void TestDisassemblyWindow::formAndHelp()
{
    DisassemblyActor actor;
    DisassemblyWindow window(&actor, nullptr);
    QCOMPARE(window.objectName(), QStringLiteral("DisassemblyWindow"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Disassembly"));
    QCOMPARE(tree(window)->columnCount(), 4);
    QVERIFY(!window.hasDisassembly());
    // Without a session there is no process to ask; the symbol still shows.
    QSignalSpy busy(&actor, &DisassemblyActor::allBusy);
    actor.setSymbolAndQuote(QStringLiteral("main"));
    QCOMPARE(actor.symbol(), QStringLiteral("'main'"));
    QCOMPARE(window.symbolText(), QStringLiteral("'main'"));
    QCOMPARE(busy.size(), 1);
    // An empty symbol asks for nothing at all.
    actor.setSymbol(QString());
    QCOMPARE(busy.size(), 1);
    QSignalSpy help(&window, &DisassemblyWindow::launchAssistant);
    QVERIFY(QMetaObject::invokeMethod(
            window.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox")), "helpRequested"));
    QCOMPARE(help.size(), 1);
    QCOMPARE(help.at(0).at(0).toString(),
             QStringLiteral("kiv/variables_and_data/disassembly.html#disassembly"));
}

void TestDisassemblyWindow::rowsShowTheInstructions_data()
{
    QTest::addColumn<quint64>("address");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("operands");
    QTest::addColumn<QStringList>("row");
    QTest::newRow("with operands")
            << quint64(0x4005d0) << QByteArray("\x48\x89\xe5", 3) << QStringLiteral("%rsp,%rbp")
            << QStringList {"0x4005d0", "<+4>", "48 89 e5", "mov\t%rsp,%rbp"};
    QTest::newRow("without operands")
            << quint64(0xffffffffffffffffULL) << QByteArray("\x0c", 1) << QString()
            << QStringList {"0xffffffffffffffff", "<+4>", "0c", "mov"};
}

void TestDisassemblyWindow::rowsShowTheInstructions()
{
    QFETCH(quint64, address);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, operands);
    QFETCH(QStringList, row);
    DisassemblyWindow window(nullptr, nullptr);
    window.disassembly({instruction(address, QStringLiteral("<+4>"), bytes,
                                    QStringLiteral("mov"), operands)});
    QVERIFY(window.hasDisassembly());
    QTreeWidgetItem *item = tree(window)->topLevelItem(0);
    QStringList shown;
    for (int column = 0; column < 4; ++column)
        shown << item->text(column);
    QCOMPARE(shown, row);
    // A new symbol empties the rows.
    window.symbolChanged(QStringLiteral("other"));
    QCOMPARE(tree(window)->topLevelItemCount(), 0);
    QVERIFY(!window.hasDisassembly());
}

void TestDisassemblyWindow::currentInstructionIsSelected()
{
    DisassemblyWindow window(nullptr, nullptr);
    window.disassembly({instruction(0x10, "<+0>", "\x90", "nop", QString()),
                        instruction(0x11, "<+1>", "\x90", "nop", QString())});
    window.currentInstructionAddressChanged(0x11);
    QCOMPARE(tree(window)->currentItem(), tree(window)->topLevelItem(1));
    window.currentInstructionAddressChanged(std::numeric_limits<quint64>::max());
    QVERIFY(!tree(window)->currentItem());
}

void TestDisassemblyWindow::aFailureSaysWhichSymbol()
{
    DisassemblyActor actor;
    DisassemblyWindow window(&actor, nullptr);
    actor.setSymbol(QStringLiteral("nosuch"));
    actor.disassemblyResponse(nullptr, nullptr);
    QVERIFY(!window.hasDisassembly());
    QCOMPARE(tree(window)->topLevelItem(0)->text(3), QStringLiteral("Unable to disassemble nosuch"));
}

QTEST_MAIN(TestDisassemblyWindow)
#include "tst_disassemblywindow.moc"
