#include "common/projectfiles/missingfilewidget.h"
#include "indexfixture.h"

#include <QDir>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Records what the chooser is asked and answers from a field.
class ScriptedBanner : public MissingFileWidget
{
public:
    using MissingFileWidget::MissingFileWidget;
    QString answer;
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
    void chooser_data();
    void chooser();
    void navigationButtons_data();
    void navigationButtons();
};

void tst_MissingFileBanner::chooser_data()
{
    QTest::addColumn<bool>("directoryExists");
    QTest::addColumn<QString>("answer");
    QTest::newRow("existing directory, chosen") << true << "/copy/abx.c";
    QTest::newRow("missing directory, chosen") << false << "/copy/x.c";
    QTest::newRow("cancelled") << true << QString();
}

void tst_MissingFileBanner::chooser()
{
    QFETCH(bool, directoryExists);
    QFETCH(QString, answer);
    QTemporaryDir dir;
    LocalFilesPortal portal;
    portal.createServices();
    PortalScope scope(&portal);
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
}

void tst_MissingFileBanner::navigationButtons_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("back");
    QTest::addColumn<int>("forward");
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
    QTest::mousePress(&banner, Qt::MouseButton(button));
    QCOMPARE(backSpy.count(), back);
    QCOMPARE(forwardSpy.count(), forward);
    QSignalSpy help(&banner, &MissingFileWidget::launchAssistant);
    banner.findChild<QPushButton *>("helpButton")->click();
    QCOMPARE(help.first().first().toString(),
             QStringLiteral("kiv/source_code/finding_lost_source_files.html"
                            "#finding-lost-source-files"));
}

QTEST_MAIN(tst_MissingFileBanner)
#include "tst_missingfilebanner.moc"
