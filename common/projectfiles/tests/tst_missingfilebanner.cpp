/*
 * Builds the widget shown for a source file that cannot be found and checks its layout, the width
 * of its path field, its file chooser and its signals. Each test makes its own widget, reaches the
 * children by object name and watches signals through QSignalSpy. Input goes in as synthetic
 * clicks and presses that are handled before the call returns, so results are compared at once. A
 * subclass replaces the file chooser, so no window waits for a user. Slots ending in _data supply
 * the rows for the slot of the same name.
 */
#include "common/projectfiles/missingfilewidget.h"
#include "indexfixture.h"

#include <QDir>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Records what the chooser is asked and answers from a field.
class ScriptedBanner : public MissingFileWidget
{
public:
    using MissingFileWidget::MissingFileWidget;
    // A null string plays the part of a cancelled chooser.
    QString answer;
    // Caption, directory and filter, in that order, of the latest call only, since each call
    // overwrites the list.
    QStringList asked;

protected:
    QString chooseFile(const QString &caption, const QString &directory,
                       const QString &filter) override
    {
        asked = QStringList {caption, directory, filter};
        return answer;
    }
};

} // namespace

class tst_MissingFileBanner : public QObject
{
    Q_OBJECT

private slots:
    void widgetTree();
    void pathFieldWidth_data();
    void pathFieldWidth();
    void chooser_data();
    void chooser();
    void navigationButtons_data();
    void navigationButtons();
};

void tst_MissingFileBanner::widgetTree()
{
    const QString path = QStringLiteral("/build/src/gone.c");
    MissingFileWidget banner(path);
    QVERIFY(qobject_cast<QFrame *>(&banner));
    QCOMPARE(banner.windowTitle(), QStringLiteral("Form"));
    // Read before the widget is shown, so this is the size the form sets and not one a window
    // manager chose.
    QCOMPARE(banner.size(), QSize(591, 312));
    QCOMPARE(banner.backgroundRole(), QPalette::Base);

    auto *label = banner.findChild<QLabel *>("label");
    QVERIFY(label);
    QVERIFY(label->wordWrap());
    QCOMPARE(label->text(),
             QStringLiteral("A source file could not be found in its original location: "));
    auto *field = banner.findChild<QLineEdit *>("fileLineEdit");
    QVERIFY(field);
    QCOMPARE(banner.pathEdit(), field);
    QCOMPARE(field->text(), path);
    QVERIFY(field->isReadOnly());
    QVERIFY(!field->hasMouseTracking());
    QVERIFY(!field->acceptDrops());
    QCOMPARE(field->focusPolicy(), Qt::TabFocus);
    // One brush is the reference for the three colour groups below, so the read-only field must
    // keep the button colour whether its window is active, inactive or disabled.
    const QBrush button = field->palette().brush(QPalette::Current, QPalette::Button);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        QCOMPARE(field->palette().brush(group, QPalette::Base), button);
    QCOMPARE(banner.findChild<QPushButton *>("browsePushButton")->text(),
             QStringLiteral("&Browse..."));
    QCOMPARE(banner.findChild<QPushButton *>("helpPushButton")->text(), QStringLiteral("&Help"));
    // The search covers nested children too, so a further push button anywhere in the widget fails
    // here.
    QCOMPARE(banner.findChildren<QPushButton *>().size(), 2);

    // Top to bottom: the label, the path row, the help row, a spacer.
    auto *column = banner.findChild<QVBoxLayout *>("verticalLayout");
    QVERIFY(column);
    QCOMPARE(column->count(), 4);
    // A layout item answers only for its own kind: widget(), layout() and spacerItem() return null
    // for the others. These checks therefore test the kind of each entry as well as its place.
    QCOMPARE(column->itemAt(0)->widget(), label);
    auto *pathRow = banner.findChild<QHBoxLayout *>("horizontalLayout");
    auto *helpRow = banner.findChild<QHBoxLayout *>("horizontalLayout_2");
    QCOMPARE(column->itemAt(1)->layout(), pathRow);
    QCOMPARE(column->itemAt(2)->layout(), helpRow);
    QVERIFY(column->itemAt(3)->spacerItem());
    QCOMPARE(pathRow->itemAt(0)->widget(), field);
    // The stretch gives the field the spare width of its row, up to the maximum that
    // pathFieldWidth() checks.
    QCOMPARE(pathRow->stretch(0), 1);
    QCOMPARE(pathRow->itemAt(1)->widget()->objectName(), QStringLiteral("browsePushButton"));
    QVERIFY(pathRow->itemAt(2)->spacerItem());
    QCOMPARE(helpRow->itemAt(0)->widget()->objectName(), QStringLiteral("helpPushButton"));
    QVERIFY(helpRow->itemAt(1)->spacerItem());
}

