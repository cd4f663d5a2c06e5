#include "common/tasks/loadtagsindextask.h"

#include "common/streams/logger.h"
#include "common/utils/indexentry.h"
#include "platform/kiv-util/internstringcache.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace {

const QString idKey = QStringLiteral("####loadTagsIndexTaskId####");

// The end of the address field.
const QString addressEnd = QStringLiteral(";\"\t");

} // namespace

LoadTagsIndexTask::LoadTagsIndexTask()
{
    registerQVariantMultiMap();
    IndexEntry::registerMetaType();
}

QVariant LoadTagsIndexTask::failureReturnValue() const
{
    QVariantMultiMap result;
    result.insert(QStringLiteral("loadTagsIndexTaskId"), mId);
    return QVariant::fromValue(result);
}

void LoadTagsIndexTask::pause(int msecs)
{
    QMutexLocker lock(&mPauseMutex);
    mPause.wait(&mPauseMutex, static_cast<unsigned long>(msecs));
}

QString LoadTagsIndexTask::parseReturnType(const QString &pattern, const QString &name)
{
    for (const char *word : {"elemental", "function", "subroutine"}) {
        if (QLatin1String(word).contains(name, Qt::CaseInsensitive))
            return QString();
    }
    int p = pattern.indexOf(name);
    if (p < 0) {
        const int scope = name.lastIndexOf(QLatin1String("::"));
        if (scope < 0)
            return QString();
        p = pattern.indexOf(name.mid(scope + 2));
        if (p < 0)
            return QString();
    }
    if (p >= 3 && pattern.midRef(p - 2, 2) == QLatin1String("::")) {
        if (p == 3) {
            p = 0;
        } else {
            // Back over the qualifier, template arguments included.
            int depth = 0;
            int start = 0;
            for (int i = p - 3; i >= 1; --i) {
                const QChar ch = pattern.at(i);
                if (depth <= 0 && ch.isSpace()) {
                    start = i;
                    break;
                }
                if (ch == QLatin1Char('>'))
                    ++depth;
                else if (ch == QLatin1Char('<'))
                    --depth;
            }
            p = start;
        }
    }
    static const QRegularExpression keywords(
        QStringLiteral("\\b(elemental|function|subroutine|program)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression specifiers(QStringLiteral(
        "\\b(.*\\{|template\\s+<.*>|__attribute__\\s*\\(\\(.*\\)\\)|static|inline|"
        "extern(\\s+\"C\")?|public:|protected:|private:)\\s*($|\\b)"));
    QString text = pattern.left(p);
    text.remove(keywords);
    text.remove(specifiers);
    return text.simplified();
}

