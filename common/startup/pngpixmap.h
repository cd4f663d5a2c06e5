#pragma once

#include <QPixmap>
#include <QString>

// The picture of a PNG file (or resource), read by Qt's own PNG reader.
// Qt's reader otherwise first loads every image plug-in to ask it about the
// file, which costs the first picture of start-up some milliseconds and a
// PNG never needs. A file that is no PNG after all is read as Qt would.
QPixmap pngPixmap(const QString &path);