void tst_MissingFileBanner::pathFieldWidth_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("short") << "x.c";
    QTest::newRow("long") << "/very/deep/tree/of/directories/that/goes/on/and/on/solver.c";
    // No text has an advance of 0, so the field may be at most 50 pixels wide.
    QTest::newRow("empty") << QString();
}

void tst_MissingFileBanner::pathFieldWidth()
{
    QFETCH(QString, path);
    MissingFileWidget banner(path);
    // The wide window leaves spare room in the row, so the field's maximum is what has to hold it
    // back.
    banner.resize(3000, 300);
    banner.show();
    // Showing the window makes the layout assign real widths; before that, width() would say
    // little.
    QVERIFY(QTest::qWaitForWindowExposed(&banner));
    QLineEdit *field = banner.pathEdit();
    const int limit = field->fontMetrics().horizontalAdvance(path) + 50;
    QCOMPARE(field->maximumWidth(), limit);
    QVERIFY(field->width() <= limit);
}

void tst_MissingFileBanner::chooser_data()
{
    QTest::addColumn<bool>("directoryExists");
    QTest::addColumn<QString>("answer");
    QTest::newRow("existing directory, chosen") << true << "/copy/abx.c";
    QTest::newRow("missing directory, chosen") << false << "/copy/x.c";
    // The answer must be null and not just empty, because chooser() tests isNull() to decide
    // whether a signal is due.
    QTest::newRow("cancelled") << true << QString();
}

void tst_MissingFileBanner::chooser()
{
    QFETCH(bool, directoryExists);
    QFETCH(QString, answer);
    QTemporaryDir dir;
    LocalFilesPortal portal;
    portal.createServices();
    // The scope holds a pointer to the portal, so it is declared later and destroyed first.
    PortalScope scope(&portal);
    // The name "gone" is not created in the temporary directory, so this path is missing for
    // certain. The chooser must then get an empty start directory.
    const QString where = directoryExists ? dir.path() : dir.filePath("gone");
    ScriptedBanner banner(where + "/x.c");
    banner.answer = answer;
    QSignalSpy selected(&banner, &MissingFileWidget::localPathSelected);
    banner.findChild<QPushButton *>("browsePushButton")->click();
    // The chooser puts "*" in front of the filter: it offers files whose
    // names end with the missing file's name.
    QCOMPARE(banner.asked,
             (QStringList {"Missing Source File x.c", directoryExists ? where : QString(), "x.c"}));
    QCOMPARE(selected.count(), answer.isNull() ? 0 : 1);
    if (!answer.isNull())
        QCOMPARE(selected.first().first().toString(), answer);
    // The banner keeps showing the path it was made for.
    QCOMPARE(banner.pathEdit()->text(), where + "/x.c");
}

void tst_MissingFileBanner::navigationButtons_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("back");
    QTest::addColumn<int>("forward");
    // The button travels as an int, a type Qt Test can store without further registration, and is
    // cast back when used.
    QTest::newRow("back") << int(Qt::BackButton) << 1 << 0;
    QTest::newRow("forward") << int(Qt::ForwardButton) << 0 << 1;
    QTest::newRow("left") << int(Qt::LeftButton) << 0 << 0;
}

void tst_MissingFileBanner::navigationButtons()
{
    QFETCH(int, button);
    QFETCH(int, back);
    QFETCH(int, forward);
    MissingFileWidget banner("/src/x.c");
    QSignalSpy backSpy(&banner, &MissingFileWidget::goBackInNavigationHistory);
    QSignalSpy forwardSpy(&banner, &MissingFileWidget::goForwardInNavigationHistory);
    QSignalSpy selected(&banner, &MissingFileWidget::localPathSelected);
    QSignalSpy help(&banner, &MissingFileWidget::launchAssistant);
    QTest::mousePress(&banner, Qt::MouseButton(button));
    QCOMPARE(backSpy.count(), back);
    QCOMPARE(forwardSpy.count(), forward);
    QVERIFY(selected.isEmpty());
    QVERIFY(help.isEmpty());
    // The handler is also called directly, as its return value says whether it took the press. The
    // left button has 0 + 0 expected signals, so it must return false.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), Qt::MouseButton(button),
                      Qt::MouseButton(button), Qt::NoModifier);
    QCOMPARE(banner.handleForwardBackwardMouseButtons(&press), back + forward > 0);

    banner.findChild<QPushButton *>("helpPushButton")->click();
    QCOMPARE(help.first().first().toString(),
             QStringLiteral("kiv/source_code/finding_lost_source_files.html"
                            "#finding-lost-source-files"));
}

// Widgets need the QApplication this macro creates. The moc include after it is required because a
// Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(tst_MissingFileBanner)
#include "tst_missingfilebanner.moc"
