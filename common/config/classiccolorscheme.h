#pragma once

#include "platform/texteditor/schemes/colorscheme.h"

#include <QCoreApplication>

// The editor's built-in colour scheme, used when no style file can be loaded:
// the library's defaults with a few styles emphasised.
class ClassicColorScheme : public TextEditor::ColorScheme
{
    Q_DECLARE_TR_FUNCTIONS(ClassicColorScheme)

public:
    ClassicColorScheme();
};
