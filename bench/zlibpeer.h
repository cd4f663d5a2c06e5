#pragma once

// The plain peers of the gzip paths: one gzip member inflated or deflated
// by zlib on one thread. With an output array the whole result is kept
// there; without one it goes through a 1 MiB buffer and is dropped, so that
// a peer over a gigabyte needs no gigabyte of memory.

#include <QByteArray>

#include <zlib.h>

#include <vector>

namespace zlibpeer {

// Runs step (inflate or deflate) until it returns other than Z_OK, the
// output going into out, doubled whenever it is full, or through a dropped
// 1 MiB buffer. Gives the last return; out is cut to the output's size.
template<typename Step> int run(z_stream &stream, QByteArray *out, Step step)
{
    std::vector<char> scratch(out ? 0 : 1 << 20);
    int ret = Z_OK;
    do {
        if (out) {
            if (stream.total_out == uLong(out->size()))
                out->resize(out->size() * 2);
            stream.next_out = reinterpret_cast<Bytef *>(out->data()) + stream.total_out;
            stream.avail_out = uInt(uLong(out->size()) - stream.total_out);
        } else {
            stream.next_out = reinterpret_cast<Bytef *>(scratch.data());
            stream.avail_out = uInt(scratch.size());
        }
        ret = step(&stream);
    } while (ret == Z_OK);
    if (out)
        out->resize(int(stream.total_out));
    return ret;
}

} // namespace zlibpeer

// The content's size, or -1 when the member does not inflate to its end.
// sizeHint is the room the output array starts with.
inline qint64 zlibInflate(const QByteArray &packed, QByteArray *out = nullptr,
                          int sizeHint = 1 << 20)
{
    z_stream stream {};
    inflateInit2(&stream, 31);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed.constData()));
    stream.avail_in = uInt(packed.size());
    if (out)
        out->resize(qMax(sizeHint, 1));
    const int ret = zlibpeer::run(stream, out, [](z_stream *s) { return inflate(s, Z_NO_FLUSH); });
    const qint64 total = qint64(stream.total_out);
    inflateEnd(&stream);
    return ret == Z_STREAM_END ? total : -1;
}

// The packed size; with an output array the member is kept there.
inline qint64 zlibDeflate(const QByteArray &data, QByteArray *out = nullptr)
{
    z_stream stream {};
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    if (out)
        out->resize(qMax(int(deflateBound(&stream, uLong(data.size()))), 1));
    zlibpeer::run(stream, out, [](z_stream *s) { return deflate(s, Z_FINISH); });
    const qint64 total = qint64(stream.total_out);
    deflateEnd(&stream);
    return total;
}
