/*
 * Reads and writes settings as text: a header line, then bracketed blocks of "key = value" lines.
 * Reading goes block by block, and the header line that ends one block is handed back to start the
 * next. Writing passes block names and couples through refusal() and leaves out those it gives a
 * reason against.
 */
#include "common/config/configfile.h"

#include <QTextStream>

namespace ConfigFile {

// This is the header write() puts out; the legacy one is only accepted when reading.
const QString header = QStringLiteral("Config File");
const QString legacyHeader = QStringLiteral("KIV Config File");

namespace {

const QString versionBlock = QStringLiteral("version");
const QChar lineFeed = QLatin1Char('\n');
const QChar carriageReturn = QLatin1Char('\r');

bool hasLineBreak(const QString &text)
{
    return text.contains(lineFeed) || text.contains(carriageReturn);
}

// Reads the couples of one block up to the next block header, which is
// returned in *next (null at the end of the stream).
ConfigCouples readBlock(QTextStream &stream, bool keepCase, QString *next)
{
    ConfigCouples couples;
    next->clear();
    QString raw;
    while (stream.readLineInto(&raw)) {
        const QString line = makeLine(raw);
        if (line.isEmpty())
            continue;
        if (isBlockHeader(line)) {
            *next = line;
            return couples;
        }
        // Only the first "=" separates: "args = a=b" gives the key "args" and the value "a=b".
        // That is why refusal() turns down "=" in a key but not in a value.
        const int separator = line.indexOf(QLatin1Char('='));
        QString key;
        QString value;
        // A line without "=" is its own value. The value keeps its case even when the key is
        // lower-cased below, so "Verbose" can become "verbose" with the value "Verbose".
        if (separator < 0) {
            key = line;
            value = line;
        } else {
            key = line.left(separator).trimmed();
            value = line.mid(separator + 1).trimmed();
        }
        if (!keepCase)
            key = key.toLower();
        // "key =" still enters its key, with a null value.
        if (value.isEmpty())
            value = QString();
        couples.insert(key, value);
    }
    return couples;
}

// A refused couple is skipped alone, and the rest of its block is still written.
void writeCouples(QTextStream &stream, const QString &block, const ConfigCouples &couples,
                  QStringList *refused)
{
    for (auto it = couples.cbegin(); it != couples.cend(); ++it) {
        const QString why = refusal(block, it.key(), it.value());
        if (!why.isEmpty()) {
            if (refused)
                refused->append(why);
            continue;
        }
        stream << it.key() << " = " << it.value() << '\n';
    }
}

} // namespace

bool isHeader(const QString &line)
{
    return line == header || line == legacyHeader;
}

QString makeLine(const QString &line)
{
    // "#" marks a comment only at the start of the trimmed line; "a = b # c" keeps "b # c" as its
    // value.
    const QString trimmed = line.trimmed();
    if (trimmed.startsWith(QLatin1Char('#')))
        return QString();
    return trimmed;
}

bool isBlockHeader(const QString &line)
{
    return !line.isEmpty() && line.at(0) == QLatin1Char('[');
}

QString readBlockHeader(const QString &line)
{
    // The first and the last character go, whatever the last one is.
    if (line.size() < 2)
        return QString(QLatin1String(""));
    // "[Version]" gives "version". The names compared in keepsKeyCase() and write() must therefore
    // be in lower case.
    return line.mid(1, line.size() - 2).toLower();
}

bool isKeyValue(const QString &line)
{
    return !line.isEmpty();
}

bool keepsKeyCase(const QString &block)
{
    return block == QLatin1String("template variables")
        || block == QLatin1String("signal dispositions")
        || block == QLatin1String("remote launch host settings");
}

bool readHeader(QTextStream &stream)
{
    QString line;
    if (!stream.readLineInto(&line))
        return false;
    // A byte-order mark decoded into the text (not by the stream) is no part
    // of the header.
    if (line.startsWith(QChar(0xFEFF)))
        line.remove(0, 1);
    return isHeader(line);
}

ConfigMap readMapFromTextStream(QTextStream &stream)
{
    ConfigMap map;
    // Holds the header line of the block to read next. A header line is never empty, so null can
    // only mean that none is left.
    QString pending;
    QString raw;
    // Outside any block: find the first block header.
    while (pending.isNull() && stream.readLineInto(&raw)) {
        const QString line = makeLine(raw);
        if (isBlockHeader(line))
            pending = line;
    }
    while (!pending.isNull()) {
        const QString block = readBlockHeader(pending);
        QString next;
        ConfigCouples couples = readBlock(stream, keepsKeyCase(block), &next);
        map.insert(block, std::move(couples));
        pending = next;
    }
    return map;
}

bool parse(const QString &text, ConfigMap *map)
{
    QString copy = text;
    QTextStream stream(&copy, QIODevice::ReadOnly);
    // A wrong or absent header returns before *map is assigned, so the caller's map stays as it
    // was.
    if (!readHeader(stream))
        return false;
    *map = readMapFromTextStream(stream);
    return true;
}

// Gives the reason why the text could not be read back as it was, or a null string when it can be
// written.
QString refusal(const QString &block, const QString &key, const QString &value)
{
    if (hasLineBreak(block))
        return QStringLiteral("block \"%1\" holds a line break").arg(block.simplified());
    if (hasLineBreak(key))
        return QStringLiteral("key \"%1\" in block \"%2\" holds a line break")
            .arg(key.simplified(), block);
    // The key "a=b" with the value "c" would be read back as "a" with "b = c"; a leading "[" would
    // open a block and a leading "#" would hide the line.
    if (key.contains(QLatin1Char('=')) || key.trimmed().startsWith(QLatin1Char('['))
        || key.trimmed().startsWith(QLatin1Char('#')))
        return QStringLiteral("key \"%1\" in block \"%2\" cannot be read back").arg(key, block);
    if (hasLineBreak(value))
        return QStringLiteral("the value of key \"%1\" in block \"%2\" holds a line break")
            .arg(key, block);
    return QString();
}

void write(QTextStream &stream, const ConfigMap &map, QStringList *refused)
{
    // The version block goes first whatever its place in the map, so the loop below passes over
    // it.
    const ConfigCouples version = map.value(versionBlock);
    stream << header << "\n\n";
    stream << '[' << versionBlock << "]\n";
    stream << "version = " << version.value(QStringLiteral("version")) << '\n';
    stream << "type = " << version.value(QStringLiteral("type")) << '\n';
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it.key() == versionBlock)
            continue;
        // The empty key and value pass each check, so this tests the block's name alone; a refused
        // name drops the whole block with one reason.
        const QString why = refusal(it.key(), QString(), QString());
        if (!why.isEmpty()) {
            if (refused)
                refused->append(why);
            continue;
        }
        stream << "\n[" << it.key() << "]\n";
        writeCouples(stream, it.key(), it.value(), refused);
    }
}

QString toText(const ConfigMap &map, QStringList *refused)
{
    QString text;
    QTextStream stream(&text, QIODevice::WriteOnly);
    write(stream, map, refused);
    stream.flush();
    return text;
}

} // namespace ConfigFile
