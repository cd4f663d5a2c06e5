/*
 * Holds the host's constructor and destructor; the rest is abstract or signals.
 */
#include "common/editor/editorhost.h"

EditorHost::EditorHost(QObject *parent)
    : QObject(parent)
{
}

EditorHost::~EditorHost() = default;
