/*
 * Stores the given highlighter settings by assignment and flags the database as initialized.
 */
#include "mimedatabase.h"

namespace TextEditor {

void MimeDatabase::initializeSyntaxHighlighting(const HighlighterSettings &settings)
{
    m_settings = settings;
    m_initialized = true;
}

} // namespace TextEditor
