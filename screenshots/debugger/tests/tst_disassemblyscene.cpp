// The picture of the disassembly window over the made-up listing, the
// listing itself, and the window's rows while it was captured.
#include "screenshots/debugger/kivscreenshots.h"

#include "debugger/variables/disassemblywindow.h"
#include "debuggerwindow.h"
#include "scenerun.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

using scenerun::runScenes;

namespace {

QString hexBytes(const QByteArray &bytes)
{
    QStringList parts;
    // The cast keeps bytes of 0x80 and above from being read as negative where char is signed. The
    // zero fill keeps two digits, so 0 gives "00" and 0xba gives "ba".
    for (const char byte : bytes)
        parts.append(QStringLiteral("%1").arg(quint8(byte), 2, 16, QLatin1Char('0')));
    return parts.join(QLatin1Char(' '));
}

} // namespace

class tst_DisassemblyScene : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void listing();
    void jumpsLandOnTheirOperands();
    void window();

private:
    // One directory serves all the test functions and goes away with the test object.
    QTemporaryDir mWork;
    QString mPrevious;
};

void tst_DisassemblyScene::init()
{
    mPrevious = QDir::currentPath();
    // The scene's picture is looked for in this directory, so the run has to have it as its
    // current one.
    QVERIFY(QDir::setCurrent(mWork.path()));
}

void tst_DisassemblyScene::cleanup()
{
    // Stepping out comes first, so the process is not left standing in a directory that is about
    // to be removed.
    QDir::setCurrent(mPrevious);
    // A picture left here could satisfy the checks of a later test whose scene wrote none.
    for (const QString &file : QDir(mWork.path()).entryList(QDir::Files))
        QFile::remove(mWork.filePath(file));
}

void tst_DisassemblyScene::listing()
{
    const QList<DisassemblyResponse::Instruction> listing = KIVScreenshots::sweep1dListing();
    QCOMPARE(listing.size(), 208);
    // The address the next instruction must have. Adding each one's byte count proves that the
    // listing has neither gaps nor overlaps: after a one-byte instruction at 0x400544 the next
    // must be at 0x400545, labelled <+1>.
    quint64 next = 0x400544;
    for (const DisassemblyResponse::Instruction &instruction : listing) {
        QCOMPARE(instruction.address, next);
        QCOMPARE(instruction.symbol, QStringLiteral("<+%1>").arg(instruction.address - 0x400544));
        QVERIFY(!instruction.bytes.isEmpty());
        next += quint64(instruction.bytes.size());
    }
    QCOMPARE(listing.last().symbol, QStringLiteral("<+814>"));
    // The closing retq is one byte at <+814>, so the code ends at offset 815.
    QCOMPARE(next, quint64(0x400544 + 815));
    QCOMPARE(hexBytes(listing.at(18).bytes), QStringLiteral("ba 00 00 00 00"));
    QCOMPARE(listing.at(18).symbol, QStringLiteral("<+73>"));
    QCOMPARE(listing.at(118).symbol, QStringLiteral("<+462>"));
    QCOMPARE(hexBytes(listing.at(118).bytes), QStringLiteral("c7 45 ec 01 00 00 00"));
    // The operand counts from the end of its instruction: 0x400ac0 - 0x3ec = 0x4006d4, which is
    // offset 400 from the start.
    QCOMPARE(listing.at(102).operands,
             QStringLiteral("0x3ec(%rip),%xmm1        # 0x400ac0 <_IO_stdin_used+8>"));
    QCOMPARE(listing.last().name, QStringLiteral("retq"));
    QVERIFY(listing.last().operands.isEmpty());
}

// Works out each jump's target from its encoded bytes and compares it with the operand text, so
// the two cannot drift apart when the listing is edited.
void tst_DisassemblyScene::jumpsLandOnTheirOperands()
{
    const QList<DisassemblyResponse::Instruction> listing = KIVScreenshots::sweep1dListing();
    int jumps = 0;
    for (const DisassemblyResponse::Instruction &instruction : listing) {
        const QByteArray &bytes = instruction.bytes;
        qint64 displacement = 0;
        // Two encodings are decoded: eb with a signed 8-bit displacement, and 0f 80 to 0f 8f with
        // a signed 32-bit one, lowest byte first. Any other instruction is passed over.
        if (quint8(bytes.at(0)) == 0xeb && bytes.size() == 2)
            displacement = qint8(bytes.at(1));
        else if (quint8(bytes.at(0)) == 0x0f && (quint8(bytes.at(1)) & 0xf0) == 0x80
                 && bytes.size() == 6)
            displacement
                = qint32(quint32(quint8(bytes.at(2))) | quint32(quint8(bytes.at(3))) << 8
                         | quint32(quint8(bytes.at(4))) << 16 | quint32(quint8(bytes.at(5))) << 24);
        else
            continue;
        ++jumps;
        // The displacement counts from the following instruction: eb 10 at <+100> lands on 100 + 2
        // + 16 = <+118>. A negative one becomes a huge unsigned value, and the sum wraps round to
        // the right lower address.
        const quint64 target = instruction.address + quint64(bytes.size()) + quint64(displacement);
        QCOMPARE(instruction.operands,
                 QStringLiteral("0x%1 <sweep1d+%2>").arg(target, 0, 16).arg(target - 0x400544));
    }
    // Without the count, a listing with no recognised jump would pass unchecked.
    QCOMPARE(jumps, 6);
}

