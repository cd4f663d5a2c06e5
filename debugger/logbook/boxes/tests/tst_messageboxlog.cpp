// The logbook's record of a message box, and the style's standard icons on
// the messages and stops of the logbook.
#include "debugger/logbook/boxes/messageboxlog.h"

#include <QMessageBox>
#include <QtTest>

namespace {
bool samePicture(const QPixmap &a, const QPixmap &b)
{
    return !a.isNull() && a.toImage() == b.toImage();
}
} // namespace

class TestMessageBoxLog : public QObject
{
    Q_OBJECT

private slots:
    void typeFromIcon_data();
    void typeFromIcon();
    void ownPicture();
    void markupIsStripped();
    void noBox();
    void standardIcons();
};

void TestMessageBoxLog::typeFromIcon_data()
{
    QTest::addColumn<int>("icon");
    QTest::addColumn<int>("type");
    QTest::newRow("none") << int(QMessageBox::NoIcon) << 24;
    QTest::newRow("question") << int(QMessageBox::Question) << 25;
    QTest::newRow("information") << int(QMessageBox::Information) << 26;
    QTest::newRow("warning") << int(QMessageBox::Warning) << 27;
    QTest::newRow("critical") << int(QMessageBox::Critical) << 28;
}

// The icon is the box's own picture, whatever the type's would be.
void TestMessageBoxLog::typeFromIcon()
{
    QFETCH(int, icon);
    QFETCH(int, type);
    QMessageBox box(QMessageBox::Icon(icon), QStringLiteral("Title"), QStringLiteral("plain"));
    const QPixmap own = box.iconPixmap();
    box.setDetailedText(QStringLiteral("the details"));
    const LogMessage message = MessageBoxLog::convert(&box);
    QCOMPARE(int(message.type()), type);
    QVERIFY(message.isMsgBox());
    QCOMPARE(message.text(), QStringLiteral("plain"));
    QCOMPARE(message.details(), QStringLiteral("the details"));
    QVERIFY(message.ranks().isEmpty());
    QCOMPARE(message.icon().toImage(), own.toImage());
}

// A picture of the box's own makes it a box without an icon, with that
// picture.
void TestMessageBoxLog::ownPicture()
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Title"), QStringLiteral("mine"));
    QPixmap own(5, 7);
    own.fill(Qt::green);
    box.setIconPixmap(own);
    const LogMessage message = MessageBoxLog::convert(&box);
    QCOMPARE(message.type(), LogMessage::NoIcon);
    QVERIFY(samePicture(message.icon(), own));
}

void TestMessageBoxLog::markupIsStripped()
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("T"), QStringLiteral("a<br>b"));
    QCOMPARE(MessageBoxLog::convert(&box).text(), QStringLiteral("a\nb"));
    box.setText(QStringLiteral("<p><b>bold</b> text</p><p>next</p>"));
    QCOMPARE(MessageBoxLog::convert(&box).text(), QStringLiteral("bold text\n\nnext"));
    // Text that only looks like markup is kept.
    box.setText(QStringLiteral("x < y"));
    QCOMPARE(MessageBoxLog::convert(&box).text(), QStringLiteral("x < y"));
    // A box told its text is plain keeps it as written.
    box.setTextFormat(Qt::PlainText);
    box.setText(QStringLiteral("x<b>1 & y\nnext"));
    QCOMPARE(MessageBoxLog::convert(&box).text(), QStringLiteral("x<b>1 & y\nnext"));
}

void TestMessageBoxLog::noBox()
{
    const LogMessage message = MessageBoxLog::convert(nullptr);
    QCOMPARE(message.type(), LogMessage::Undefined);
    QVERIFY(message.text().isEmpty());
}

// Linked with the boxes, the logbook's messages get the style's pictures.
void TestMessageBoxLog::standardIcons()
{
    QVERIFY(samePicture(LogMessage::create(LogMessage::Info, QStringLiteral("i"), {}).icon(),
                        QMessageBox::standardIcon(QMessageBox::Information)));
    QVERIFY(LogMessage::create(LogMessage::RemoveBreakpoint, QStringLiteral("r"), {}).icon().isNull());
    LogStop fatal(QStringLiteral("<what> got SIGKILL"), CompactSet<int>(0));
    fatal.setStopReason(LogStop::FatalSignal);
    QVERIFY(samePicture(fatal.icon(), QMessageBox::standardIcon(QMessageBox::Critical)));
    LogStop snapshot(QStringLiteral("<what> paused"), CompactSet<int>(0));
    snapshot.setStopReason(LogStop::Signal);
    snapshot.setStopReason(LogStop::Snapshot);
    QVERIFY(samePicture(snapshot.icon(), QMessageBox::standardIcon(QMessageBox::Warning)));
}

QTEST_MAIN(TestMessageBoxLog)
#include "tst_messageboxlog.moc"
