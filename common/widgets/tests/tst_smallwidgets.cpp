/*
 * Drives the small widgets through calls, clicks and hand-made events, then checks what a caller
 * would see: text, palette, geometry, signals and clipboard. Functions ending in _data fill a
 * table of rows, and the test of the same name runs once per row. The file selector tests queue an
 * answer for the modal dialog first and then click the browse button, because the result is
 * compared right after the click. Widgets live on the stack of their test, so they are gone before
 * the next one starts.
 */
#include "common/widgets/customspinbox.h"
#include "common/widgets/elidedlabel.h"
#include "common/widgets/filedialog.h"
#include "common/widgets/fileselectionwidget.h"
#include "common/widgets/fixedheightproxywidget.h"
#include "common/widgets/flatbutton.h"
#include "common/widgets/linklabel.h"
#include "common/widgets/nobrowsermessagebox.h"

#include "modalanswer.h"

#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

class tst_SmallWidgets : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init before every test function and every data row, not once for the class.
    void init();
    void spinBoxRestoresPalette();
    void spinBoxEnter();
    void fileSelectorQuotes_data();
    void fileSelectorQuotes();
    void fileSelectorCancelKeepsText();
    void fileSelectorIcon();
    void proxyWidget();
    void flatButtonStates_data();
    void flatButtonStates();
    void flatButtonDoesNotToggle();
    void noBrowserBoxCopies();
    void linkLabelLeaveClearsHover();
    void elidedLabel();
};

void tst_SmallWidgets::init()
{
    // Both settings are static calls, so they need no selector object and are in place before a
    // test builds one.
    FileDialog::setAllFilesLocal(true);
    FileDialog::setSourcesLocal(true);
}

// The palette is altered while the box is marked as changed. Unmarking must bring back the whole
// palette from before the mark, so the magenta text set in between is dropped as well.
void tst_SmallWidgets::spinBoxRestoresPalette()
{
    CustomSpinBox box;
    const QPalette original = box.palette();
    box.setChanged(true);
    QCOMPARE(box.palette().color(QPalette::Active, QPalette::Base), QColor(160, 180, 200));
    // The mark may recolour only the active group; a box in an inactive window keeps its usual
    // base colour.
    QCOMPARE(box.palette().color(QPalette::Inactive, QPalette::Base),
             original.color(QPalette::Inactive, QPalette::Base));
    QPalette other = box.palette();
    other.setColor(QPalette::Active, QPalette::Text, Qt::magenta);
    box.setPalette(other);
    box.setChanged(false);
    QCOMPARE(box.palette(), original);
}

