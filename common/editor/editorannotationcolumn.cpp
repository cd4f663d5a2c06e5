/*
 * Keeps one process-wide maker function and calls it for each column asked for, so an editor needs
 * no knowledge of the class that draws it.
 */
#include "common/editor/editorannotationcolumn.h"

namespace {

EditorAnnotationColumn::Maker &theMaker()
{
    // Built on first use, so registration does not depend on static initialisation order.
    static EditorAnnotationColumn::Maker maker;
    return maker;
}

} // namespace

void EditorAnnotationColumn::setMaker(Maker maker)
{
    theMaker() = std::move(maker);
}

EditorAnnotationColumn *EditorAnnotationColumn::make(version_control::Manager *manager,
                                                     CodeEditor *editor,
                                                     CodeEditorBaseWidget *baseEditor)
{
    const Maker &maker = theMaker();
    return maker ? maker(manager, editor, baseEditor) : nullptr;
}
