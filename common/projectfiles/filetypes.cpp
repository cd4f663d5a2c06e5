#include "common/projectfiles/filetypes.h"

#include "common/portal/localportal.h"
#include "common/portal/portal.h"
#include "common/utils/fileutil.h"
#include "common/utils/singleton.h"
#include "common/utils/suiteenv.h"

#include <QFile>
#include <QRegularExpression>

#include <cstring>

// The file selector's pictures live in the compiled-in resources of a
// static library; naming its registration here makes the linker keep it.
// Outside any namespace, as Q_INIT_RESOURCE must be.
static void initFileTypeResources()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(resources);
        return true;
    }();
    Q_UNUSED(registered)
}

namespace {

bool inIncludeDirectory(const QString &path)
{
    return path.contains(QLatin1String("/c++/")) || path.contains(QLatin1String("/g++/"))
        || path.contains(QLatin1String("/include/"));
}

// The whole file through the source-code portal; false when it cannot be read.
bool readSource(const QString &path, QString &text)
{
    if (path.isEmpty())
        return false;
    Portal *portal = Portal::getSourceCodeReaderInstance();
    return portal && portal->readTextFile(path, text, nullptr) == 0;
}

ushort code(char c)
{
    return uchar(c);
}

ushort code(QChar c)
{
    return c.unicode();
}

// A free-form construct needs one of these words somewhere in its line.
// Removing strings and comments and replacing punctuation never adds
// letters, so a line without any of them cannot hold one: most lines of a
// large file are settled here, in one pass, without a regular expression.
template<typename Char>
bool mayHoldFortran90Construct(const Char *data, int size)
{
    static const char *const words[] = {"case", "type", "module", "use", "allocatable"};
    for (int i = 0; i < size; ++i) {
        const ushort c = code(data[i]) | 0x20; // ASCII lower case
        if (c != 'c' && c != 't' && c != 'm' && c != 'u' && c != 'a')
            continue;
        for (const char *word : words) {
            if (*word != char(c))
                continue;
            int k = 1;
            while (word[k] && i + k < size && (code(data[i + k]) | 0x20) == ushort(word[k]))
                ++k;
            if (!word[k])
                return true;
        }
    }
    return false;
}

QString toText(const char *data, int size)
{
    return QString::fromLatin1(data, size);
}

QString toText(const QChar *data, int size)
{
    return QString(data, size);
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
    static const Fortran90Expressions expressions;
    return expressions;
}

// A statement label: what toInt reads as a number. Most labels are plain
// digits, settled without a conversion; anything else (a sign) goes to it.
bool isLabel(const QString &label)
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

// The Fortran guess, fed one line at a time (without its "\n"): the text is
// fixed form when some line is indented and no line has a label column that
// is not a number or a construct only free form has; it uses coarrays when
// a "]" closes "[:", "[*", ",*" or ", *". Neither mark can span a line
// break, so lines may be fed as they are read, as bytes of ASCII text or as
// characters, with the same results.
class FortranFormScan
{
public:
    FortranFormScan(bool wantForm, bool wantCoarrays)
        : m_wantForm(wantForm)
        , m_wantCoarrays(wantCoarrays)
    {
    }

    // Starts again, for the same question.
    void reset() { *this = FortranFormScan(m_wantForm, m_wantCoarrays); }
    // Some text is there (an empty text is fixed form).
    void markNonEmpty() { m_empty = false; }
    template<typename Char>
    void addLine(const Char *data, int size)
    {
        if (m_wantForm && !m_freeForm && size > 0)
            m_freeForm = isFreeFormLine(data, size);
        if (m_wantCoarrays && !m_coarrays)
            m_coarrays = holdsCoarray(data, size);
    }
    // Nothing that is still unknown can change.
    bool settled() const
    {
        return (!m_wantForm || m_freeForm) && (!m_wantCoarrays || m_coarrays);
    }
    bool fixedForm() const { return m_empty || (!m_freeForm && m_sawIndentedLine); }
    bool coarrays() const { return m_coarrays; }

private:
    template<typename Char>
    bool isFreeFormLine(const Char *data, int size)
    {
        if (code(data[0]) == ' ') {
            m_sawIndentedLine = true;
            // Columns 2 to 5, trimmed: blank or a number.
            const int end = qMin(size, 5);
            int first = 1;
            while (first < end && isBlank(data[first]))
                ++first;
            int last = end;
            while (last > first && isBlank(data[last - 1]))
                --last;
            bool digits = true;
            for (int i = first; i < last; ++i)
                digits = digits && code(data[i]) >= '0' && code(data[i]) <= '9';
            if (!digits && !isLabel(toText(data + first, last - first)))
                return true;
        }
        return mayHoldFortran90Construct(data, size)
            && FileTypes::isLineFortran90(toText(data, size));
    }

    // What trimming removes: bytes are ASCII here; characters (text beyond
    // ASCII) are trimmed as QString trims them.
    static bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
    static bool isBlank(QChar c) { return c.isSpace(); }

    template<typename Char>
    static bool holdsCoarray(const Char *data, int size)
    {
        for (int at = 0; at < size; ++at) {
            if (code(data[at]) != ']')
                continue;
            const auto before = [&](int back) { return at >= back ? code(data[at - back]) : 0; };
            const ushort one = before(1), two = before(2), three = before(3);
            if ((two == '[' && (one == ':' || one == '*')) || (two == ',' && one == '*')
                || (three == ',' && two == ' ' && one == '*'))
                return true;
        }
        return false;
    }

