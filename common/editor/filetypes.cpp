/*
 * Sorts source paths into language kinds by extension, environment overrides and, where those
 * leave the matter open, the text itself, then picks an icon to match. checkFileType settles plain
 * extensions without reading; include-style and dotless names go to guessIncludeFileType, which
 * hands text that does not look like C on to guessFortranFileType. That one decides source form
 * and coarray use separately and combines the two answers. With noRead no file is opened, so the
 * result rests on the path, the flags and the defaults for empty text. No result is cached: asking
 * again reads the file again.
 */
#include "filetypes.h"

#include "editorresources_p.h"

#include "common/portal/portal.h"
#include "common/utils/fileutil.h"
#include "common/utils/singleton.h"
#include "common/utils/suiteenv.h"

#include <QRegularExpression>

namespace {

bool inIncludeDirectory(const QString &path)
{
    // The slashes on both sides demand a whole directory name with a parent: "/usr/include/x"
    // matches, while "include/x" and "/myinclude/x" do not.
    return path.contains(QLatin1String("/c++/")) || path.contains(QLatin1String("/g++/"))
        || path.contains(QLatin1String("/include/"));
}

// The whole file through the source-code portal; false when it cannot be read.
bool readSource(const QString &path, QString &text)
{
    if (path.isEmpty())
        return false;
    // There may be no portal, which counts as a failed read; readTextFile reports success as 0.
    Portal *portal = Portal::getSourceCodeReaderInstance();
    return portal && portal->readTextFile(path, text, nullptr) == 0;
}

// A free-form construct needs one of these words somewhere in its line.
// Removing strings and comments and replacing punctuation never adds
// letters, so a line without any of them cannot hold one: most lines of a
// large file are settled here, in one pass, without a regular expression.
bool mayHoldFortran90Construct(const QStringRef &line)
{
    static const char *const words[] = {"case", "type", "module", "use", "allocatable"};
    // Raw characters: a large file has hundreds of thousands of lines.
    const QChar *data = line.unicode();
    const int size = line.size();
    for (int i = 0; i < size; ++i) {
        const ushort c = data[i].unicode() | 0x20; // ASCII lower case
        if (c != 'c' && c != 't' && c != 'm' && c != 'u' && c != 'a')
            continue;
        for (const char *word : words) {
            if (*word != char(c))
                continue;
            int k = 1;
            // The bound on i + k keeps a word cut off by the end of the line from reading past it.
            // A match inside a longer word, such as "use" in "because", also passes: this is only
            // a filter, and isLineFortran90 decides.
            while (word[k] && i + k < size && (data[i + k].unicode() | 0x20) == ushort(word[k]))
                ++k;
            if (!word[k])
                return true;
        }
    }
    return false;
}

struct Fortran90Expressions
{
    const QRegularExpression doubleQuoted{QStringLiteral("\".*?\"")};
    const QRegularExpression singleQuoted{QStringLiteral("'.*?'")};
    const QRegularExpression comment{QStringLiteral("!.*")};
    const QRegularExpression punctuation{QStringLiteral("(\\(|\\)|\\.|,|\\+|-|=|\\*|/|:)")};
    const QRegularExpression construct{
        QStringLiteral("(^SELECT CASE\\s|^END TYPE\\s|^MODULE\\s|^USE\\s|\\sALLOCATABLE\\s)"),
        QRegularExpression::CaseInsensitiveOption};
};

const Fortran90Expressions &fortran90Expressions()
{
    // Built on first use and then shared, so the patterns are not constructed again for every line
    // tested.
    static const Fortran90Expressions expressions;
    return expressions;
}

// A statement label: what toInt reads as a number. Most labels are plain
// digits, settled without a conversion; anything else (a sign) goes to it.
bool isLabel(const QStringRef &label)
{
    bool digits = true;
    for (const QChar c : label)
        digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (digits)
        return true;
    bool number = false;
    label.toInt(&number, 10);
    return number;
}

// Fixed form has to be earned: one bad label or one free-form construct settles for free form at
// once, and text without a single line starting with a space is free form too. Empty text, which
// is also what an unread file looks like, counts as fixed.
bool isFixedForm(const QString &text)
{
    if (suiteEnvFlag("FORCE_FIXED_FORMAT_PARSER"))
        return true;
    if (suiteEnvFlag("FORCE_FREE_FORMAT_PARSER"))
        return false;
    if (text.isEmpty())
        return true;
    bool sawIndentedLine = false;
    int start = 0;
    const int size = text.size();
    while (start < size) {
        int end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = size;
        const QStringRef line = text.midRef(start, end - start);
        start = end + 1;
        if (line.isEmpty())
            continue;
        if (line.at(0) == QLatin1Char(' ')) {
            sawIndentedLine = true;
            // Columns 2 to 5, the rest of the label field after the leading space. "   10
            // continue" gives "10" and stays fixed; "  integer i" gives "int", which is no label,
            // so the file is free form. A blank field says nothing either way.
            const QStringRef label = line.mid(1, 4).trimmed();
            if (!label.isEmpty() && !isLabel(label))
                return false;
        }
        if (mayHoldFortran90Construct(line) && FileTypes::isLineFortran90(line.toString()))
            return false;
    }
    return sawIndentedLine;
}

// The caller's coarray argument outranks both flags, so a .caf file stays a coarray file even
// under FORCE_NO_CAF.
bool usesCoarrays(const QString &text, bool coarray)
{
    if (coarray)
        return true;
    if (suiteEnvFlag("FORCE_CAF"))
        return true;
    if (suiteEnvFlag("FORCE_NO_CAF"))
        return false;
    if (text.isEmpty())
        return false;
    // "[:]", "[*]", ",*]" or ", *]": every mark ends in "]", so one pass over
    // the closing brackets replaces four searches of the whole text.
    for (int at = text.indexOf(QLatin1Char(']')); at >= 0; at = text.indexOf(QLatin1Char(']'), at + 1)) {
        // Up to three characters before the bracket, fewer near the start of the text. For "a[:]"
        // the bracket is at 3 and this is "a[:", which ends in "[:".
        const QStringRef before = text.midRef(qMax(0, at - 3), qMin(at, 3));
        if (before.endsWith(QLatin1String("[:")) || before.endsWith(QLatin1String("[*"))
            || before.endsWith(QLatin1String(",*")) || before == QLatin1String(", *"))
            return true;
    }
    return false;
}

QPixmap selectorPixmap(const char *name)
{
    // Has to come before the first ":/" path is opened, or the icons may not be registered yet and
    // the pixmap would be null.
    initEditorResources();
    return QPixmap(QLatin1String(":/fileSelector/") + QLatin1String(name) + QLatin1String(".png"));
}

} // namespace

