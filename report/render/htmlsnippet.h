#pragma once

#include <QString>

#include <limits>

namespace gauge {

// How HTML becomes plain text: the column lines are broken at and whether
// runs of white space in text become one space.
class HtmlToTextOptions
{
public:
    HtmlToTextOptions &wrap(int column)
    {
        m_wrapColumn = column;
        return *this;
    }
    HtmlToTextOptions &noWrap()
    {
        m_wrapColumn = std::numeric_limits<int>::max();
        return *this;
    }
    HtmlToTextOptions &collapseWhitespace(bool collapse)
    {
        m_collapseWhitespace = collapse;
        return *this;
    }
    int wrapColumn() const { return m_wrapColumn; }
    bool doCollapseWhitespace() const { return m_collapseWhitespace; }

private:
    int m_wrapColumn = 80;
    bool m_collapseWhitespace = true;
};

// The plain text of a small HTML snippet (advice): blocks and line breaks
// become line feeds, and the text is wrapped. Malformed markup ends the text
// where it goes wrong.
QString htmlToText(const QString &html, const HtmlToTextOptions &options);

// The deepest nesting of elements an accepted snippet has: advice is a few
// levels of text and blocks, and every level is work for each output.
constexpr int MostHtmlSnippetDepth = 100;

// Why a snippet was refused, for a message that helps its writer.
enum class HtmlSnippetRefusal {
    None,
    // An element, attribute or token that is not allowed, or a markup error.
    Markup,
    // Elements nested deeper than MostHtmlSnippetDepth.
    TooDeep,
};

// Whether a snippet uses only text and block elements and nothing that runs
// script in a page: no event-handler attributes, no "javascript:" values, no
// CDATA, comments or processing instructions, no markup error before the
// snippet's end, and no nesting deeper than MostHtmlSnippetDepth. The
// options do not change the answer. With refusal, the reason is stored
// there (None for an accepted snippet).
bool validateHtmlSnippet(const QString &html, const HtmlToTextOptions &options,
                         HtmlSnippetRefusal *refusal = nullptr);

} // namespace gauge
