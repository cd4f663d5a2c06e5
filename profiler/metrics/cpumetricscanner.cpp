// The scanner of CPU metric selections. Its input is the driver's scan
// buffer (the text up to its first NUL); each call takes the longest match
// of these rules, the earlier rule on equal length:
//   [ \t\r]+         blanks, skipped
//   "#" [^\n]*       a comment, skipped
//   \n+              one line-end token
//   , : ; ( ) [ ] { } / =
//   keywords         lower case only
//   0x[0-9a-fA-F]+   a hexadecimal number
//   [0-9]+           a decimal number
//   [A-Za-z_][A-Za-z0-9_.:-]*          an identifier
//   '[A-Za-z0-9_.:\- ]*'               a string
//   any other byte   "invalid character: "
#include "profiler/metrics/cpumetricparserdriver.h"
#include "profiler/metrics/cpumetricparser.hh"

#include <cstdio>
#include <cstring>

namespace cpumetric_yy {

namespace {

// Plain ranges keep the answer independent of the locale, and a byte above 0x7f, whether char is
// signed or not, is never a letter.
bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isHexDigit(char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool isIdentifierChar(char c)
{
    return isLetter(c) || isDigit(c) || c == '_' || c == '.' || c == ':' || c == '-';
}

bool isStringChar(char c)
{
    return isIdentifierChar(c) || c == ' ';
}

// Expects a character that passed isHexDigit(). Setting bit 0x20 lowers an upper-case letter: 'F'
// is 0x46, becomes 0x66 ('f') and gives 5 + 10 = 15.
int hexValue(char c)
{
    if (isDigit(c))
        return c - '0';
    return (c | 0x20) - 'a' + 10;
}

// The value of a literal in a base, or false when it needs more than 64
// bits; any number of digits is read without a buffer of its size.
bool convert(const std::string &digits, int base, uint64_t *value)
{
    uint64_t result = 0;
    for (char c : digits) {
        const uint64_t digit = uint64_t(hexValue(c));
        // The test comes before the multiplication because a wrapped result could not be told from
        // a good one. In base 10 with result 1844674407370955161, digit 5 gives that same number
        // as the bound and passes, making the largest 64-bit value; digit 6 gives a bound one
        // lower and fails. On failure *value stays as it was.
        if (result > (UINT64_MAX - digit) / uint64_t(base))
            return false;
        result = result * uint64_t(base) + digit;
    }
    *value = result;
    return true;
}

// The whole word is compared, case included: "min" is a keyword, while "Min", "minimum" and "min:"
// become identifiers, the last because ':' is collected into a word.
parser::symbol_type keyword(const std::string &word, const location &where, bool *found)
{
    *found = true;
    static const struct
    {
        const char *word;
        parser::symbol_type (*make)(parser::location_type);
    } keywords[] = {
        {"help", parser::make_HELP},          {"list", parser::make_LIST},
        {"avail", parser::make_AVAIL},        {"template", parser::make_TEMPLATE},
        {"default", parser::make_DEFAULT},    {"none", parser::make_NONE},
        {"disable", parser::make_DISABLE},    {"report", parser::make_REPORT},
        {"target", parser::make_TARGET},      {"min", parser::make_MIN},
        {"max", parser::make_MAX},            {"mean", parser::make_MEAN},
        {"sum", parser::make_SUM},            {"optional", parser::make_OPTIONAL},
        {"noinherit", parser::make_NOINHERIT}, {"nopinned", parser::make_NOPINNED},
        {"noexclude", parser::make_NOEXCLUDE}, {"kernel", parser::make_KERNEL},
        {"hv", parser::make_HV},              {"idle", parser::make_IDLE},
    };
    for (const auto &entry : keywords) {
        if (word == entry.word)
            return entry.make(where);
    }
    *found = false;
    return parser::make_IDENTIFIER(word, where);
}

void trace(const zorvane::CpuMetricParserDriver &drv, const char *rule, const std::string &text)
{
    if (drv.isScannerTracing())
        std::fprintf(stderr, "--accepting rule %s (\"%s\")\n", rule, text.c_str());
}

} // namespace

// The text must start with "0x", which substr(2) drops. Both number forms end as the same NUMBER
// token, so the token does not tell which one was written.
parser::symbol_type make_HEX(const std::string &text, const location &where)
{
    uint64_t value = 0;
    if (!convert(text.substr(2), 16, &value))
        throw parser::syntax_error(where, "integer is out of range: " + text);
    return parser::make_NUMBER(value, where);
}

// A leading zero does not change the base: "010" is ten.
parser::symbol_type make_NUMBER(const std::string &text, const location &where)
{
    uint64_t value = 0;
    if (!convert(text, 10, &value))
        throw parser::syntax_error(where, "integer is out of range: " + text);
    return parser::make_NUMBER(value, where);
}

// Needs both quotes in the text; two quotes with nothing between them give an empty string.
parser::symbol_type make_QUOTED_STRING(const std::string &text, const location &where)
{
    return parser::make_STRING(text.substr(1, text.size() - 2), where);
}

// Position and location are references into the driver, so each call resumes where the last token
// ended and nothing is kept here between calls.
parser::symbol_type cpumetric_yylex(zorvane::CpuMetricParserDriver &drv)
{
    const std::string &input = drv.scanBuffer();
    size_t &pos = drv.scanPosition();
    location &loc = drv.mutableLocation();
    for (;;) {
        // Moves the start of the location up to its end, so that skipped blanks and comments do
        // not count as part of the next token.
        loc.step();
        // The position is not moved here, so a further call at the end of the input gives the end
        // token again.
        if (pos >= input.size())
            return parser::make_YYEOF(loc);
        const char c = input[pos];
        size_t end = pos + 1;
        // Captures by reference: it cuts at the value of end at the time of the call. A rule must
        // therefore set end first and call this once, since pos moves on too.
        auto take = [&]() {
            const std::string text = input.substr(pos, end - pos);
            loc.columns(int(end - pos));
            pos = end;
            return text;
        };
        if (c == ' ' || c == '\t' || c == '\r') {
            while (end < input.size() && (input[end] == ' ' || input[end] == '\t' || input[end] == '\r'))
                ++end;
            // take() is an argument, so it is evaluated and advances the scan even when tracing is
            // off; without it the loop would meet the same blank again.
            trace(drv, "blank", take());
            continue;
        }
        if (c == '#') {
            // The comment stops before its '\n', so a commented line still produces its line-end
            // token.
            const size_t lineEnd = input.find('\n', pos);
            end = lineEnd == std::string::npos ? input.size() : lineEnd;
            trace(drv, "comment", take());
            continue;
        }
        if (c == '\n') {
            while (end < input.size() && input[end] == '\n')
                ++end;
            const std::string text = take();
            // For "\n\n\n" the location moves down three lines; the step() after it then leaves
            // the token with an empty span at the start of the following line.
            loc.lines(int(text.size()));
            loc.step();
            trace(drv, "line end", text);
            return parser::make_NEWLINE(loc);
        }
        // A ':' arrives here only at the start of a token; in "cycles:u" the word rule has already
        // taken it.
        switch (c) {
        case ',': take(); return parser::make_COMMA(loc);
        case ':': take(); return parser::make_COLON(loc);
        case ';': take(); return parser::make_SEMICOLON(loc);
        case '(': take(); return parser::make_LPAREN(loc);
        case ')': take(); return parser::make_RPAREN(loc);
        case '[': take(); return parser::make_LBRACKET(loc);
        case ']': take(); return parser::make_RBRACKET(loc);
        case '{': take(); return parser::make_LBRACE(loc);
        case '}': take(); return parser::make_RBRACE(loc);
        case '/': take(); return parser::make_SLASH(loc);
        case '=': take(); return parser::make_EQUALS(loc);
        default: break;
        }
        // A hexadecimal digit must follow the 'x'. Otherwise "0xg" falls to the decimal rule,
        // giving the number 0 and then the word "xg".
        if (c == '0' && pos + 2 < input.size() && input[pos + 1] == 'x' && isHexDigit(input[pos + 2])) {
            end = pos + 2;
            while (end < input.size() && isHexDigit(input[end]))
                ++end;
            const std::string text = take();
            trace(drv, "hexadecimal", text);
            return make_HEX(text, loc);
        }
        if (isDigit(c)) {
            while (end < input.size() && isDigit(input[end]))
                ++end;
            const std::string text = take();
            trace(drv, "decimal", text);
            return make_NUMBER(text, loc);
        }
        if (isLetter(c) || c == '_') {
            while (end < input.size() && isIdentifierChar(input[end]))
                ++end;
            const std::string text = take();
            trace(drv, "word", text);
            bool isKeyword = false;
            return keyword(text, loc, &isKeyword);
        }
        if (c == '\'') {
            while (end < input.size() && isStringChar(input[end]))
                ++end;
            if (end < input.size() && input[end] == '\'') {
                ++end;
                const std::string text = take();
                trace(drv, "string", text);
                return make_QUOTED_STRING(text, loc);
            }
            // No closing quote was found, so the characters scanned after the opening one are
            // given back and only the quote itself is reported.
            end = pos + 1;
        }
        // The byte is consumed before the throw, so a later call goes on behind it instead of
        // failing on it again.
        const std::string text = take();
        throw parser::syntax_error(loc, "invalid character: " + text);
    }
}

} // namespace cpumetric_yy
