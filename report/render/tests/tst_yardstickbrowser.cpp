/*
 * Has a headless Chromium open report pages made by gauge::renderYardstickData and checks what the
 * page script leaves behind: the dumped DOM, or in one test the pixels of a screenshot.
 * initTestCase has to succeed first, as it finds the browser and loads the root object the tests
 * start from. Each test then writes a page into a temporary directory with writePage and gives its
 * path to a browser process. The two helpers return an empty string on failure, and the checks
 * that follow reject the result.
 */
#include "report/render/yardstickgeneration.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

// The HTML page as a browser draws it: the page renders itself from the data
// it carries.
class TestYardstickBrowser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void renderedDocument();
    void screenshotShowsTheBars();
    void hostileDataStaysText();
    void valueWithoutNumberHasNoUnit_data();
    void valueWithoutNumberHasNoUnit();

private:
    QString writePage(const QJsonObject &root, const QString &name);
    QString dumpDom(const QString &file);

    QString m_browser;
    // Holds the pages, the screenshot and the browser profile, and is removed together with the
    // test object.
    QTemporaryDir m_dir {QDir::tempPath() + "/yardstick-browser-XXXXXX"};
    // Set in initTestCase and only read afterwards. Tests that need other data change a copy, so
    // they don't depend on the order they run in.
    QJsonObject m_root;
    // The page of the values without a number, drawn once for all rows.
    QString m_unsupportedDom;
};

// Qt Test runs this once before the tests, and a failure here keeps them from running. A missing
// browser therefore fails the run instead of skipping it.
void TestYardstickBrowser::initTestCase()
{
    m_browser = QStandardPaths::findExecutable("chromium");
    QVERIFY2(!m_browser.isEmpty(), "chromium is missing: install it with scripts/install-deps");
    QVERIFY(m_dir.isValid());
    QFile file(QFINDTESTDATA("data/root.json"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    m_root = QJsonDocument::fromJson(file.readAll()).object();
    // Comes from the library and replaces a "headerData" the data file may hold.
    m_root["headerData"] = gauge::yardstickHeaderData();
}

QString TestYardstickBrowser::writePage(const QJsonObject &root, const QString &name)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(gauge::renderYardstickData(YardstickHtml, root));
    return path;
}

// The runs share one profile directory, which works because each caller waits for its browser to
// end before the next one starts. The virtual time budget lets the page's timers run ahead by up
// to 10000 ms before the output is taken.
static QStringList browserArguments(const QString &dir)
{
    // A closed network refuses the browser's own connections; they only slow
    // it down. The sandbox cannot start as root, and only then is it turned off.
    QStringList arguments {"--headless",
                           "--disable-gpu",
                           "--disable-quic",
                           "--no-first-run",
                           "--disable-background-networking",
                           "--disable-component-update",
                           "--disable-sync",
                           "--user-data-dir=" + dir + "/profile",
                           "--virtual-time-budget=10000"};
    if (::geteuid() == 0)
        arguments << "--no-sandbox";
    return arguments;
}

QString TestYardstickBrowser::dumpDom(const QString &file)
{
    QProcess process;
    process.start(m_browser,
                  browserArguments(m_dir.path())
                      << "--dump-dom" << QUrl::fromLocalFile(file).toString());
    // False stands for a browser that could not start as well as for one still running after 90
    // seconds. In the second case the QProcess destructor kills it.
    if (!process.waitForFinished(90000))
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

void TestYardstickBrowser::renderedDocument()
{
    const QString dom = dumpDom(writePage(m_root, "report.html"));
    QVERIFY2(!dom.isEmpty(), "the browser wrote no document");
    QVERIFY2(!dom.contains("JavaScript is not running"), qPrintable(dom.left(4000)));
    QVERIFY2(dom.contains("<title>wave_c - Yardstick</title>"), qPrintable(dom.left(2000)));
    QCOMPARE(dom.count(QRegularExpression("<tr id=\"summary-entry-")), 3);
    QVERIFY(dom.contains("<tr id=\"summary-entry-compute\">"));
    // Two subsections are visible; they stand side by side, then one clear.
    QCOMPARE(dom.count("class=\"subsection\""), 2);
    const int mpi = dom.indexOf("id=\"subsection-mpi\"");
    // A missing "mpi" gives index -1 and fails here, so the next check can rely on the position.
    // That one looks for the first clearing div after "cpu" and wants it behind "mpi", which
    // proves that none stands between the two.
    QVERIFY(mpi > dom.indexOf("id=\"subsection-cpu\""));
    QVERIFY(dom.indexOf("<div class=\"clear\"></div>", dom.indexOf("id=\"subsection-cpu\"")) > mpi);
    const int radar = dom.indexOf("<div id=\"time_radar\">");
    QVERIFY(radar >= 0);
    // The drawing has to follow the opening tag directly: the tag is 21 characters long, so "<svg"
    // must be found at radar + 21.
    QCOMPARE(dom.indexOf("<svg", radar), radar + int(strlen("<div id=\"time_radar\">")));
    QVERIFY(dom.contains("legend_axis2"));
    // The detail toggle names its row in data, not in script.
    QVERIFY(dom.contains("data-detail=\"Scalar detail\""));
    QVERIFY(!dom.contains("onclick"));
}

void TestYardstickBrowser::screenshotShowsTheBars()
{
    const QString page = writePage(m_root, "shot.html");
    const QString shot = m_dir.filePath("shot.png");
    QProcess process;
    process.start(m_browser,
                  browserArguments(m_dir.path())
                      << "--window-size=1280,2000"
                      << "--hide-scrollbars"
                      << "--screenshot=" + shot << QUrl::fromLocalFile(page).toString());
    QVERIFY(process.waitForFinished(90000));
    QImage image(shot);
    QVERIFY2(!image.isNull(), "no screenshot");
    // Holds as long as one page pixel is one image pixel. The bar size that the threshold below
    // rests on needs the same scale.
    QCOMPARE(image.size(), QSize(1280, 2000));
    // The colour of "cpu" [207, 70, 50] as the page script converts it.
    const QColor cpu(38, 136, 217);
    // Every second pixel in both directions is looked at, a quarter of the image. A bar of 146 by
    // 32 pixels gives 73 * 16 = 1168 samples, so 500 leaves room for text or edges that cover part
    // of it.
    int matching = 0;
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - cpu.red()) <= 3 && qAbs(c.green() - cpu.green()) <= 3
                && qAbs(c.blue() - cpu.blue()) <= 3)
                ++matching;
        }
    }
    // The summary's CPU bar alone is 146 by 32 pixels.
    QVERIFY2(matching > 500, qPrintable(QString::number(matching)));
}

