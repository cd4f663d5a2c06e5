#pragma once

#include <QByteArray>
#include <QString>

// The one place where a path's text becomes the bytes the system calls take
// and back. On Linux a file name is its bytes in the local 8-bit encoding: a
// composed and a decomposed spelling of "café" name two different files, so
// the text is never normalised. Only macOS, whose file system stores every
// name decomposed, gets its names decomposed on the way out and composed on
// the way in.
QByteArray pathToBytes(const QString &path);
QString pathFromBytes(const QByteArray &bytes);
// The variable's value as a path; null when it is not set.
QString pathFromEnvironment(const char *name);
