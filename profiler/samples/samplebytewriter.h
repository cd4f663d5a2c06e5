#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <cstring>
#include <limits>
#include <vector>

class LUMPSVModelItem;
class LineMetrics;
class Sample;
class SampleValue;
class ScalarMetric;

// Writes samples straight into UTF-8 bytes, exactly as Sample::writeXml does
// through an auto-formatting QXmlStreamWriter (indented by four spaces) into
// a text that is encoded once at the end; without the stream writer's work
// per call, this is several times cheaper, so profiles save at the speed of
// their compression.
//
// The writer stands where the stream writer stands after the end tag of an
// element `depth` levels deep (a sample inside <profile><allsamples>); it
// returns there after each sample. What it does not write itself it leaves
// to Sample::writeXml: GPU kernel and memory-transfer trees, call-tree nodes
// of a class derived from the sample tree's, names that are not plain ASCII,
// and texts holding characters the stream writer refuses (control characters,
// U+FFFE, U+FFFF, lone surrogates). write() then adds nothing and returns
// false, and the caller appends that sample's text from the stream writer.
//
// Trees are written with a work list: chains 100,000 deep need no stack.
//
// The text of a sample grows with the square of its depth (each level is
// indented once more): rather than outgrow one byte array, the writer stops
// once its bytes would pass `limit`, and write() returns false with
// overflowed() true and the bytes of that sample taken back.
class SampleByteWriter
{
public:
    // The most bytes one QByteArray holds, less what Qt keeps for itself.
    static constexpr qint64 largestArray = qint64(std::numeric_limits<int>::max()) - 64;

    explicit SampleByteWriter(int depth, qint64 limit = largestArray);

    // Writes into the storage of an array whose bytes are no longer needed,
    // before anything is written.
    void reuse(QByteArray storage);

    bool write(const Sample &sample);
    bool overflowed() const { return m_overflowed; }
    // Text written elsewhere that leaves the stream writer where a sample
    // leaves it.
    void append(const QByteArray &bytes) { put(bytes.constData(), bytes.size()); }
    QByteArray bytes() const { return QByteArray(m_data, m_size); }
    QByteArray take();

private:
    // The bytes go straight into the array's storage, which grows ahead.
    void put(char c)
    {
        if (m_size == m_capacity)
            grow(1);
        m_data[m_size++] = c;
    }
    void put(const char *text, int size)
    {
        if (size > m_capacity - m_size)
            grow(size);
        std::memcpy(m_data + m_size, text, size_t(size));
        m_size += size;
    }
    void put(const char *text) { put(text, int(std::strlen(text))); }
    // Room for size more bytes, taken.
    char *space(int size)
    {
        if (size > m_capacity - m_size)
            grow(size);
        char *at = m_data + m_size;
        m_size += size;
        return at;
    }
    void grow(int size);

    // The stream writer's own state, kept the same way so that its layout
    // decisions (indenting, "/>" for an empty element) come out the same.
    bool finishStartElement(bool contents);
    void startElement(const char *name, int size);
    template<int N> void startElement(const char (&name)[N]) { startElement(name, N - 1); }
    template<int N> void emptyElement(const char (&name)[N])
    {
        startElement(name, N - 1);
        m_inEmptyElement = true;
    }
    void endElement();
    void indent(int level);
    // Room for about n more bytes; else the sample is refused as too large.
    bool room(qint64 n);

    template<int N> void attributeName(const char (&name)[N])
    {
        put(' ');
        put(name, N - 1);
        put("=\"", 2);
    }
    void endAttribute() { put('"'); }
    template<int N> void textAttribute(const char (&name)[N], const QString &value)
    {
        attributeName(name);
        escaped(value);
        endAttribute();
    }
    template<int N> void intAttribute(const char (&name)[N], qint64 value)
    {
        attributeName(name);
        number(value);
        endAttribute();
    }
    template<int N> void unsignedAttribute(const char (&name)[N], quint64 value)
    {
        attributeName(name);
        number(value);
        endAttribute();
    }
    template<int N> void attributeLatin1(const char (&name)[N], const char *value)
    {
        attributeName(name);
        put(value);
        endAttribute();
    }
    template<int N> void valueAttribute(const char (&name)[N], const SampleValue &value)
    {
        attributeName(name);
        sampleValue(value);
        endAttribute();
    }

    void escaped(const QString &text);
    void plainName(const QString &name);
    void number(qint64 value);
    void number(quint64 value);
    void hexNumber(quint64 value);
    void sampleValue(const SampleValue &value);

    void tree(const LUMPSVModelItem &root);
    void nodeAttributes(const LUMPSVModelItem &node);
    void lineMetricAttributes(const char *prefix, const LineMetrics &metrics);
    void scalarMetric(const ScalarMetric &metric);
    void scalarMetrics(const QMap<QString, ScalarMetric> &metrics);
    void sampleBody(const Sample &sample);

    QByteArray m_out;
    char *m_data = nullptr;
    int m_size = 0;
    int m_capacity = 0;
    // The names of the open elements, the outer ones the caller's (null).
    std::vector<const char *> m_tags;
    std::vector<int> m_tagSizes;
    int m_depth = 0;
    bool m_inStartElement = false;
    bool m_inEmptyElement = false;
    bool m_lastWasStartElement = false;
    bool m_wroteSomething = false;
    qint64 m_limit = largestArray;
    // Something met that only the stream writer writes, or too much text.
    bool m_refused = false;
    bool m_overflowed = false;
};
