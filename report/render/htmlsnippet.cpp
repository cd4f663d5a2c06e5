/*
 * Turns small HTML snippets into wrapped plain text, and decides whether a snippet keeps to the
 * allowed markup. Both entry points take the same first steps: the snippet is put inside an html
 * wrapper with its void elements closed, an entity resolver is set on an XML stream reader, and
 * the reader is moved to just inside the wrapper. From there one loop over the tokens either
 * builds text or looks for a reason to refuse. Both loops count depth from zero inside the
 * wrapper, which is how they recognise its end tag.
 */
#include "htmlsnippet.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QVector>
#include <QXmlStreamEntityResolver>
#include <QXmlStreamReader>

#include <utility>

namespace gauge {

namespace {

// The named character references of XHTML 1.0: those of HTML 4.01 and "apos".
const QHash<QString, QString> &entityTable()
{
    // Built once, on the first call, by the lambda run in place. Names differ by case, so a lookup
    // must keep the case as written: "Dagger" is 8225 while "dagger" is 8224.
    static const QHash<QString, QString> table = [] {
        static const struct
        {
            const char *name;
            int codePoint;
        } entities[] = {{"AElig", 198},    {"Aacute", 193},  {"Acirc", 194},    {"Agrave", 192},
                        {"Alpha", 913},    {"Aring", 197},   {"Atilde", 195},   {"Auml", 196},
                        {"Beta", 914},     {"Ccedil", 199},  {"Chi", 935},      {"Dagger", 8225},
                        {"Delta", 916},    {"ETH", 208},     {"Eacute", 201},   {"Ecirc", 202},
                        {"Egrave", 200},   {"Epsilon", 917}, {"Eta", 919},      {"Euml", 203},
                        {"Gamma", 915},    {"Iacute", 205},  {"Icirc", 206},    {"Igrave", 204},
                        {"Iota", 921},     {"Iuml", 207},    {"Kappa", 922},    {"Lambda", 923},
                        {"Mu", 924},       {"Ntilde", 209},  {"Nu", 925},       {"OElig", 338},
                        {"Oacute", 211},   {"Ocirc", 212},   {"Ograve", 210},   {"Omega", 937},
                        {"Omicron", 927},  {"Oslash", 216},  {"Otilde", 213},   {"Ouml", 214},
                        {"Phi", 934},      {"Pi", 928},      {"Prime", 8243},   {"Psi", 936},
                        {"Rho", 929},      {"Scaron", 352},  {"Sigma", 931},    {"THORN", 222},
                        {"Tau", 932},      {"Theta", 920},   {"Uacute", 218},   {"Ucirc", 219},
                        {"Ugrave", 217},   {"Upsilon", 933}, {"Uuml", 220},     {"Xi", 926},
                        {"Yacute", 221},   {"Yuml", 376},    {"Zeta", 918},     {"aacute", 225},
                        {"acirc", 226},    {"acute", 180},   {"aelig", 230},    {"agrave", 224},
                        {"alefsym", 8501}, {"alpha", 945},   {"amp", 38},       {"and", 8743},
                        {"ang", 8736},     {"apos", 39},     {"aring", 229},    {"asymp", 8776},
                        {"atilde", 227},   {"auml", 228},    {"bdquo", 8222},   {"beta", 946},
                        {"brvbar", 166},   {"bull", 8226},   {"cap", 8745},     {"ccedil", 231},
                        {"cedil", 184},    {"cent", 162},    {"chi", 967},      {"circ", 710},
                        {"clubs", 9827},   {"cong", 8773},   {"copy", 169},     {"crarr", 8629},
                        {"cup", 8746},     {"curren", 164},  {"dArr", 8659},    {"dagger", 8224},
                        {"darr", 8595},    {"deg", 176},     {"delta", 948},    {"diams", 9830},
                        {"divide", 247},   {"eacute", 233},  {"ecirc", 234},    {"egrave", 232},
                        {"empty", 8709},   {"emsp", 8195},   {"ensp", 8194},    {"epsilon", 949},
                        {"equiv", 8801},   {"eta", 951},     {"eth", 240},      {"euml", 235},
                        {"euro", 8364},    {"exist", 8707},  {"fnof", 402},     {"forall", 8704},
                        {"frac12", 189},   {"frac14", 188},  {"frac34", 190},   {"frasl", 8260},
                        {"gamma", 947},    {"ge", 8805},     {"gt", 62},        {"hArr", 8660},
                        {"harr", 8596},    {"hearts", 9829}, {"hellip", 8230},  {"iacute", 237},
                        {"icirc", 238},    {"iexcl", 161},   {"igrave", 236},   {"image", 8465},
                        {"infin", 8734},   {"int", 8747},    {"iota", 953},     {"iquest", 191},
                        {"isin", 8712},    {"iuml", 239},    {"kappa", 954},    {"lArr", 8656},
                        {"lambda", 955},   {"lang", 9001},   {"laquo", 171},    {"larr", 8592},
                        {"lceil", 8968},   {"ldquo", 8220},  {"le", 8804},      {"lfloor", 8970},
                        {"lowast", 8727},  {"loz", 9674},    {"lrm", 8206},     {"lsaquo", 8249},
                        {"lsquo", 8216},   {"lt", 60},       {"macr", 175},     {"mdash", 8212},
                        {"micro", 181},    {"middot", 183},  {"minus", 8722},   {"mu", 956},
                        {"nabla", 8711},   {"nbsp", 160},    {"ndash", 8211},   {"ne", 8800},
                        {"ni", 8715},      {"not", 172},     {"notin", 8713},   {"nsub", 8836},
                        {"ntilde", 241},   {"nu", 957},      {"oacute", 243},   {"ocirc", 244},
                        {"oelig", 339},    {"ograve", 242},  {"oline", 8254},   {"omega", 969},
                        {"omicron", 959},  {"oplus", 8853},  {"or", 8744},      {"ordf", 170},
                        {"ordm", 186},     {"oslash", 248},  {"otilde", 245},   {"otimes", 8855},
                        {"ouml", 246},     {"para", 182},    {"part", 8706},    {"permil", 8240},
                        {"perp", 8869},    {"phi", 966},     {"pi", 960},       {"piv", 982},
                        {"plusmn", 177},   {"pound", 163},   {"prime", 8242},   {"prod", 8719},
                        {"prop", 8733},    {"psi", 968},     {"quot", 34},      {"rArr", 8658},
                        {"radic", 8730},   {"rang", 9002},   {"raquo", 187},    {"rarr", 8594},
                        {"rceil", 8969},   {"rdquo", 8221},  {"real", 8476},    {"reg", 174},
                        {"rfloor", 8971},  {"rho", 961},     {"rlm", 8207},     {"rsaquo", 8250},
                        {"rsquo", 8217},   {"sbquo", 8218},  {"scaron", 353},   {"sdot", 8901},
                        {"sect", 167},     {"shy", 173},     {"sigma", 963},    {"sigmaf", 962},
                        {"sim", 8764},     {"spades", 9824}, {"sub", 8834},     {"sube", 8838},
                        {"sum", 8721},     {"sup", 8835},    {"sup1", 185},     {"sup2", 178},
                        {"sup3", 179},     {"supe", 8839},   {"szlig", 223},    {"tau", 964},
                        {"there4", 8756},  {"theta", 952},   {"thetasym", 977}, {"thinsp", 8201},
                        {"thorn", 254},    {"tilde", 732},   {"times", 215},    {"trade", 8482},
                        {"uArr", 8657},    {"uacute", 250},  {"uarr", 8593},    {"ucirc", 251},
                        {"ugrave", 249},   {"uml", 168},     {"upsih", 978},    {"upsilon", 965},
                        {"uuml", 252},     {"weierp", 8472}, {"xi", 958},       {"yacute", 253},
                        {"yen", 165},      {"yuml", 255},    {"zeta", 950},     {"zwj", 8205},
                        {"zwnj", 8204}};
        QHash<QString, QString> result;
        result.reserve(int(sizeof entities / sizeof entities[0]));
        // One QChar is enough per entry because the code points here lie below 65536, the largest
        // being 9830 for "diams". A character beyond that range would need a surrogate pair.
        for (const auto &entity : entities)
            result.insert(QString::fromLatin1(entity.name), QString(QChar(entity.codePoint)));
        return result;
    }();
    return table;
}

// Resolves the named references the reader does not know; an unknown name
// becomes nothing rather than an error.
class HtmlEntityResolver : public QXmlStreamEntityResolver
{
public:
    QString resolveUndeclaredEntity(const QString &name) override
    {
        return entityTable().value(name, QStringLiteral(""));
    }
};

// Elements that stand on lines of their own. The set has two readers: walkToText puts line feeds
// around these elements and allowedName accepts them, so a name added here changes both the text
// and what validation lets through. Matching is by exact case, so "DIV" is not found.
const QSet<QString> &blockElements()
{
    static const QSet<QString> names {
        QStringLiteral("p"),  QStringLiteral("div"), QStringLiteral("h1"),
        QStringLiteral("h2"), QStringLiteral("h3"),  QStringLiteral("h4"),
        QStringLiteral("h5"), QStringLiteral("h6"),  QStringLiteral("ul"),
        QStringLiteral("ol"), QStringLiteral("pre"), QStringLiteral("blockquote"),
    };
    return names;
}

// Inline elements, read by allowedName. In walkToText they add no line feeds, apart from "br",
// which is handled there by name.
const QSet<QString> &textElements()
{
    static const QSet<QString> names {
        QStringLiteral("b"),       QStringLiteral("big"),  QStringLiteral("i"),
        QStringLiteral("small"),   QStringLiteral("tt"),   QStringLiteral("abbr"),
        QStringLiteral("acronym"), QStringLiteral("cite"), QStringLiteral("code"),
        QStringLiteral("dfn"),     QStringLiteral("em"),   QStringLiteral("kbd"),
        QStringLiteral("strong"),  QStringLiteral("samp"), QStringLiteral("time"),
        QStringLiteral("var"),     QStringLiteral("br"),   QStringLiteral("q"),
        QStringLiteral("span"),    QStringLiteral("sub"),  QStringLiteral("sup"),
        QStringLiteral("label"),
    };
    return names;
}

// One expression per void element, closing its opening tags: the snippet
// becomes XML the stream reader reads.
const QVector<std::pair<QRegularExpression, QString>> &voidElementClosers()
{
    // Each pair is a pattern and its replacement. Group 1 holds what stands between the element
    // name and the closing bracket, and the replacement puts it back ahead of a slash: "<br>"
    // becomes "<br/>". Outside quotes a slash stops the match, so a tag that is already closed is
    // left alone.
    static const QVector<std::pair<QRegularExpression, QString>> closers = [] {
        static const char *const names[]
            = {"area",   "base", "br",   "col",   "embed",  "hr",    "img", "input",
               "keygen", "link", "meta", "param", "source", "track", "wbr"};
        QVector<std::pair<QRegularExpression, QString>> result;
        for (const char *name : names) {
            const QString element = QString::fromLatin1(name);
            // The quoted alternatives come before the single character, so a slash or ">" inside
            // an attribute value does not end the tag early.
            QRegularExpression expression(
                QStringLiteral("<%1(((\"[^<\"]*\")|('[^<']*')|[^>/])*)>").arg(element));
            expression.optimize();
            result.append({expression, QStringLiteral("<%1\\1/>").arg(element)});
        }
        return result;
    }();
    return closers;
}

const QString wrapperEnd = QStringLiteral("</html>");

QString prepare(const QString &html)
{
    // The wrapper gives the reader the single root element XML demands, so a snippet may be plain
    // text or several blocks in a row. The closers run over the wrapped text but cannot change its
    // last seven characters, because no pattern gets past the slash of the end tag.
    // validateHtmlSnippet counts on that when it finds the end of the content by size.
    QString text = QStringLiteral("<html>") + html + wrapperEnd;
    for (const auto &closer : voidElementClosers())
        text.replace(closer.first, closer.second);
    return text;
}

// Positions the reader inside the wrapper element.
void readToWrapper(QXmlStreamReader &reader)
{
    // The wrapper is the first element of the prepared text, so one start element is enough. It is
    // consumed here and not counted, which is why both walks start at depth zero.
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement)
            return;
    }
}

