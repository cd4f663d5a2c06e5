#pragma once

#include "common/utils/threadshidden.h"

#include <QString>
#include <QStringList>

#include <functional>

// What the settings store needs of the layers above it: the hidden threads,
// which are one of the session's modes, and the application's styles, the
// code fonts and the notes, which are the windows'. Start-up sets them before
// it makes the store. A run that has not (a test of the store, a run without
// windows) does without: the store keeps the hidden threads itself, applies
// no style, judges no font and warns instead of showing a note.
namespace ConfigHooks {

struct ThreadsHiddenAccess
{
    std::function<ThreadsHidden()> get;
    std::function<void(ThreadsHidden)> set;
};

struct Styles
{
    // The object name of the application's style now.
    std::function<QString()> currentName;
    // Makes the named style the application's; false when no style has the
    // name, and then nothing changed.
    std::function<bool(const QString &name)> apply;
};

struct CodeFonts
{
    // True when the family, at the point size, can show code.
    std::function<bool(const QString &family, int pointSize)> usable;
    // The family for code among the installed ones, the preferred first;
    // empty when none is usable.
    std::function<QString(const QStringList &preferred, int pointSize, int smoothPointSize)> find;
};

// Shows a note with a title and a text without holding up the caller.
using Note = std::function<void(const QString &title, const QString &text)>;

void setThreadsHiddenAccess(ThreadsHiddenAccess access);
void setStyles(Styles styles);
void setCodeFonts(CodeFonts fonts);
void setNote(Note note);

const ThreadsHiddenAccess &threadsHiddenAccess();
const Styles &styles();
const CodeFonts &codeFonts();
const Note &note();

} // namespace ConfigHooks