// Loads every icon up front, so getIcon only hands out implicitly shared copies. QPixmap needs a
// running GUI application, so none of these objects may be created before it.
FileTypes::FileTypes()
    : folderPixmap(selectorPixmap("folder"))
    , folderOpenPixmap(selectorPixmap("folder-open"))
    , headerPixmap(selectorPixmap("source-h"))
    , fortranPixmap(selectorPixmap("source-f"))
    , sourcePixmap(selectorPixmap("source"))
    , cppPixmap(selectorPixmap("source-cpp"))
    , cPixmap(selectorPixmap("source-c"))
    , upcPixmap(selectorPixmap("source-upc"))
    , pythonPixmap(selectorPixmap("source-py"))
    , projectPixmap(selectorPixmap("project"))
{
}

int FileTypes::checkFileType(const QString &path, bool noRead)
{
    // Endings compare without letter case where the name's lower-case form
    // would be tested; no lower-case copy is made, as long lists of names
    // pass through here.
    const auto ends = [&path](std::initializer_list<const char *> endings) {
        for (const char *ending : endings) {
            if (path.endsWith(QLatin1String(ending), Qt::CaseInsensitive))
                return true;
        }
        return false;
    };
    if (ends({".h", ".hdl", ".inc", ".inl"}))
        return guessIncludeFileType(path, noRead);
    if (ends({".caf"}))
        return guessFortranFileType(path, noRead, true);
    if (ends({".f90", ".f95", ".cuf"}))
        return FreeFormFortran;
    if (ends({".f77"}))
        return FixedFormFortran;
    if (ends({".f", ".for"}))
        return guessFortranFileType(path, noRead, false);
    // Letter case matters here: ".c" is C, while ".C" falls through to the C++ test below.
    if (path.endsWith(QLatin1String(".c")))
        return CSource;
    if (ends({".upc"}))
        return UpcSource;
    if (ends({".cc", ".cxx", ".cpp", ".hxx", ".hpp"}) || path.endsWith(QLatin1String(".C"))
        || ends({".cu", ".cuh", ".cuinc", ".cl"}))
        return CppSource;
    if (ends({".java", ".js", ".cs"}))
        return JavaLikeSource;
    if (ends({".s", ".asm"}))
        return AssemblerSource;
    if (FileUtil::isPythonSourceCode(path.right(3).toLower()))
        return PythonSource;
    if (ends({".txt"}))
        return PlainText;
    if (!path.contains(QLatin1Char('.'))) {
        if (inIncludeDirectory(path))
            return CppSource;
        const int guess = guessIncludeFileType(path, noRead);
        // C and C++ guesses both become C++ for a name without a dot; a UPC or Fortran guess is
        // not accepted and gives OtherFile.
        return guess == CSource || guess == CppSource ? CppSource : OtherFile;
    }
    return OtherFile;
}

