// The text a process scan on another host sends back (process list items,
// one value a line) and the folding of arguments into one command line and
// back. Each item read is written and read again to the same item; folded
// arguments split back into the same arguments, and escaped text unescapes
// to the same text.
//
// Input: text, read as process list items one after the other, as a typed
// command line, as arguments separated by zero characters, and as text to
// escape.

#include "fuzzsupport.h"

#include "common/utils/parseargs.h"
#include "common/utils/processlistitem.h"
#include "common/utils/stringutils.h"

#include <QTextStream>

namespace {

QString toText(const ProcessListItem &item)
{
    QString text;
    QTextStream out(&text, QIODevice::WriteOnly);
    out << item;
    out.flush();
    return text;
}

QString shown(const QStringList &args)
{
    QStringList quoted;
    for (const QString &arg : args)
        quoted.append(QLatin1Char('<') + arg + QLatin1Char('>'));
    return quoted.join(QLatin1Char(' '));
}

void readItems(QString text)
{
    QTextStream in(&text, QIODevice::ReadOnly);
    // A few items are enough to reach every state of the reader.
    for (int i = 0; i < 16 && !in.atEnd(); ++i) {
        ProcessListItem item;
        in >> item;
        item.getJobWlmID();
        item.getJobIDPid();
        const QString jobId = item.getJobID();
        ProcessListItem::getPalsHeadNode(jobId);
        ProcessListItem::getPalsPbsID(jobId);
        ProcessListItem::getPMIxHost(jobId);
        ProcessListItem::getPMIxPid(jobId);
        ProcessListItem::getPMIxNamespace(jobId);
        ProcessListItem::getFluxJobInfo(jobId).toString();

        QString written = toText(item);
        ProcessListItem again;
        QTextStream back(&written, QIODevice::ReadOnly);
        back >> again;
        fuzz::check(again == item, "a process list item reads back to the same item", written,
                    toText(again));
    }
}

void foldArguments(const QStringList &args)
{
    const QString line = StringUtils::escapeAndFoldCommandLineArguments(args, true);
    const QStringList back = parseArgs(line);
    fuzz::check(back == args, "folded arguments split back into the same arguments", shown(args),
                shown(back) + QLatin1String(" from ") + line);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    readItems(text);

    foldArguments(parseArgs(text));
    foldArguments(text.split(QChar(0)));

    const QString unescaped
        = StringUtils::unescapeSpecialCharacters(StringUtils::escapeSpecialCharacters(text));
    fuzz::check(unescaped == text, "escaped text unescapes to the same text", text, unescaped);
    StringUtils::unescapeSpecialCharacters(text);
    return 0;
}
