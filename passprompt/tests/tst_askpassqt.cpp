/*
 * Drives the dialog inside the test process: the widgets are found by their object names in the
 * form, keys and clicks are simulated, and the printed answer is read back from a file that stands
 * in for standard output. The exit status is read from the dialog, as nothing here connects
 * quitWithStatus(), which would end the test program.
 */
#include "passprompt/askpassqt.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Catches what is written to standard output while it lives.
class StdoutCapture
{
public:
    explicit StdoutCapture(const QString &path)
        : m_path(path)
    {
        // Text buffered before the capture goes to the real output, not into the file.
        std::fflush(stdout);
        // A second descriptor keeps the real output reachable, since dup2() below replaces
        // descriptor 1 itself.
        m_saved = ::dup(STDOUT_FILENO);
        // Truncating lets the rows of a data-driven test share one file name without seeing the
        // previous row's output.
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0) {
            ::dup2(fd, STDOUT_FILENO);
            ::close(fd);
        }
    }
    ~StdoutCapture() { restore(); }

    QByteArray take()
    {
        // Restoring comes first for two reasons: it flushes the last output into the file before
        // the read, and QtTest's own report, which follows, goes to the real output again.
        restore();
        QFile file(m_path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    void restore()
    {
        // Both take() and the destructor end up here; after the first restore m_saved is -1 and
        // the second call does nothing.
        if (m_saved < 0)
            return;
        // Flushed while descriptor 1 still refers to the file; after the dup2() the text would
        // miss it.
        std::fflush(stdout);
        ::dup2(m_saved, STDOUT_FILENO);
        ::close(m_saved);
        m_saved = -1;
    }

    QString m_path;
    int m_saved = -1;
};

} // namespace

