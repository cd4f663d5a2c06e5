#pragma once

#include <QtGlobal>

// The editor's icons live in the static resources library; naming its
// registration here makes the linker keep it.
inline void initEditorResources()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(resources);
        return true;
    }();
    Q_UNUSED(registered)
}
