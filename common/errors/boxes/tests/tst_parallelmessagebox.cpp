/*
 * Checks ParallelMessageBox by itself, without a handler: the text it builds, its buttons, its
 * signals and what it writes to the logbook. Reports arrive through ref() and addProcessSet(),
 * which only mark the text as out of date; it is rebuilt by the event loop or by currentText().
 * Tests therefore read currentText() for the final text and text() where the delay itself matters.
 * The fixture is renewed for each test because the offline setting decides whether a box answers
 * and logs itself.
 */
#include "common/errors/boxes/parallelmessagebox.h"
#include "common/errors/tests/errortestsupport.h"
#include "debugger/logbook/logmessage.h"
#include "testing/errorfixture.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

class TestParallelMessageBox : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_fixture = std::make_unique<ErrorFixture>(); }
    void cleanup() { m_fixture.reset(); }

    // Follows one box through its prefixes. The first ref() adds nothing, the second gives
    // "repeated 2 times". An empty process set changes nothing, and as soon as a process is known
    // the process list takes the place of the count.
    void repeats()
    {
        ParallelMessageBox box(nullptr);
        box.setMessage(QStringLiteral("msg"), QMessageBox::Warning);
        box.ref();
        QCOMPARE(box.currentText(), QStringLiteral("msg"));
        box.ref();
        QCOMPARE(box.currentText(), QStringLiteral("(Message repeated 2 times.)\n\nmsg"));
        box.addProcessSet(CompactSet<int>());
        QCOMPARE(box.currentText(), QStringLiteral("(Message repeated 2 times.)\n\nmsg"));
        box.addProcessSet(rankSet(0, 8));
        QCOMPARE(box.currentText(), QStringLiteral("Processes 0-7: \n\nmsg"));
        box.addProcessSet(rankSet(0, 1));
        // A new message starts afresh: ranks 0 to 7 collected for the old one are forgotten, so
        // only rank 3, added afterwards, is listed, in the singular form.
        box.setMessage(QStringLiteral("other"), QMessageBox::Warning);
        box.addProcessSet(rankSet(3, 4));
        QCOMPARE(box.currentText(), QStringLiteral("Process 3: \n\nother"));
    }

    // In rich text the line breaks that separate the prefix from a plain message would collapse,
    // so the prefix becomes a paragraph of its own and the message follows unchanged.
    void richTextPrefixIsOwnEscapedParagraph()
    {
        ParallelMessageBox box(nullptr);
        box.setMessage(QStringLiteral("<b>bad</b> thing"), QMessageBox::Critical);
        // setMessage() was called without a format, so the box has recognised the markup by
        // itself.
        QCOMPARE(box.textFormat(), Qt::RichText);
        box.addProcessSet(rankSet(0, 8));
        QCOMPARE(box.currentText(),
                 QStringLiteral("<p style='white-space:pre;'>Processes 0-7: </p><b>bad</b> thing"));
    }

    // A thousand ranks reporting one after another must cost one rebuild, not a thousand. The
    // additions are collected and the text is built when control returns to the event loop.
    void updatesOncePerTurn()
    {
        ParallelMessageBox box(nullptr);
        box.setMessage(QStringLiteral("msg"), QMessageBox::Warning);
        for (int rank = 0; rank < 1000; ++rank)
            box.addProcessSet(rankSet(rank, rank + 1));
        // Nothing rebuilt yet: the text waits for the event loop.
        QCOMPARE(box.text(), QStringLiteral("msg"));
        QCoreApplication::processEvents();
        // Read with text() on purpose: currentText() would do the rebuild itself and hide a
        // missing update.
        QCOMPARE(box.text(), QStringLiteral("Processes 0-999: \n\nmsg"));
    }

    void extraButtonAndClear()
    {
        ParallelMessageBox box(nullptr);
        box.setMessage(QStringLiteral("msg"), QMessageBox::Warning);
        box.addExtraButton(QStringLiteral("Switch"));
        const QList<QAbstractButton *> buttons = box.buttons();
        // The extra button comes with a Cancel button, so the user can also decline the offered
        // action.
        QCOMPARE(buttons.size(), 2);
        QVERIFY(box.button(QMessageBox::Cancel));
        QAbstractButton *extra = nullptr;
        for (QAbstractButton *b : buttons) {
            if (b->text() == QLatin1String("Switch"))
                extra = b;
        }
        QVERIFY(extra);
        QSignalSpy spy(&box, &ParallelMessageBox::extraButtonClicked);
        extra->click();
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("Switch"));

        // clear() must bring the box back to its initial state for reuse: the extra button and
        // Cancel go, a lone OK returns and the text is empty.
        box.clear();
        QCOMPARE(box.buttons().size(), 1);
        QVERIFY(box.button(QMessageBox::Ok));
        QVERIFY(box.text().isEmpty());
    }

    // Setting help again after clear() must leave exactly one Help button, and an empty page must
    // take it away. helpButton() has to be null whenever there is none, because callers use it as
    // a pointer.
    void helpButtonOnce()
    {
        ParallelMessageBox box(nullptr);
        box.setMessage(QStringLiteral("msg"), QMessageBox::Warning);
        box.setHelp(QStringLiteral("page.html"));
        QVERIFY(box.helpButton());
        QSignalSpy spy(&box, &ParallelMessageBox::launchAssistant);
        box.helpButton()->click();
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("page.html"));
        box.clear();
        QVERIFY(!box.helpButton());
        box.setHelp(QStringLiteral("page.html"));
        int helpButtons = 0;
        // The comparison gives true or false and adds 1 or 0, so the sum is the number of Help
        // buttons.
        for (QAbstractButton *b : box.buttons())
            helpButtons += box.buttonRole(b) == QMessageBox::HelpRole;
        QCOMPARE(helpButtons, 1);
        box.setHelp(QString());
        QVERIFY(!box.helpButton());
    }

    // The signal comes from the destructor, when the receiver can no longer use the box; it
    // carries the key so that an owner can still find its entry. A box that never got a key has no
    // entry and stays silent.
    void deletingCarriesKey()
    {
        auto box = std::make_unique<ParallelMessageBox>(nullptr);
        box->setKey(QStringLiteral("k"));
        QSignalSpy spy(box.get(), &ParallelMessageBox::deleting);
        box.reset();
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("k"));

        auto unkeyed = std::make_unique<ParallelMessageBox>(nullptr);
        QSignalSpy none(unkeyed.get(), &ParallelMessageBox::deleting);
        unkeyed.reset();
        QCOMPARE(none.count(), 0);
    }

    // Without a user the box must close by itself, report OK as its result and leave one log entry
    // with its full text, severity and ranks.
    void offlineAnswersItselfAndLogs()
    {
        m_fixture->setOffline(true);
        QList<LogMessage> logged;
        // The lambda refers to a local list while the receiver, the test object, lives on; the
        // connection is therefore cut before the function ends.
        QMetaObject::Connection c = connect(Logbook::instance(), &Logbook::messageLogged, this,
                                            [&logged](const LogMessage &m) { logged.append(m); });
        ParallelMessageBox box(nullptr);
        box.setMessage(QStringLiteral("offline msg"), QMessageBox::Warning);
        box.addProcessSet(rankSet(2, 3));
        QSignalSpy finished(&box, &QDialog::finished);
        box.show();
        // The answer is given from the event loop, which this macro keeps running while it waits.
        QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 10000);
        QCOMPARE(finished.at(0).at(0).toInt(), int(QMessageBox::Ok));
        QVERIFY(!box.isVisible());
        // Checked for exactly one entry, since showing, answering and closing must not each write
        // their own.
        QCOMPARE(logged.size(), 1);
        QCOMPARE(logged.at(0).text(), QStringLiteral("Process 2: \n\noffline msg"));
        QCOMPARE(logged.at(0).type(), LogMessage::Warning);
        QCOMPARE(logged.at(0).ranks(), rankSet(2, 3));
        disconnect(c);
    }

    void goneWhileShown_data()
    {
        QTest::addColumn<bool>("offline");
        QTest::addColumn<bool>("withItsWindow");
        QTest::addColumn<int>("logs");

        // Nobody answers a box of a run without a user that goes before its
        // answer, as the window is torn down: it is logged as it goes.
        QTest::newRow("offline, with its window") << true << true << 1;
        QTest::newRow("offline, by itself") << true << false << 1;
        // A user has seen it.
        QTest::newRow("with a user, with its window") << false << true << 0;
    }

    // Destroys a box that is still open, either directly or through its parent window. No event
    // loop runs between show() and the deletion, so the automatic answer cannot come first and the
    // entry has to be written as the box goes.
    void goneWhileShown()
    {
        QFETCH(bool, offline);
        QFETCH(bool, withItsWindow);
        QFETCH(int, logs);

        m_fixture->setOffline(offline);
        QList<LogMessage> logged;
        QMetaObject::Connection c = connect(Logbook::instance(), &Logbook::messageLogged, this,
                                            [&logged](const LogMessage &m) { logged.append(m); });
        auto window = std::make_unique<QWidget>();
        window->show();
        // Created with plain new because the window owns it and deletes it as a child. Deleted
        // directly, it leaves its parent first, so the window does not delete it again.
        auto *box = new ParallelMessageBox(window.get());
        box->setMessage(QStringLiteral("going msg"), QMessageBox::Critical);
        box->addProcessSet(rankSet(1, 2));
        box->show();
        QVERIFY(box->isVisible());
        if (withItsWindow)
            window.reset();
        else
            delete box;
        QCOMPARE(logged.size(), logs);
        if (logs > 0) {
            QCOMPARE(logged.at(0).text(), QStringLiteral("Process 1: \n\ngoing msg"));
            QCOMPARE(logged.at(0).type(), LogMessage::Critical);
            QCOMPARE(logged.at(0).ranks(), rankSet(1, 2));
        }
        // Needed before the captured list goes out of scope, since the logbook and the test object
        // outlive it.
        disconnect(c);
    }

private:
    std::unique_ptr<ErrorFixture> m_fixture;
};

QTEST_MAIN(TestParallelMessageBox)
#include "tst_parallelmessagebox.moc"