void appendText(QString &out, QString text, const HtmlToTextOptions &options)
{
    // Collapsing works on one token at a time, so runs that meet at a tag are not joined. No-break
    // spaces are not in the pattern and stay.
    if (options.doCollapseWhitespace()) {
        static const QRegularExpression whitespace(QStringLiteral("[ \\r\\n\\t]+"));
        text.replace(whitespace, QStringLiteral(" "));
    }
    out += text;
}

bool endsInLineFeed(const QString &text)
{
    return text.endsWith(QLatin1Char('\n'));
}

// Tokens in order, one level deeper per start element; the walk ends with
// the wrapper's end tag. Flat rather than recursive, so deep nesting cannot
// exhaust the stack.
void walkToText(QXmlStreamReader &reader, QString &out, const HtmlToTextOptions &options)
{
    // Counts the elements open inside the wrapper. For "<div>a</div><p>b</p>" the div opens on
    // empty text and adds nothing, its end adds one line feed, the p finds that line feed in
    // place, and its end adds two.
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::Invalid:
            return;
        case QXmlStreamReader::StartElement: {
            // The name is a view into the reader's own storage and holds until the next token is
            // read.
            const QStringRef name = reader.name();
            // "br" breaks the line wherever it stands, so two in a row leave an empty line. A
            // block only needs to begin on a fresh line, so nothing is added at the start of the
            // text or after a line feed.
            if (name == QLatin1String("br"))
                out += QLatin1Char('\n');
            else if (blockElements().contains(name.toString()) && !out.isEmpty()
                     && !endsInLineFeed(out))
                out += QLatin1Char('\n');
            ++depth;
            break;
        }
        case QXmlStreamReader::EndElement: {
            const QStringRef name = reader.name();
            // A paragraph adds two line feeds, which leaves an empty line below it. Other blocks
            // stop at one, so nested blocks that close together do not pile up line feeds.
            if (name == QLatin1String("p"))
                out += QStringLiteral("\n\n");
            else if (blockElements().contains(name.toString()) && !endsInLineFeed(out))
                out += QLatin1Char('\n');
            // Tested before the decrement: an end tag that matches a start tag of the snippet sees
            // at least 1 here, and zero means the wrapper's element has closed.
            if (depth-- == 0)
                return;
            break;
        }
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::EntityReference:
            appendText(out, reader.text().toString(), options);
            break;
        default:
            break;
        }
    }
}