QVariant LoadTagsIndexTask::doTask()
{
    emit statusTextUpdate(mQuick ? tr("Loading file list...") : tr("Loading index..."));
    const QDir tagsDir = QFileInfo(mTagsFilename).absoluteDir();
    QFile file(mTagsFilename);
    const QString openError = tr("Could not open the source file index:\n%1").arg(mTagsFilename);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        abort(openError, QString());
    qint64 lineCount = 1;
    {
        char buffer[65536];
        qint64 got;
        bool pending = false;
        while ((got = file.read(buffer, sizeof buffer)) > 0) {
            for (qint64 i = 0; i < got; ++i) {
                if (buffer[i] == '\n')
                    ++lineCount;
            }
            pending = buffer[got - 1] != '\n';
        }
        if (pending)
            ++lineCount;
    }
    file.close();
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        abort(openError, QString());

    QSet<QString> files;
    // Resolved file paths by their text in the tags file.
    QHash<QString, QString> resolved;
    QHash<QString, QSet<IndexEntry>> seen;
    qint64 processed = 0;
    int total = 0;
    bool atEnd = false;
    QByteArray raw;
    while (true) {
        QVariantMultiMap batch;
        int inBatch = 0;
        while (inBatch < BatchSize) {
            if (file.atEnd()) {
                atEnd = true;
                break;
            }
            raw = file.readLine();
            ++processed;
            if (raw.endsWith('\n'))
                raw.chop(1);
            if (raw.startsWith('!') && !raw.startsWith("!_FILE"))
                continue;
            const int firstTab = raw.indexOf('\t');
            if (firstTab < 0)
                continue;
            const QString line = QString::fromLocal8Bit(raw);
            const int tab = line.indexOf(QLatin1Char('\t'));
            if (tab < 0)
                continue;
            const int secondTab = line.indexOf(QLatin1Char('\t'), tab + 1);
            const QString fileField
                = line.mid(tab + 1, secondTab < 0 ? -1 : secondTab - tab - 1);
            auto known = resolved.constFind(fileField);
            if (known == resolved.constEnd()) {
                known = resolved.insert(fileField, InternStringCache::intern(QDir::cleanPath(
                                                       tagsDir.absoluteFilePath(fileField))));
                files.insert(known.value());
            }
            const QString &path = known.value();
            if (line.startsWith(QLatin1String("!_FILE")) || mQuick)
                continue;

            const QString name = line.left(tab);
            const int mark = line.indexOf(addressEnd, tab);
            if (mark < 0)
                continue;
            int number = 0;
            IndexEntry::Type type = IndexEntry::TypeUnknown;
            QString signature;
            bool kept = true;
            bool inModule = false;
            const QVector<QStringRef> fields
                = line.midRef(mark + addressEnd.size()).split(QLatin1Char('\t'));
            for (const QStringRef &field : fields) {
                const int colon = field.indexOf(QLatin1Char(':'));
                const QStringRef key = colon < 0 ? field : field.left(colon);
                const QStringRef value
                    = colon < 0 ? QStringRef() : field.mid(colon + 1).trimmed();
                if (key == QLatin1String("kind")) {
                    type = IndexEntry::typeFromString(value.toString());
                    if (type == IndexEntry::TypeUnknown)
                        qDebug() << "virtual QVariant LoadTagsIndexTask::doTask()"
                                 << "Unknown tag from indexer: " << line;
                } else if (key == QLatin1String("line")) {
                    number = value.toInt();
                } else if (key == QLatin1String("signature")) {
                    signature = value.toString();
                } else if (key == QLatin1String("class") || key == QLatin1String("struct")) {
                    kept = name.contains(value)
                            && (name.contains(QLatin1String("::")) || name.contains(QLatin1Char('.')));
                } else if (key == QLatin1String("program") || key == QLatin1String("module")) {
                    if (!value.isEmpty())
                        inModule = true;
                }
            }
            if (!kept)
                continue;
            if (signature == QLatin1String("( )"))
                signature = QStringLiteral("()");
            QString displayText = name;
            if (type == IndexEntry::TypeFunction && !inModule) {
                displayText += signature.isEmpty() ? QStringLiteral("()") : signature;
                const int caret = line.indexOf(QLatin1String("/^"), tab);
                if (caret >= 0 && caret < mark) {
                    const QString returnType
                        = parseReturnType(line.mid(caret + 2, mark - caret - 2), name);
                    if (!returnType.isEmpty())
                        displayText += QStringLiteral(" : ") + returnType;
                }
            }
            IndexEntry entry;
            entry.name = name;
            entry.displayText = displayText;
            entry.line = number;
            entry.type = type;
            QSet<IndexEntry> &ofFile = seen[path];
            if (ofFile.contains(entry))
                continue;
            ofFile.insert(entry);
            batch.insert(path, QVariant::fromValue(entry));
            ++inBatch;
            ++total;
        }
        if (isCancelled()) {
            file.close();
            return failureReturnValue();
        }
        batch.insert(idKey, mId);
        emit partialResult(QVariant::fromValue(batch));
        emit progressUpdate(int(processed * 100 / lineCount),
                            tr("Loaded %1 entries").arg(total), QString());
        pause(5);
        if (atEnd)
            break;
    }
    file.close();
    QVariantMultiMap result;
    result.insert(QStringLiteral("filesInTagsIndex"), QStringList(files.begin(), files.end()));
    result.insert(QStringLiteral("loadTagsIndexTaskId"), mId);
    pause(200);
    return QVariant::fromValue(result);
}
