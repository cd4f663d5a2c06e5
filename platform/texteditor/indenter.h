#pragma once

#include <QChar>

class QTextBlock;
class QTextDocument;

namespace TextEditor {

struct TabSettings;

// Brace-based indentation: a line after an opening brace goes one step in,
// a line that starts with a closing brace comes back to its partner's level.
class Indenter
{
public:
    virtual ~Indenter() = default;

    virtual bool isElectricCharacter(QChar c) const;
    // Sets the leading white space of the block; typedChar is the character
    // just typed, or null when the whole block is re-indented.
    virtual void indentBlock(QTextDocument *document, const QTextBlock &block, QChar typedChar,
                             const TabSettings &tabSettings);
};

} // namespace TextEditor