void TestYardstickBrowser::hostileDataStaysText()
{
    // QJsonObject hands out nested objects by value, so each changed level has to be put back into
    // its parent, from the inside out.
    QJsonObject root = m_root;
    QJsonObject data = root["data"].toObject();
    QJsonObject details = data["applicationDetails"].toObject();
    // Written raw, this would end the script element that carries the data, and the failing image
    // would then change the title. The notes below try the same with a script element of their
    // own.
    details["commandLine"] = "</script><img src=x onerror=\"document.title='owned'\">";
    details["notes"] = "<script>document.title='owned'</script>";
    data["applicationDetails"] = details;
    root["data"] = data;
    const QString dom = dumpDom(writePage(root, "hostile.html"));
    // An unchanged title shows that neither text ran, and the escaped form below shows that the
    // text was still drawn.
    QVERIFY(dom.contains("<title>wave_c - Yardstick</title>"));
    QVERIFY(!dom.contains("owned</title>"));
    QVERIFY(dom.contains("&lt;/script&gt;&lt;img src=x"));
}

void TestYardstickBrowser::valueWithoutNumberHasNoUnit_data()
{
    // "row" is the start of a table row's id and "text" what that row reads once its tags are
    // gone. Entities stay as the dump writes them, hence &lt; and &gt;.
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("text");
    QTest::newRow("percentage") << "subsection-metric-vector"
                                << "Vector &lt;ops&gt; not supported";
    // The counterpart: a value that is present on the same page keeps its number and its percent
    // sign.
    QTest::newRow("percentage with a number") << "subsection-metric-scalar"
                                              << "Scalar 40.0%";
    QTest::newRow("number, binary prefixes") << "subsection-metric-memoryused"
                                             << "Memory used not supported";
    QTest::newRow("number, decimal prefixes") << "subsection-metric-rate"
                                              << "Rate not supported";
}

// A value the profile does not hold reads "not supported", and no unit
// follows it, as in the text report.
void TestYardstickBrowser::valueWithoutNumberHasNoUnit()
{
    QFETCH(QString, row);
    QFETCH(QString, text);
    // QTest calls this function once per data row. The first call draws the page and the later
    // ones reuse it; if the browser wrote nothing, the string stays empty and the next row tries
    // again.
    if (m_unsupportedDom.isEmpty()) {
        QJsonObject root = m_root;
        QJsonObject data = root["data"].toObject();
        QJsonObject cpu = data["cpu"].toObject();
        cpu["vector"] = QJsonValue::Null;
        cpu["memory"] = QJsonValue::Null;
        data["cpu"] = cpu;
        QJsonObject mpi = data["mpi"].toObject();
        mpi["rate"] = QJsonValue::Null;
        data["mpi"] = mpi;
        root["data"] = data;
        m_unsupportedDom = dumpDom(writePage(root, "unsupported.html"));
        QVERIFY2(!m_unsupportedDom.isEmpty(), "the browser wrote no document");
    }
    // The row's id is made from its name, which may add to it.
    const QRegularExpression element(
        QStringLiteral("<tr id=\"%1[^\"]*\">(.*?)</tr>").arg(QRegularExpression::escape(row)));
    // The dot does not match a line break, so the whole row has to stand on one line of the dump.
    const QRegularExpressionMatch match = element.match(m_unsupportedDom);
    QVERIFY2(match.hasMatch(), qPrintable(row));
    QString shown = match.captured(1);
    // Tags become blanks, not nothing, so that the texts of neighbouring cells stay apart. After
    // runs of blanks are joined, "Scalar 40.0 %" loses the one before the sign and reads "Scalar
    // 40.0%".
    shown.replace(QRegularExpression("<[^>]*>"), " ");
    shown = shown.simplified();
    shown.replace(" %", "%");
    QCOMPARE(shown, text);
}

// No GUI application is needed: the browser is a process of its own, and QImage works without one.
QTEST_GUILESS_MAIN(TestYardstickBrowser)
#include "tst_yardstickbrowser.moc"
