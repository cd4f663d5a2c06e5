#include <QDirIterator>
#include <QFile>
#include <QImageReader>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

// Every compiled-in resource that product code names by a literal ":/"
// path can be opened, and a picture can be read as one: a name missing from
// every resource file leaves a button blank or with its text only.
class TestResourceNames : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void everyNamedResourceOpens();
};

namespace {

struct Use
{
    QString name;
    QString where;
};

// The literal names in the product folders' sources (tests left out).
// Names put together at run time (ending in "/" or holding "%") are not
// whole names and are left out too.
QList<Use> namedResources()
{
    static const QRegularExpression quoted(QStringLiteral("\"(:/[^\"\\\\]*)\""));
    static const QRegularExpression designer(QStringLiteral(">(:/[^<]+)<"));
    const QString root = QStringLiteral(STRIX_SOURCE_DIR);
    QList<Use> uses;
    QSet<QString> seen;
    for (const QString &folder :
         QStringLiteral(STRIX_PRODUCT_FOLDERS).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        QDirIterator files(root + QLatin1Char('/') + folder,
                           {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.ui")},
                           QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            const QString relative = path.mid(root.size() + 1);
            if (relative.contains(QLatin1String("/tests/")) || seen.contains(relative))
                continue;
            seen.insert(relative);
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(file.readAll());
            const QRegularExpression &form = path.endsWith(QLatin1String(".ui")) ? designer : quoted;
            auto matches = form.globalMatch(text);
            while (matches.hasNext()) {
                const QRegularExpressionMatch match = matches.next();
                const QString name = match.captured(1);
                if (name.endsWith(QLatin1Char('/')) || name.contains(QLatin1Char('%')))
                    continue;
                const int line = text.leftRef(match.capturedStart()).count(QLatin1Char('\n')) + 1;
                uses.append({name, QStringLiteral("%1:%2").arg(relative).arg(line)});
            }
        }
    }
    return uses;
}

bool isPicture(const QString &name)
{
    for (const char *suffix : {".png", ".xpm", ".svg", ".jpg", ".gif", ".bmp"}) {
        if (name.endsWith(QLatin1String(suffix), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

void TestResourceNames::initTestCase()
{
    // This folder's resource files are in a static library: each is kept
    // only when named here.
    Q_INIT_RESOURCE(resources);
    Q_INIT_RESOURCE(kiv);
    Q_INIT_RESOURCE(platformembeddedicons);
    Q_INIT_RESOURCE(remarks);
    Q_INIT_RESOURCE(reportlibs);
    Q_INIT_RESOURCE(yardstickcustom);
}

void TestResourceNames::everyNamedResourceOpens()
{
    const QList<Use> uses = namedResources();
    // The walk found the sources: a wrong folder list would pass vacuously.
    QVERIFY2(uses.size() > 50, qPrintable(QString::number(uses.size())));
    QStringList missing;
    for (const Use &use : uses) {
        QFile file(use.name);
        if (!file.open(QIODevice::ReadOnly)) {
            missing << use.where + QStringLiteral(": ") + use.name;
            continue;
        }
        if (!isPicture(use.name))
            continue;
        QImageReader reader(use.name);
        if (reader.read().isNull())
            missing << use.where + QStringLiteral(": ") + use.name
                            + QStringLiteral(" (no picture: ") + reader.errorString()
                            + QLatin1Char(')');
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(TestResourceNames)
#include "tst_resourcenames.moc"
