#pragma once

#include <QByteArray>
#include <QImage>
#include <QPixmap>
#include <QString>

// The picture of a PNG file (or resource), read by Qt's own PNG reader.
// Qt's reader otherwise first loads every image plug-in to ask it about the
// file, which costs the first picture of start-up some milliseconds and a
// PNG never needs. A file that is no PNG after all is read as Qt would. The
// program's own pictures (resources) of the plainest kind are read at once
// by plainPngImage(), without the reader's steps.
QPixmap pngPixmap(const QString &path);

// The pixels of a PNG of the plainest kind, 8-bit RGB or RGBA, not
// interlaced, of no chunk but the header, the data and the end, as Qt's
// reader gives them (ARGB32, or RGB32 without alpha); a null image for any
// other PNG, for damaged bytes (the chunks' checksums are checked) and for
// more than 16M pixels. The inflated data's own checksum is not checked:
// this reads the program's own pictures.
QImage plainPngImage(const QByteArray &png);