// Breaks lines in place by turning spaces into line feeds, so the length of the text and the index
// stay valid. A word longer than column stays whole, and the line breaks at the next space after
// it. With column 10, "hello world foo" reaches index 10 with the last space at 5; that space
// becomes the break, the new line starts at 6 and "world foo" fits.
void wrap(QString &text, int column)
{
    int lineStart = 0;
    int lastSpace = -1;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            // A break already in the text restarts the count. The last space is forgotten too,
            // otherwise one on the finished line could still be turned into a break.
            lineStart = i + 1;
            lastSpace = -1;
            continue;
        }
        if (c == QLatin1Char(' '))
            lastSpace = i;
        // At a distance of column, that many characters already precede this one on the line,
        // hence ">=". With the largest int, as noWrap sets, the distance is not reached.
        if (i - lineStart >= column && lastSpace >= 0) {
            text[lastSpace] = QLatin1Char('\n');
            lineStart = lastSpace + 1;
            lastSpace = -1;
        }
    }
}

// "html" is accepted because the wrapper's own end tag passes through this check in
// walkToValidate; without it a well-formed snippet would be refused at its end. A name in neither
// set is refused, and that includes void elements prepare has closed, such as "img".
bool allowedName(const QStringRef &name)
{
    const QString text = name.toString();
    return textElements().contains(text) || blockElements().contains(text)
        || text == QLatin1String("html");
}

