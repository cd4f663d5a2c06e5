/*
 * Operates a dialog for editing a list of strings as a user would, with its buttons, its in-place
 * editor and the keyboard, and reads the outcome from stringList. The helpers find the child
 * widgets by object name, so renaming one in the dialog breaks the tests. Where a test sends mouse
 * or key events, it shows the dialog and waits until the window is exposed.
 */
#include "common/widgets/stringlisteditdialog.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

class tst_StringListEditDialog : public QObject
{
    Q_OBJECT

private slots:
    void emptyList();
    void emptyEditRemovesEntry();
    void deleteKeyRemoves();
    void clearEmpties();
    void cancelLeavesList();
};

namespace {
// Gives null for an unknown name; the tests use the result directly, so the name must match.
QPushButton *button(StringListEditDialog &dialog, const char *name)
{
    return dialog.findChild<QPushButton *>(QLatin1String(name));
}

QListView *listView(StringListEditDialog &dialog)
{
    return dialog.findChild<QListView *>(QStringLiteral("listView"));
}

// Types text into the open editor and commits it with Return.
void typeIntoEditor(StringListEditDialog &dialog, const QString &text)
{
    // The view creates the line edit as a child of its viewport only while an entry is being
    // edited, so the add button has to be clicked first.
    auto *editor = listView(dialog)->viewport()->findChild<QLineEdit *>();
    // On failure QVERIFY records the error and returns from this helper only; the calling test
    // runs on.
    QVERIFY(editor);
    editor->setText(text);
    QTest::keyClick(editor, Qt::Key_Return);
}
} // namespace

void tst_StringListEditDialog::emptyList()
{
    // The braces matter: with round ones this line would declare a function instead of a dialog.
    StringListEditDialog dialog {QStringList()};
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(!button(dialog, "removePushButton")->isEnabled());
    QVERIFY(!button(dialog, "clearPushButton")->isEnabled());

    QTest::mouseClick(button(dialog, "addPushButton"), Qt::LeftButton);
    // Adding puts an empty entry into the list at once, before anything is typed, and opens the
    // editor on it.
    QCOMPARE(dialog.stringList(), QStringList {QString()});
    QVERIFY(listView(dialog)->viewport()->findChild<QLineEdit *>());
    QVERIFY(button(dialog, "clearPushButton")->isEnabled());
    // An empty entry waits already: nothing more is added.
    QTest::mouseClick(button(dialog, "addPushButton"), Qt::LeftButton);
    QCOMPARE(dialog.stringList().size(), 1);
}

// Entries are added twice. The first is filled and stays; the second is committed empty and must
// vanish, taking the list from three entries back to two.
void tst_StringListEditDialog::emptyEditRemovesEntry()
{
    StringListEditDialog dialog {QStringList {QStringLiteral("malloc_wrapper")}};
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTest::mouseClick(button(dialog, "addPushButton"), Qt::LeftButton);
    typeIntoEditor(dialog, QStringLiteral("my_alloc"));
    // The delegate commits at the next turn of the event loop.
    QTRY_COMPARE(dialog.stringList(),
             (QStringList {QStringLiteral("malloc_wrapper"), QStringLiteral("my_alloc")}));

    // Filled, the last entry lets the button add again; left empty, it goes.
    QTest::mouseClick(button(dialog, "addPushButton"), Qt::LeftButton);
    QCOMPARE(dialog.stringList().size(), 3);
    typeIntoEditor(dialog, QString());
    QTRY_COMPARE(dialog.stringList(),
             (QStringList {QStringLiteral("malloc_wrapper"), QStringLiteral("my_alloc")}));
}

void tst_StringListEditDialog::deleteKeyRemoves()
{
    StringListEditDialog dialog {QStringList {QStringLiteral("a"), QStringLiteral("b")}};
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QListView *view = listView(dialog);
    // Selects the second row, which is what enables the remove button.
    view->setCurrentIndex(view->model()->index(1, 0));
    QVERIFY(button(dialog, "removePushButton")->isEnabled());
    // Backspace must not remove anything; only Delete takes the current entry "b" out.
    QTest::keyClick(view, Qt::Key_Backspace);
    QCOMPARE(dialog.stringList().size(), 2);
    QTest::keyClick(view, Qt::Key_Delete);
    QCOMPARE(dialog.stringList(), QStringList {QStringLiteral("a")});
}

// The dialog is never shown: enabled states and click work on hidden widgets too. The clear button
// has to be disabled once nothing is left to clear.
void tst_StringListEditDialog::clearEmpties()
{
    StringListEditDialog dialog {QStringList {QStringLiteral("a"), QStringLiteral("b")}};
    QPushButton *clear = button(dialog, "clearPushButton");
    QVERIFY(clear->isEnabled());
    clear->click();
    QVERIFY(dialog.stringList().isEmpty());
    QVERIFY(!clear->isEnabled());
}

void tst_StringListEditDialog::cancelLeavesList()
{
    const QStringList original {QStringLiteral("a")};
    StringListEditDialog dialog(original);
    // From here the dialog's list differs from the caller's, so a cancel that wrote back would
    // show in original.
    dialog.setStringList(QStringList {QStringLiteral("b")});
    dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))
        ->button(QDialogButtonBox::Cancel)
        ->click();
    // The dialog was never run with exec; the Cancel button alone must set the result.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(original, QStringList {QStringLiteral("a")});
}

QTEST_MAIN(tst_StringListEditDialog)
#include "tst_stringlisteditdialog.moc"
