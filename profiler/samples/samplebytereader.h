#pragma once

#include <memory>

class Sample;

// Reads one "sample" element straight from its UTF-8 bytes and builds the
// very sample that Sample::readXml builds from the same bytes, several times
// faster than QXmlStreamReader: a tokenizer of its own for what the writers
// emit (start, end and empty tags, attributes in either quote, the five
// standard entities and character references, blanks between elements, the
// CDATA of "live_threads"); the nodes' own attribute readers, fed through
// QXmlStreamAttributes; and the rarer elements ("metric", the GPU trees)
// handed to their own readers over their bytes alone.
//
// It gives up, returning null, on anything else: comments, processing
// instructions, CDATA elsewhere, other entities, prefixed names, namespace
// declarations, text between elements, an element the sample reader would
// skip, bytes that are not UTF-8 or not XML characters, a failed child
// reader. The caller then reads the same bytes with QXmlStreamReader, so
// that every message and check stays that reader's. The bytes must come from
// a document without an internal DTD subset (which could declare entities or
// default attributes).
//
// Not recursive over depth; allocates nothing sized by a count read from the
// bytes. One object per thread: it keeps its buffers from sample to sample.
class SampleByteReader
{
public:
    SampleByteReader();
    ~SampleByteReader();
    SampleByteReader(const SampleByteReader &) = delete;
    SampleByteReader &operator=(const SampleByteReader &) = delete;

    // The sample whose start tag is at begin (blanks before it passed over),
    // read up to its end tag; *next, when given, is set past that tag. Null
    // when the reader gives up; *next is then left alone.
    std::unique_ptr<Sample> read(const char *begin, const char *end, const char **next = nullptr);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