int FileTypes::guessIncludeFileType(const QString &path, bool noRead)
{
    // The flags are tested in order and the first one set wins, before noRead or an unreadable
    // file is considered.
    if (suiteEnvFlag("FORCE_C_INCLUDES"))
        return CSource;
    if (suiteEnvFlag("FORCE_CPLUSPLUS_INCLUDES"))
        return CppSource;
    if (suiteEnvFlag("FORCE_UPC_INCLUDES"))
        return UpcSource;
    if (suiteEnvFlag("FORCE_FIXED_FORMAT_FORTRAN_INCLUDES"))
        return FixedFormFortran;
    if (suiteEnvFlag("FORCE_FREE_FORMAT_FORTRAN_INCLUDES"))
        return FreeFormFortran;
    if (suiteEnvFlag("FORCE_FORTRAN_INCLUDES"))
        return guessFortranFileType(path, noRead, false);
    if (noRead || path.isEmpty())
        return OtherFile;
    QString text;
    if (!readSource(path, text))
        return OtherFile;
    if (text.contains(QLatin1String("GLIBCXX")))
        return CppSource;

    // C-like text ends many of its lines with ";" or "}".
    static const QRegularExpression statementEnd(QStringLiteral("[;}][ \\t\\v\\f\\r]*[\\n/]"));
    static const QRegularExpression classWord(QStringLiteral("\\bclass\\b"));
    static const QRegularExpression upcWords(QStringLiteral("\\b(shared|THREADS|MYTHREAD)\\b"));
    int ends = 0;
    for (auto it = statementEnd.globalMatch(text); it.hasNext(); it.next())
        ++ends;
    const int newlines = text.count(QLatin1Char('\n'));
    // More than one statement end per ten lines counts as C-like: 11 in 100 lines pass, 10 do not.
    // Text without a newline needs just one, which also avoids dividing by zero.
    const bool cFamily = newlines == 0 ? ends >= 1 : double(ends) / double(newlines) > 0.1;
    if (!cFamily)
        return guessFortranFileType(path, false, false);
    // UPC goes first because its words are the more specific sign; a file that also contains "::"
    // is still UPC.
    if (upcWords.match(text).hasMatch())
        return UpcSource;
    if (classWord.match(text).hasMatch() || text.contains(QLatin1String("::")))
        return CppSource;
    return CSource;
}

int FileTypes::guessFortranFileType(const QString &path, bool noRead, bool coarray)
{
    QString text;
    // A failed read gives OtherFile, but a skipped one goes on with empty text: a .f path with
    // noRead is fixed form unless a flag says otherwise.
    if (!noRead && !readSource(path, text))
        return OtherFile;
    const bool fixed = isFixedForm(text);
    if (usesCoarrays(text, coarray))
        return fixed ? FixedFormCoarrayFortran : FreeFormCoarrayFortran;
    return fixed ? FixedFormFortran : FreeFormFortran;
}

bool FileTypes::isLineFortran90(const QString &line)
{
    const Fortran90Expressions &re = fortran90Expressions();
    QString text = line;
    // Strings go before comments, so that a "!" inside quotes does not cut off the rest of the
    // line.
    text.remove(re.doubleQuoted);
    text.remove(re.singleQuoted);
    text.remove(re.comment);
    text.replace(re.punctuation, QStringLiteral(" "));
    // Trimming lets the "^" patterns match indented lines. "  real, allocatable :: a(:)" becomes
    // "real allocatable a", where the keyword has the space it needs on both sides.
    text = text.simplified();
    return re.construct.match(text).hasMatch();
}

bool FileTypes::isHeader(const QString &path)
{
    if (path.isEmpty())
        return false;
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return inIncludeDirectory(path);
    if (path.contains(QLatin1String("/include/")))
        return true;
    const QStringRef extension = path.midRef(dot + 1);
    for (const char *known : {"h", "hdl", "hrc", "inc", "inl", "hxx", "hpp", "cuh", "cuinc"}) {
        if (extension == QLatin1String(known))
            return true;
    }
    return false;
}

QPixmap FileTypes::getIcon(const QString &path, bool noRead) const
{
    // Headers are settled by path alone, so their files are never opened for an icon.
    if (isHeader(path))
        return headerPixmap;
    switch (checkFileType(path, noRead)) {
    case FixedFormFortran:
    case FreeFormFortran:
    case FixedFormCoarrayFortran:
    case FreeFormCoarrayFortran:
        return fortranPixmap;
    case CSource:
        return cPixmap;
    case CppSource:
        return cppPixmap;
    case UpcSource:
        return upcPixmap;
    case PythonSource:
        return pythonPixmap;
    default:
        return sourcePixmap;
    }
}