void tst_DisassemblyScene::window()
{
    DebuggerWindow window;
    MainWindow *main = window.show();
    KIVScreenshots script(main, window.logic);
    QStringList rows;
    QString function;
    // Starts as true so that the check below fails if no filled window was ever read.
    bool current = true;
    // The listing as it was pictured: its lowest row's rectangle and the
    // viewport's height (above the sideways scroll bar).
    QRect lowest;
    int viewportHeight = 0;

    Screenshots::setPictureWatch([&](const QString &name, const QSize &, double) {
        // The watch is told of pictures by name, and only this one's geometry matters.
        if (name != QLatin1String("kiv_disassembly_dialog.png"))
            return;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<DisassemblyWindow *>(widget);
            if (auto *tree = dialog ? dialog->findChild<QTreeWidget *>() : nullptr) {
                viewportHeight = tree->viewport()->height();
                // The item under the viewport's bottom pixel line is the lowest one visible, whole
                // or cut.
                lowest = tree->visualItemRect(tree->itemAt(0, viewportHeight - 1));
            }
        }
    });
    QCOMPARE(
        runScenes(
            script, QStringLiteral("disassembly"), nullptr,
            [&] {
                // The first filled listing is kept; later calls must not append the rows again.
                if (!rows.isEmpty())
                    return;
                for (QWidget *widget : QApplication::topLevelWidgets()) {
                    auto *dialog = qobject_cast<DisassemblyWindow *>(widget);
                    auto *tree = dialog ? dialog->findChild<QTreeWidget *>() : nullptr;
                    // The window can be up before its rows are, so an empty tree is left for a
                    // later call.
                    if (!tree || tree->topLevelItemCount() == 0)
                        continue;
                    for (int row = 0; row < tree->topLevelItemCount(); ++row) {
                        const QTreeWidgetItem *item = tree->topLevelItem(row);
                        // Symbol, bytes and instruction, in the form the comparisons below expect.
                        // Column 0 is not compared.
                        rows.append(item->text(1) + QLatin1Char('|') + item->text(2)
                                    + QLatin1Char('|') + item->text(3));
                    }
                    // A current row could be drawn highlighted in the picture, so there must be
                    // none.
                    current = tree->currentItem() != nullptr;

                    // The field is found by its object name, which has to stay the same in the
                    // dialog.
                    function
                        = dialog->findChild<QLineEdit *>(QStringLiteral("symbolLineEdit"))->text();
                }
            }),
        0);
    // The watch refers to this function's local variables, so it must not outlive them.
    Screenshots::setPictureWatch({});

    QCOMPARE(rows.size(), 208);
    QCOMPARE(rows.at(18), QStringLiteral("<+73>|ba 00 00 00 00|mov\t$0x0,%edx"));
    // An instruction without operands has no trailing tab, unlike the mov above.
    QCOMPARE(rows.at(14), QStringLiteral("<+59>|48 98|cltq"));
    QCOMPARE(rows.at(207), QStringLiteral("<+814>|c3|retq"));
    QVERIFY(!current);
    QCOMPARE(function, QStringLiteral("sweep1d"));
    const QImage picture(mWork.filePath(QStringLiteral("kiv_disassembly_dialog.png")));
    QVERIFY(!picture.isNull());
    // The corner pixel is the frame's border and the next one its title bar, which shows that the
    // picture was framed.
    QCOMPARE(QColor(picture.pixel(0, 0)), QColor(49, 76, 102));
    QCOMPARE(QColor(picture.pixel(2, 3)), QColor(85, 152, 215));
    QCOMPARE(picture.width(), 722);
    // The last row shown is whole: it ends where the listing does.
    QVERIFY(lowest.isValid());
    // QRect's bottom is the last line inside it: in a viewport 400 high, a row 20 high starting at
    // 380 ends at 399. A cut row would end lower.
    QCOMPARE(lowest.bottom(), viewportHeight - 1);
}

SCENE_TEST_MAIN(tst_DisassemblyScene)
#include "tst_disassemblyscene.moc"