void tst_SmallWidgets::spinBoxEnter()
{
    CustomSpinBox box;
    box.setRange(0, 100);
    box.show();
    QSignalSpy enter(&box, &CustomSpinBox::enterPressed);
    // Qt has separate key codes for Enter on the keypad and Return, and both must emit the signal.
    // Only releases are sent, with no press before them, so the signal has to come from the
    // release.
    QTest::keyRelease(&box, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(enter.count(), 1);
    QTest::keyRelease(&box, Qt::Key_Return);
    QCOMPARE(enter.count(), 2);
    // An ordinary key leaves the count at 2.
    QTest::keyRelease(&box, Qt::Key_A);
    QCOMPARE(enter.count(), 2);
}

// The names are relative to a temporary directory that exists only at run time, so %1 holds its
// place in the expected text. A path with a blank is expected in quotes and one without stays
// bare: with /tmp/q as directory, "b c.txt" and "d.txt" give "/tmp/q/b c.txt" /tmp/q/d.txt.
void tst_SmallWidgets::fileSelectorQuotes_data()
{
    // The mode travels as int, so the enum needs no metatype of its own; it is cast back when the
    // selector is built.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("shown");

    QTest::newRow("several") << int(FileSelectionWidget::OpenFiles)
                             << QStringList {"b c.txt", "d.txt"} << "\"%1/b c.txt\" %1/d.txt";
    QTest::newRow("one file") << int(FileSelectionWidget::OpenFile) << QStringList {"d.txt"}
                              << "%1/d.txt";
    QTest::newRow("one file with blank")
        << int(FileSelectionWidget::OpenFile) << QStringList {"b c.txt"} << "\"%1/b c.txt\"";
    QTest::newRow("save") << int(FileSelectionWidget::SaveFile) << QStringList {"new out.txt"}
                          << "\"%1/new out.txt\"";
    QTest::newRow("directory") << int(FileSelectionWidget::ExistingDirectory)
                               << QStringList {"plain"} << "%1/plain";
    QTest::newRow("directory with blank") << int(FileSelectionWidget::ExistingDirectory)
                                          << QStringList {"with blank"} << "\"%1/with blank\"";
}

void tst_SmallWidgets::fileSelectorQuotes()
{
    QFETCH(int, mode);
    QFETCH(QStringList, names);
    QFETCH(QString, shown);

    QTemporaryDir dir;
    // A temporary directory may sit behind a symbolic link. Resolving it first keeps the
    // comparison from failing over two spellings of one path.
    const QString root = QFileInfo(dir.path()).canonicalFilePath();
    for (const QString &name : names) {
        // Directories and files to open must exist before the dialog can accept them. The save row
        // creates nothing, since its name is meant to be new.
        if (mode == FileSelectionWidget::ExistingDirectory) {
            QVERIFY(QDir(root).mkpath(name));
        } else if (mode != FileSelectionWidget::SaveFile) {
            // Opening creates an empty file, and the destructor closes it at the end of this pass.
            QFile file(root + QLatin1Char('/') + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
    }
    FileSelectionWidget selector(FileSelectionWidget::Mode(mode), "Choose Input", root, QString());
    // The answer must be queued before the click. The lambda captures by reference, which holds
    // because names and root outlive the click that runs it.
    answerNextModal<QFileDialog>(this, [&](QFileDialog *dialog) {
        // Several files are entered as one line of quoted names, "b c.txt" "d.txt", which
        // QFileDialog splits and looks up in its current directory. The line edit is found by the
        // name it has in Qt's own dialog; a native one would have no such child.
        if (names.size() > 1) {
            QStringList quoted;
            for (const QString &name : names)
                quoted << QLatin1Char('"') + name + QLatin1Char('"');
            dialog->findChild<QLineEdit *>("fileNameEdit")->setText(quoted.join(' '));
        } else {
            chooseFileInDialog(dialog, root + QLatin1Char('/') + names.first());
        }
        // accept is protected in QFileDialog but public in QDialog. The cast makes the call
        // compile, and virtual dispatch still runs the file dialog's version.
        static_cast<QDialog *>(dialog)->accept();
    });
    selector.findChild<QPushButton *>("browseButton")->click();
    // arg replaces every %1, so the row with two paths gets the directory in both.
    QCOMPARE(selector.selection(), shown.arg(root));
}

// Rejecting the dialog must leave the earlier text alone, even though "kept" is no path the dialog
// could have returned.
void tst_SmallWidgets::fileSelectorCancelKeepsText()
{
    FileSelectionWidget selector(FileSelectionWidget::OpenFiles, "Open Input", QDir::tempPath(),
                                 QString());
    selector.setSelection("kept");
    answerNextModal<QFileDialog>(this, [](QFileDialog *dialog) { dialog->reject(); });
    selector.findChild<QPushButton *>("browseButton")->click();
    QCOMPARE(selector.selection(), QStringLiteral("kept"));
}

void tst_SmallWidgets::fileSelectorIcon()
{
    FileSelectionWidget selector(FileSelectionWidget::SaveFile, "Save", QString(), QString());
    auto *button = selector.findChild<QPushButton *>("browseButton");
    // The button has an icon in place of a text, so an icon that fails to load would leave it
    // blank; a null pixmap reveals that.
    QVERIFY(button->text().isEmpty());
    QVERIFY(!button->icon().pixmap(16, 16).isNull());
}

// The proxy is checked first without an inner widget, where both hints are zero, and then with
// one, whose hints it passes on unchanged.
void tst_SmallWidgets::proxyWidget()
{
    FixedHeightProxyWidget proxy;
    QCOMPARE(proxy.sizeHint(), QSize(0, 0));
    QCOMPARE(proxy.minimumSizeHint(), QSize(0, 0));
    QEvent request(QEvent::LayoutRequest);
    // sendEvent returns the result of the event handler, so the request must count as handled even
    // with nothing to lay out.
    QVERIFY(QCoreApplication::sendEvent(&proxy, &request));

    // The proxy is the button's parent and deletes it, so the test must not.
    auto *inner = new QPushButton("A button with a text", &proxy);
    proxy.setWidget(inner);
    QCOMPARE(proxy.widget(), inner);
    QCOMPARE(proxy.sizeHint(), inner->sizeHint());
    QCOMPARE(proxy.minimumSizeHint(), inner->minimumSizeHint());
    // A widget that was never shown has its resize event held back. The layout request sent by
    // hand is what makes the inner widget fill the 300 by 80 area.
    proxy.resize(300, 80);
    QVERIFY(QCoreApplication::sendEvent(&proxy, &request));
    QCOMPARE(inner->geometry(), QRect(0, 0, 300, 80));
}

// The rows fix which colour wins when several state flags are set. Being checked beats being
// pressed, pressed beats hover, and hover beats raised; without the enabled flag the disabled
// colour is used. The line is expected for the pressed, checked and hover rows only.
void tst_SmallWidgets::flatButtonStates_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("withPressed");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<bool>("line");

    const int over = QStyle::State_MouseOver;
    const int sunken = QStyle::State_Sunken;
    const int on = QStyle::State_On;
    const int enabled = QStyle::State_Enabled;
    QTest::newRow("pressed") << (enabled | over | sunken) << true << QColor(Qt::red) << true;
    // With no pressed colour set, the sunken colour stands in for it.
    QTest::newRow("pressed without colour")
        << (enabled | over | sunken) << false << QColor(Qt::blue) << true;
    // Same flags as the first row plus State_On: the pressed colour is set but must not be used.
    QTest::newRow("checked, held")
        << (enabled | over | sunken | on) << true << QColor(Qt::blue) << true;
    QTest::newRow("checked") << (enabled | on) << true << QColor(Qt::blue) << true;
    QTest::newRow("hover") << (enabled | over) << true << QColor(Qt::green) << true;
    QTest::newRow("raised") << enabled << true << QColor(Qt::gray) << false;
    QTest::newRow("disabled") << 0 << true << QColor(Qt::black) << false;
}

void tst_SmallWidgets::flatButtonStates()
{
    QFETCH(int, state);
    QFETCH(bool, withPressed);
    QFETCH(QColor, background);
    QFETCH(bool, line);

    FlatButton button;
    button.setSunkenColour(Qt::blue);
    button.setRaisedColour(Qt::gray);
    button.setHoverColour(Qt::green);
    button.setDisabledColour(Qt::black);
    if (withPressed)
        button.setPressedColour(Qt::red);
    QColor chosen;
    // Starts as the opposite of the expected value, so a call that leaves it untouched fails.
    bool drawn = !line;
    button.backgroundFor(QStyle::State(state), &chosen, &drawn);
    QCOMPARE(chosen, background);
    QCOMPARE(drawn, line);

    // Without colours nothing is filled: the parent shows through.
    FlatButton plain;
    // chosen still holds the colour from the first button, so this also shows that the call
    // overwrites an old value with an invalid one.
    plain.backgroundFor(QStyle::State(state), &chosen, &drawn);
    QVERIFY(!chosen.isValid());
}

// A click must leave the checked state as it was, in both directions; only setChecked changes it
// here.
void tst_SmallWidgets::flatButtonDoesNotToggle()
{
    FlatButton button;
    button.setCheckable(true);
    button.click();
    QVERIFY(!button.isChecked());
    button.setChecked(true);
    button.click();
    QVERIFY(button.isChecked());
}

void tst_SmallWidgets::noBrowserBoxCopies()
{
    NoBrowserMessageBox box("https://example.invalid/help");
    QCOMPARE(box.windowTitle(), QStringLiteral("Open URL"));
    QVERIFY(box.text().contains("<a href=\"https://example.invalid/help\">"));
    // show returns at once, unlike exec, so the test can go on to press the buttons itself.
    box.show();
    auto *copy = box.findChild<QPushButton *>("copyButton");
    QVERIFY(copy);
    // Emptied first, so that text left from earlier cannot pass for the copied address.
    QApplication::clipboard()->clear();
    // A button in a message box normally closes it. Copying twice and finding the box still
    // visible shows that this one does not.
    copy->click();
    copy->click();
    QVERIFY(box.isVisible());
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("https://example.invalid/help"));
    box.button(QMessageBox::Ok)->click();
    QVERIFY(!box.isVisible());
}

// The label is never shown; a Leave event sent by hand is enough. QLabel reports an empty link
// when nothing is hovered, and that is what listeners must get when the mouse leaves.
void tst_SmallWidgets::linkLabelLeaveClearsHover()
{
    LinkLabel label("<a href=\"x\">x</a>");
    QSignalSpy hovered(&label, &QLabel::linkHovered);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&label, &leave);
    QCOMPARE(hovered.count(), 1);
    QVERIFY(hovered.first().first().toString().isEmpty());
}

void tst_SmallWidgets::elidedLabel()
{
    const QString text = QStringLiteral("A rather long text that will not fit in a narrow label");
    ElidedLabel label(text);
    QCOMPARE(label.minimumWidth(), 10);
    // The minimum width wins over the requested 1 pixel.
    label.resize(1, 30);
    QCOMPARE(label.width(), 10);

    label.resize(80, 30);
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));
    // repaint paints at once instead of waiting for the event loop, so the shortened text can be
    // read on the next line.
    label.repaint();
    // U+2026 is the single ellipsis character, not three dots.
    QVERIFY(label.elidedText().endsWith(QChar(0x2026)));
    QVERIFY(label.elidedText().size() < text.size());

    // Room for the whole text plus 20 pixels to spare. The full text must return, so shortening
    // may not overwrite the original.
    label.resize(label.fontMetrics().horizontalAdvance(text) + 20, 30);
    label.repaint();
    QCOMPARE(label.elidedText(), text);
}

// QTEST_MAIN supplies main with an application object, which widgets need. The class is declared
// in a .cpp file, so its moc output has to be included after it.
QTEST_MAIN(tst_SmallWidgets)
#include "tst_smallwidgets.moc"
