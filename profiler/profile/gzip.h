#pragma once

#include <QByteArray>

#include <limits>

// The framing of profile files: one gzip member holding the XML document.
// Neither function throws; any failure gives an empty array.
namespace gzip {

// The most bytes one QByteArray holds (its header and terminating zero
// taken off), so that neither direction ever asks Qt for more.
constexpr qint64 maxArraySize = qint64(std::numeric_limits<int>::max()) - 64;

// One gzip member holding data; empty on failure or when the result would
// be larger than limit. Large inputs are deflated in blocks on the global
// thread pool (as many workers as it allows, the caller being one of them)
// and joined into one deflate stream.
QByteArray gzip(const QByteArray &data, qint64 limit = maxArraySize);

// The content of the gzip member at the start of data (bytes after it are
// ignored); empty for truncated, corrupt or non-gzip input and when the
// content would be larger than limit (a bomb never exhausts memory).
QByteArray ungzip(const QByteArray &data, qint64 limit = maxArraySize);

} // namespace gzip
