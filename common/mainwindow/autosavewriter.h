#pragma once

#include <QString>

// Writes the automatic session files of this host away from the GUI thread:
// the write replaces the file safely and syncs it to the disk, which can
// take a second on a loaded file system. The bytes are those the portal's
// writeTextFile writes (the text in the local encoding). Writes run one at a
// time in the order given, so the last one given for a file is the one that
// stays; a write still queued when the program ends is done before it exits.
namespace AutoSaveWriter {

// Queues the text for the file; a write of the same file still waiting is
// dropped, as this one replaces it.
void write(const QString &path, const QString &text);

// What a reader of the file finds once every write given for it is done,
// taken instead of the file: true, with the newest text given, while a
// write of it is queued or under way. Those writes are cancelled, or their
// file removed once written, as the reader removes the file it has read.
bool takePending(const QString &path, QString *text);

// True while a write of the file is queued or under way.
bool isPending(const QString &path);

} // namespace AutoSaveWriter
