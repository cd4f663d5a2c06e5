#pragma once

#include "platform/texteditor/schemes/colorscheme.h"

class QByteArray;

namespace TextEditor {
namespace Constants {

// The styles beyond the editor's own, which views draw their lines, marks and
// graphs with; a scheme file gives their colours by number.
constexpr TextStyle C_SPECIAL_LINE1 = TextStyle(60);
constexpr int SpecialLineStyleCount = 10;

// The style a name stands for ("LineNumber", "SpecialLine5", ...); 0 for a
// name that is no style, so that a caller falls back to reading the name as a
// colour.
TextStyle styleFromName(const QByteArray &name);

} // namespace Constants
} // namespace TextEditor
