/*
 * Keeps the callbacks in one process-wide object: each setter moves its argument in over the
 * earlier one, and each getter returns a reference to the stored member, so a later set shows
 * through it.
 */
#include "common/config/confighooks.h"

#include <utility>

namespace {

// Set once at start-up, on the GUI thread, and read there only.
struct Hooks
{
    ConfigHooks::ThreadsHiddenAccess threadsHidden;
    ConfigHooks::Styles styles;
    ConfigHooks::CodeFonts codeFonts;
    ConfigHooks::Note note;
};

Hooks &hooks()
{
    // Built on the first call. Until set, each function is empty, and calling an empty
    // std::function throws, so callers test it first.
    static Hooks sHooks;
    return sHooks;
}

} // namespace

void ConfigHooks::setThreadsHiddenAccess(ThreadsHiddenAccess access)
{
    hooks().threadsHidden = std::move(access);
}

void ConfigHooks::setStyles(Styles styles)
{
    hooks().styles = std::move(styles);
}

void ConfigHooks::setCodeFonts(CodeFonts fonts)
{
    hooks().codeFonts = std::move(fonts);
}

void ConfigHooks::setNote(Note note)
{
    hooks().note = std::move(note);
}

const ConfigHooks::ThreadsHiddenAccess &ConfigHooks::threadsHiddenAccess()
{
    return hooks().threadsHidden;
}

const ConfigHooks::Styles &ConfigHooks::styles()
{
    return hooks().styles;
}

const ConfigHooks::CodeFonts &ConfigHooks::codeFonts()
{
    return hooks().codeFonts;
}

const ConfigHooks::Note &ConfigHooks::note()
{
    return hooks().note;
}
