#pragma once

#include <QString>

#include <functional>

class CodeEditor;
class CodeEditorBaseWidget;

namespace version_control {
class AnnotationController;
class Manager;
} // namespace version_control

// The version-control annotation column of a code editor, as the editor
// drives it: it is told which file the editor shows and when the text no
// longer matches the repository. The version-control front end, which
// stands above the editor, draws the column and registers how one is made.
class EditorAnnotationColumn
{
public:
    virtual ~EditorAnnotationColumn() = default;

    virtual void setLocalPath(const QString &localPath) = 0;
    virtual bool setEnabled(bool enabled) = 0;
    // The front end's controller that draws this column.
    virtual version_control::AnnotationController *controller() = 0;

    // Makes the column of an editor for a version-control manager, a child
    // of the editor's base widget.
    using Maker = std::function<EditorAnnotationColumn *(
        version_control::Manager *manager, CodeEditor *editor, CodeEditorBaseWidget *baseEditor)>;
    static void setMaker(Maker maker);
    // Null until a maker is registered.
    static EditorAnnotationColumn *make(version_control::Manager *manager, CodeEditor *editor,
                                        CodeEditorBaseWidget *baseEditor);
};