// Attributes that run script in a browser.
bool safeAttributes(const QXmlStreamAttributes &attributes)
{
    // One match refuses the whole snippet. An event handler is recognised by the prefix alone, in
    // upper or lower case, so "onclick" and "OnLoad" both match.
    for (const QXmlStreamAttribute &attribute : attributes) {
        if (attribute.name().startsWith(QLatin1String("on"), Qt::CaseInsensitive))
            return false;
        // Browsers skip tabs and line breaks inside a URL scheme and ignore its case, so the value
        // is lowered and stripped before the search. The search covers the whole value of
        // whichever attribute it is: a title reading "see javascript: links" is refused too.
        static const QRegularExpression ignored(QStringLiteral("[\\s\\x00-\\x1f]"));
        QString value = attribute.value().toString().toLower();
        value.remove(ignored);
        if (value.contains(QLatin1String("javascript:")))
            return false;
    }
    return true;
}

// Refused when the walk meets a name or a token that is not allowed, or
// nesting past the bound.
HtmlSnippetRefusal walkToValidate(QXmlStreamReader &reader, int contentEnd)
{
    // contentEnd is the offset of the wrapper's end tag in the prepared text, and the reader's
    // character offset is compared with it. For "a<br>b" the prepared text is 20 characters long,
    // so contentEnd is 13 and the walk ends at offset 20.
    const HtmlSnippetRefusal none = HtmlSnippetRefusal::None;
    const HtmlSnippetRefusal markup = HtmlSnippetRefusal::Markup;
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::Invalid:
            // A fault at the wrapper's end tag is an element left open, which
            // the page closes harmlessly; one before it is markup a browser
            // reads differently from this reader.
            return reader.characterOffset() >= contentEnd ? none : markup;
        case QXmlStreamReader::StartElement:
            if (!allowedName(reader.name()) || !safeAttributes(reader.attributes()))
                return markup;
            // Counted before the test, so the hundredth level passes and the 101st is refused.
            // Siblings do not add up, since each end tag takes its level off again.
            if (++depth > MostHtmlSnippetDepth)
                return HtmlSnippetRefusal::TooDeep;
            break;
        // An end tag at depth zero closes the wrapper. If the snippet wrote that tag itself, the
        // offset falls short of contentEnd plus seven and the snippet is refused, since what
        // follows the tag would go unchecked.
        case QXmlStreamReader::EndElement:
            if (!allowedName(reader.name()))
                return markup;
            // The wrapper's own end, not one the snippet wrote.
            if (depth-- == 0)
                return reader.characterOffset() == contentEnd + wrapperEnd.size() ? none : markup;
            break;
        case QXmlStreamReader::Characters:
            // The reader reports CDATA as characters, so it has to be told apart here.
            if (reader.isCDATA())
                return markup;
            break;
        case QXmlStreamReader::EntityReference:
        case QXmlStreamReader::EndDocument:
            break;
        default:
            // Comments, processing instructions and declarations end
            // differently in a browser.
            return markup;
        }
    }
    return none;
}

} // namespace

QString htmlToText(const QString &html, const HtmlToTextOptions &options)
{
    QXmlStreamReader reader(prepare(html));
    HtmlEntityResolver resolver;
    // Set before the first read. The reader keeps only the pointer, so the resolver has to stay in
    // scope while tokens are read.
    reader.setEntityResolver(&resolver);
    readToWrapper(reader);
    QString out;
    walkToText(reader, out, options);
    // Wrapping waits for the whole text because a line can span several tokens, and the break may
    // belong at a space from an earlier one.
    wrap(out, options.wrapColumn());
    return out;
}

bool validateHtmlSnippet(const QString &html, const HtmlToTextOptions &,
                         HtmlSnippetRefusal *refusal)
{
    const QString prepared = prepare(html);
    QXmlStreamReader reader(prepared);
    HtmlEntityResolver resolver;
    reader.setEntityResolver(&resolver);
    readToWrapper(reader);
    // prepare lengthens the snippet by a slash for each void element it closes, so the end of the
    // content is measured on the prepared text and not on html.
    const HtmlSnippetRefusal found = walkToValidate(reader, prepared.size() - wrapperEnd.size());
    if (refusal)
        *refusal = found;
    return found == HtmlSnippetRefusal::None;
}

} // namespace gauge
