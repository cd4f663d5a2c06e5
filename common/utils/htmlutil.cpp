#include "common/utils/htmlutil.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

QString HtmlUtil::h(const QString &text, bool newlines)
{
    QString out = text;
    out.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    out.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    out.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    if (newlines)
        out.replace(QLatin1Char('\n'), QLatin1String("<br />"));
    return out;
}

QString HtmlUtil::tt(const QString &text)
{
    return QLatin1String("<tt>") + h(text, true) + QLatin1String("</tt>");
}

QString HtmlUtil::em(const QString &text)
{
    return QLatin1String("<em>") + h(text, true) + QLatin1String("</em>");
}

QString HtmlUtil::strong(const QString &text)
{
    return QLatin1String("<strong>") + h(text, true) + QLatin1String("</strong>");
}

QString HtmlUtil::para(const QString &text, bool newlines, bool emptyIfEmpty)
{
    if (emptyIfEmpty && text.isEmpty())
        return QString();
    return P + h(text, newlines) + endP;
}

QString HtmlUtil::img(const QString &source)
{
    return QLatin1String("<img src='") + source + QLatin1String("' />");
}

namespace {

QString nonBreakingHyphens(const QString &text)
{
    QString out = text;
    return out.replace(QLatin1Char('-'), QLatin1String("&#8209;"));
}

} // namespace

QString HtmlUtil::nowrap(const QString &text)
{
    return QLatin1String("<span style=\"white-space: nowrap\">") + nonBreakingHyphens(text)
        + QLatin1String("</span>");
}

QString HtmlUtil::nowrapPara(const QString &text)
{
    return QLatin1String("<p style=\"white-space: nowrap\">") + nonBreakingHyphens(text)
        + QLatin1String("</p>");
}

QString HtmlUtil::insertZeroWidthSpaces(const QString &text)
{
    QString out = text;
    out.replace(QLatin1String("_"), QLatin1String("&#8203;_"));
    out.replace(QLatin1String("-"), QLatin1String("&#8203;-"));
    out.replace(QLatin1String("&lt;"), QLatin1String("&#8203;&lt;"));
    out.replace(QLatin1String("&gt;"), QLatin1String("&gt;&#8203;"));
    out.replace(QLatin1String("("), QLatin1String("&#8203;("));
    out.replace(QLatin1String(")"), QLatin1String(")&#8203;"));
    return out;
}

QString HtmlUtil::toText(const QString &html)
{
    static const QRegularExpression anyTag(QStringLiteral("<.*?>"));
    QString text = html;
    text.replace(QLatin1String("</p>"), QLatin1String("\n\n"));
    text.replace(QLatin1String("<br />"), QLatin1String("\n"));
    text.replace(QLatin1String("<dd>"), QLatin1String("    "));
    text.replace(QLatin1String("</dd>"), QLatin1String("\n"));
    text.replace(QLatin1String("<li>"), QLatin1String("* "));
    text.replace(QLatin1String("</li>"), QLatin1String("\n"));
    text.remove(anyTag);
    text.replace(QLatin1String("&#8203;"), QString(ZERO_WIDTH_SPACE));
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    // Last, so that "&amp;lt;" yields the text "&lt;".
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text.trimmed();
}

QString HtmlUtil::stripHtml(const QString &html)
{
    QString wellFormed = html;
    wellFormed.replace(QLatin1String("<br>"), QLatin1String("<br />"));
    QXmlStreamReader reader(QLatin1String("<body>") + wellFormed + QLatin1String("</body>"));
    QString text;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::Characters) {
            text += reader.text();
        } else if (token == QXmlStreamReader::EndElement) {
            const QString name = reader.name().toString().toLower();
            if (name == QLatin1String("p"))
                text += QLatin1String("\n\n");
            else if (name == QLatin1String("br"))
                text += QLatin1Char('\n');
        }
        if (reader.hasError())
            qWarning("Html error: %s", reader.errorString().toLocal8Bit().constData());
    }
    return text.trimmed();
}
