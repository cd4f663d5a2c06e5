#pragma once

#include "texteditorsettings.h"

namespace TextEditor {

// Kinds of text by file name, and the syntax highlighting set up from the
// highlighter settings. Editors are built from one shared database.
class MimeDatabase
{
public:
    MimeDatabase() = default;

    // Colouring stays plain; the settings are kept for those who ask.
    void initializeSyntaxHighlighting(const HighlighterSettings &settings);
    const HighlighterSettings &highlighterSettings() const { return m_settings; }
    bool isInitialized() const { return m_initialized; }

private:
    HighlighterSettings m_settings;
    bool m_initialized = false;
};

} // namespace TextEditor