// The dialog of passprompt, offscreen.
class tst_AskPassQt : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    static QLabel *prompt(AskPassQt &dialog) { return dialog.findChild<QLabel *>("tlText"); }
    static QLineEdit *answer(AskPassQt &dialog) { return dialog.findChild<QLineEdit *>("lePasswd"); }
    static QPushButton *button(AskPassQt &dialog, QDialogButtonBox::StandardButton which)
    {
        // The result is null if the box has no such button, which form() checks for OK, Cancel and
        // Help.
        return dialog.findChild<QDialogButtonBox *>("buttons")->button(which);
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void form()
    {
        // A null prompt, so the label has to keep the text set in the form.
        AskPassQt dialog {QString()};
        QCOMPARE(dialog.objectName(), QStringLiteral("AskPassQt"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("SSH"));
        QCOMPARE(dialog.size(), QSize(425, 153));
        QCOMPARE(dialog.findChild<QLabel *>("label")->text(), QStringLiteral("SSH input prompt"));
        QVERIFY(dialog.findChild<QLabel *>("label")->font().bold());
        QCOMPARE(prompt(dialog)->text(), QStringLiteral("Enter your SSH passphrase:"));
        QCOMPARE(answer(dialog)->echoMode(), QLineEdit::Password);
        for (auto which : {QDialogButtonBox::Ok, QDialogButtonBox::Cancel, QDialogButtonBox::Help})
            QVERIFY(button(dialog, which));
        QCOMPARE(dialog.exitStatus(), 1);
    }

    void promptAndEcho_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("echo");

        QTest::newRow("passphrase") << "Enter passphrase for key '/home/u/.ssh/id_ed25519': "
                                    << "Enter passphrase for key '/home/u/.ssh/id_ed25519': "
                                    << false;
        QTest::newRow("host question")
            << "Are you sure you want to continue connecting (yes/no/[fingerprint])? "
            << "Are you sure you want to continue connecting (yes/no/[fingerprint])? " << true;
        // Only the lower-case "yes/no" switches the echo on.
        QTest::newRow("other case stays hidden") << "Continue (YES/NO)?" << "Continue (YES/NO)?"
                                                 << false;
        // Empty but not null: it replaces the form's default text, unlike the null prompt in
        // form().
        QTest::newRow("empty argument") << "" << "" << false;
        // The tags have to come back unchanged, and the text format checked below makes the label
        // draw them as characters.
        QTest::newRow("markup shown as typed")
            << "<b>Password</b><span style='display:none'>x</span>:"
            << "<b>Password</b><span style='display:none'>x</span>:" << false;
        QTest::newRow("not Latin")
            << QString::fromUtf8("Passwort f\xc3\xbcr \xe7\x94\xa8\xe6\x88\xb7:")
            << QString::fromUtf8("Passwort f\xc3\xbcr \xe7\x94\xa8\xe6\x88\xb7:") << false;
    }
    void promptAndEcho()
    {
        QFETCH(QString, given);
        QFETCH(QString, shown);
        QFETCH(bool, echo);
        AskPassQt dialog(given);
        QCOMPARE(prompt(dialog)->text(), shown);
        QCOMPARE(prompt(dialog)->textFormat(), Qt::PlainText);
        QCOMPARE(answer(dialog)->echoMode(), echo ? QLineEdit::Normal : QLineEdit::Password);
    }

    void hugePromptIsShown()
    {
        // 200000 characters: the label has to keep them all and the window still has to open.
        const QString huge(200000, QLatin1Char('p'));
        AskPassQt dialog(huge);
        dialog.show();
        QCOMPARE(prompt(dialog)->text().size(), huge.size());
        QVERIFY(dialog.isVisible());
    }

    void okPrintsTheAnswer_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("printed");

        QTest::newRow("passphrase") << "s3cret pass" << QByteArray("s3cret pass\n");
        // An empty answer still prints its newline, so the reader gets a complete line.
        QTest::newRow("empty") << "" << QByteArray("\n");
        QTest::newRow("yes") << "yes" << QByteArray("yes\n");
    }
    void okPrintsTheAnswer()
    {
        QFETCH(QString, typed);
        QFETCH(QByteArray, printed);
        AskPassQt dialog {QString()};
        dialog.show();
        QTest::keyClicks(answer(dialog), typed);
        // Started after the typing, so the file holds just what the click on OK causes.
        StdoutCapture capture(m_dir.filePath(QStringLiteral("ok.out")));
        QTest::mouseClick(button(dialog, QDialogButtonBox::Ok), Qt::LeftButton);
        QCOMPARE(capture.take(), printed);
        QCOMPARE(dialog.exitStatus(), 0);
        QVERIFY(!dialog.isVisible());
    }

    void enterAccepts()
    {
        AskPassQt dialog {QString()};
        dialog.show();
        StdoutCapture capture(m_dir.filePath(QStringLiteral("enter.out")));
        QTest::keyClicks(answer(dialog), QStringLiteral("abc"));
        // The key goes to the line edit, not to a button: the dialog's default button has to pick
        // it up.
        QTest::keyClick(answer(dialog), Qt::Key_Return);
        QCOMPARE(capture.take(), QByteArray("abc\n"));
        QCOMPARE(dialog.exitStatus(), 0);
    }

    void cancelAndClosePrintNothing_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("cancel") << true;
        QTest::newRow("close") << false;
    }
    void cancelAndClosePrintNothing()
    {
        // The two rows take different paths: Cancel goes through the button box's rejected signal,
        // the other calls close() directly.
        QFETCH(bool, cancel);
        AskPassQt dialog {QString()};
        dialog.show();
        // Something is typed first, so that there is an answer that could be printed by mistake.
        QTest::keyClicks(answer(dialog), QStringLiteral("secret"));
        StdoutCapture capture(m_dir.filePath(QStringLiteral("cancel.out")));
        if (cancel)
            QTest::mouseClick(button(dialog, QDialogButtonBox::Cancel), Qt::LeftButton);
        else
            dialog.close();
        QCOMPARE(capture.take(), QByteArray());
        QCOMPARE(dialog.exitStatus(), 1);
        QVERIFY(!dialog.isVisible());
    }

    void helpChangesNothing()
    {
        AskPassQt dialog {QString()};
        dialog.show();
        QString title;
        QString text;
        // The help box runs its own event loop and the click on Help returns only when the box is
        // closed. The timer therefore has to be running before the click, and closes the box from
        // within that loop.
        auto *timer = new QTimer(this);
        timer->setInterval(10);
        connect(timer, &QTimer::timeout, this, [&, timer] {
            // Null as long as no message box is open; the timer then tries again 10 ms later.
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            timer->stop();
            timer->deleteLater();
            // Copied before accept(), because the box is destroyed once the call that opened it
            // returns.
            title = box->windowTitle();
            text = box->text();
            box->accept();
        });
        timer->start();
        QTest::mouseClick(button(dialog, QDialogButtonBox::Help), Qt::LeftButton);
        QCOMPARE(title, QStringLiteral("Help"));
        QCOMPARE(text, QStringLiteral("This window shows prompts from OpenSSH when connecting to "
                                      "a remote system."));
        // Closing the help box must neither close the dialog nor count as an answer.
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.exitStatus(), 1);
    }
};

QTEST_MAIN(tst_AskPassQt)
#include "tst_askpassqt.moc"