    bool m_wantForm;
    bool m_wantCoarrays;
    bool m_empty = true;
    bool m_freeForm = false;
    bool m_sawIndentedLine = false;
    bool m_coarrays = false;
};

// Feeds the lines of text to the scan until it is settled.
template<typename Char>
void scanLines(const Char *data, int size, FortranFormScan &scan)
{
    int start = 0;
    while (start < size && !scan.settled()) {
        int end = start;
        while (end < size && code(data[end]) != '\n')
            ++end;
        scan.addLine(data + start, end - start);
        start = end + 1;
    }
}

// Reads a local file in pieces, so that a large file is never held whole,
// and feeds its lines to the scan until it is settled. The text ends at its
// first NUL, as the portal's text reading has it. A byte beyond ASCII stops
// the read: such text needs the locale's decoding of the whole text.
enum class ChunkedRead { Done, Unreadable, NeedsWholeText };

ChunkedRead scanLocalFile(const QString &path, FortranFormScan &scan)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ChunkedRead::Unreadable;
    constexpr int ChunkSize = 256 * 1024;
    constexpr int MaxLineBuffer = 256 * 1024 * 1024;
    QByteArray buffer(ChunkSize, Qt::Uninitialized);
    int held = 0; // an unfinished line at the start of the buffer
    while (!scan.settled()) {
        if (held == buffer.size()) {
            if (buffer.size() >= MaxLineBuffer)
                return ChunkedRead::NeedsWholeText;
            buffer.resize(buffer.size() * 2); // a very long line
        }
        char *data = buffer.data();
        // A read error ends the text there, as it ends a whole-file read.
        const qint64 got = qMax<qint64>(0, file.read(data + held, buffer.size() - held));
        int size = held + int(got);
        bool atEnd = got == 0;
        if (const void *nul = std::memchr(data + held, 0, size_t(got))) {
            size = int(static_cast<const char *>(nul) - data);
            atEnd = true;
        }
        for (int i = held; i < size; ++i) {
            if (uchar(data[i]) & 0x80)
                return ChunkedRead::NeedsWholeText;
        }
        if (size > 0)
            scan.markNonEmpty();
        if (atEnd) {
            scanLines(data, size, scan);
            break;
        }
        int complete = size;
        while (complete > held && data[complete - 1] != '\n')
            --complete;
        if (complete == held) { // no line ended in what was read
            held = size;
            continue;
        }
        scanLines(data, complete - 1, scan);
        held = size - complete;
        std::memmove(data, data + complete, size_t(held));
    }
    return ChunkedRead::Done;
}

// Fills the scan from the file: local files are read in pieces, others
// through the source-code portal; text beyond ASCII is read whole and
// decoded as the portal decodes it. False when the file cannot be read.
bool scanSource(const QString &path, FortranFormScan &scan)
{
    if (path.isEmpty())
        return false;
    Portal *portal = Portal::getSourceCodeReaderInstance();
    if (!portal)
        return false;
    if (qobject_cast<LocalPortal *>(portal)) {
        const ChunkedRead read = scanLocalFile(path, scan);
        if (read != ChunkedRead::NeedsWholeText)
            return read == ChunkedRead::Done;
        scan.reset();
    }
    QString text;
    if (portal->readTextFile(path, text, nullptr) != 0)
        return false;
    if (!text.isEmpty())
        scan.markNonEmpty();
    scanLines(text.constData(), text.size(), scan);
    return true;
}

QPixmap selectorPixmap(const char *name)
{
    initFileTypeResources();
    return QPixmap(QLatin1String(":/fileSelector/") + QLatin1String(name) + QLatin1String(".png"));
}

} // namespace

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
        return guess == CSource || guess == CppSource ? CppSource : OtherFile;
    }
    return OtherFile;
}

int FileTypes::guessIncludeFileType(const QString &path, bool noRead)
{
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
    const bool cFamily = newlines == 0 ? ends >= 1 : double(ends) / double(newlines) > 0.1;
    if (!cFamily)
        return guessFortranFileType(path, false, false);
    if (upcWords.match(text).hasMatch())
        return UpcSource;
    if (classWord.match(text).hasMatch() || text.contains(QLatin1String("::")))
        return CppSource;
    return CSource;
}

int FileTypes::guessFortranFileType(const QString &path, bool noRead, bool coarray)
{
    // The suite settings answer what they decide without looking at the
    // text; the file is still read, as an unreadable file is OtherFile.
    const bool forcedFixed = suiteEnvFlag("FORCE_FIXED_FORMAT_PARSER");
    const bool forcedForm = forcedFixed || suiteEnvFlag("FORCE_FREE_FORMAT_PARSER");
    const bool forcedCoarrays = coarray || suiteEnvFlag("FORCE_CAF");
    const bool knownCoarrays = forcedCoarrays || suiteEnvFlag("FORCE_NO_CAF");
    FortranFormScan scan(!forcedForm, !knownCoarrays);
    if (!noRead && !scanSource(path, scan))
        return OtherFile;
    const bool fixed = forcedForm ? forcedFixed : scan.fixedForm();
    const bool coarrays = knownCoarrays ? forcedCoarrays : scan.coarrays();
    if (coarrays)
        return fixed ? FixedFormCoarrayFortran : FreeFormCoarrayFortran;
    return fixed ? FixedFormFortran : FreeFormFortran;
}

bool FileTypes::isLineFortran90(const QString &line)
{
    const Fortran90Expressions &re = fortran90Expressions();
    QString text = line;
    text.remove(re.doubleQuoted);
    text.remove(re.singleQuoted);
    text.remove(re.comment);
    text.replace(re.punctuation, QStringLiteral(" "));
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
