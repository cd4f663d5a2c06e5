#pragma once

#include <QChar>
#include <QLatin1String>
#include <QString>

// HTML for tool tips and message boxes, and back to plain text.
namespace HtmlUtil {

inline const QLatin1String P("<p style='white-space:pre;'>");
inline const QLatin1String endP("</p>");
inline const QLatin1String BR("<br/>");
constexpr QChar ZERO_WIDTH_SPACE(ushort(0x200B));

// "&", "<" and ">" escaped; line feeds become "<br />" when newlines is set.
// Quotes are left alone: the result is for element content only.
QString h(const QString &text, bool newlines = true);
QString tt(const QString &text);
QString em(const QString &text);
QString strong(const QString &text);
// P + h(text) + endP; null when emptyIfEmpty and text is empty.
QString para(const QString &text, bool newlines = true, bool emptyIfEmpty = false);
QString img(const QString &source);
// Hyphens made non-breaking, in a span or paragraph that does not wrap.
QString nowrap(const QString &text);
QString nowrapPara(const QString &text);
// Break opportunities around "_", "-", "(", ")", "<" and ">" of escaped text.
QString insertZeroWidthSpaces(const QString &text);

// Plain text by replacing the common tags and dropping the others.
QString toText(const QString &html);
// Plain text through an XML reader; logs "Html error: ..." on bad markup
// and returns what was read up to it.
QString stripHtml(const QString &html);

} // namespace HtmlUtil
