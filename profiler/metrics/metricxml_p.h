#pragma once

#include <QCoreApplication>
#include <QSet>
#include <QString>
#include <QXmlStreamWriter>

class QXmlStreamReader;

// Helpers the readers and writers of the metric definition file share.
namespace metricxml {

inline QString tr(const char *text)
{
    return QCoreApplication::translate("MetricDefinitions", text);
}

inline void setError(QString *error, const QString &message)
{
    if (error)
        *error = message;
}

inline QLatin1String latin(const char *text)
{
    return QLatin1String(text);
}

// Text of the file. A reader turns a carriage return in text into a line
// feed; written as a character reference it comes back as it was.
inline void writeText(QXmlStreamWriter &writer, const QString &text)
{
    int start = 0;
    for (int cr = text.indexOf(QLatin1Char('\r')); cr >= 0;
         cr = text.indexOf(QLatin1Char('\r'), start)) {
        writer.writeCharacters(text.mid(start, cr - start));
        writer.writeEntityReference(QStringLiteral("#13"));
        start = cr + 1;
    }
    writer.writeCharacters(text.mid(start));
}

inline void writeTextElement(QXmlStreamWriter &writer, QLatin1String name, const QString &text)
{
    writer.writeStartElement(name);
    writeText(writer, text);
    writer.writeEndElement();
}

// While a file is read on a worker thread its warnings are held back: true
// (noted for the reading) when this thread holds them. The file is then
// read again on the thread that asked, where they come in file order.
bool holdWarning();

// Holds the warnings of this thread for as long as it lives.
class WarningHold
{
public:
    WarningHold();
    ~WarningHold();
    WarningHold(const WarningHold &) = delete;
    WarningHold &operator=(const WarningHold &) = delete;

    bool warned() const { return m_warned; }
    void note() { m_warned = true; }

private:
    WarningHold *m_outer;
    bool m_warned = false;
};

// While it lives, the metrics this thread reads from definition files share
// their equal texts: the units, types, colours and settings that most
// metrics of a catalogue have in common are then one text each, so that
// the catalogue is smaller and quicker to copy, stream and free.
class TextPool
{
public:
    TextPool();
    ~TextPool();
    TextPool(const TextPool &) = delete;
    TextPool &operator=(const TextPool &) = delete;

    // The pool of this thread, or null.
    static TextPool *current();
    // Replaces text with an equal one seen before.
    void share(QString &text);

private:
    TextPool *m_outer;
    QSet<QString> m_texts;
};

// The definition file the reader reads, or "<unknown>".
QString fileName(const QXmlStreamReader &reader);
// "<prefix><file>:<line>: Skipping unexpected element: <name>", with the
// file and line only when withPlace.
void warnSkipping(const QXmlStreamReader &reader, const char *prefix, bool withPlace = true);

} // namespace metricxml
