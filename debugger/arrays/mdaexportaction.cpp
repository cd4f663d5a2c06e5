/*
 * Maps the type name a debugger prints for an array element to the id of the HDF5 type it is
 * written as. An export makes a question with setTypeAction(); the answer reaches
 * MDASetTypeAction::execute(), which passes the text to setType(), and that stores the result of
 * hdf5TypeForName(). The export and its question point at each other, and each destructor clears
 * the other's pointer. The ids come from the library loaded at run time, so without it every
 * lookup gives notBasic.
 */
#include "debugger/arrays/mdaexportaction.h"

#include "debugger/arrays/hdf5library.h"

#include "debugger/responses/whatisresponse.h"
#include "debugger/session/vsystem2.h"

#include <QRegularExpression>
#include <QStringList>


namespace {

// Ids of the compound types; -1 stands for one that could not be made.
struct ComplexTypes
{
    hid_t complexFloat = -1;
    hid_t complexDouble = -1;
    hid_t complexLongDouble = -1;
};

// A native type of the HDF5 library, loaded by the first call; notBasic
// without the library.
hid_t native(hid_t Hdf5Library::*type)
{
    const Hdf5Library *library = Hdf5Library::instance();
    return library ? library->*type : MDAExportAction::notBasic;
}

// Lays the two parts out side by side without padding: with 8-byte doubles the type has 16 bytes,
// real at 0 and imaginary at 8. A type that cannot get both members is closed again, so no
// half-built id is handed out.
hid_t makeComplex(size_t partSize, hid_t part)
{
    const Hdf5Library *h5 = Hdf5Library::instance();
    if (!h5 || part < 0)
        return -1;
    const hid_t type = h5->H5Tcreate(H5T_COMPOUND, 2 * partSize);
    if (type < 0)
        return -1;
    if (h5->H5Tinsert(type, "real", 0, part) < 0
        || h5->H5Tinsert(type, "imaginary", partSize, part) < 0) {
        h5->H5Tclose(type);
        return -1;
    }
    return type;
}

// Built once and kept for the life of the process.
const ComplexTypes &complexTypes()
{
    static const ComplexTypes types = [] {
        ComplexTypes made;
        made.complexFloat = makeComplex(sizeof(float), native(&Hdf5Library::nativeFLOAT));
        made.complexDouble = makeComplex(sizeof(double), native(&Hdf5Library::nativeDOUBLE));
        made.complexLongDouble = makeComplex(sizeof(long double), native(&Hdf5Library::nativeLDOUBLE));
        return made;
    }();
    return types;
}

// C integer names in any order of their words, as debuggers print them
// ("long unsigned int", "short unsigned int", "const long long int"): each
// maps to its own width and sign, never to int through the word "int".
// -2 when the words are not only integer words.
hid_t integerType(const QStringList &words)
{
    int longs = 0;
    bool isShort = false;
    bool isChar = false;
    bool isUnsigned = false;
    bool isSigned = false;
    bool isInt = false;
    for (const QString &word : words) {
        if (word == QLatin1String("long"))
            ++longs;
        else if (word == QLatin1String("short"))
            isShort = true;
        else if (word == QLatin1String("char"))
            isChar = true;
        else if (word == QLatin1String("unsigned"))
            isUnsigned = true;
        else if (word == QLatin1String("signed"))
            isSigned = true;
        else if (word == QLatin1String("int"))
            isInt = true;
        else
            return -2;
    }
    // Combinations that C does not know are refused: "long unsigned int" passes with one long and
    // gives ULONG, while "short long" or "char int" gives -2.
    if (longs > 2 || (isUnsigned && isSigned) || (isChar && (isShort || longs || isInt))
        || (isShort && longs))
        return -2;
    if (!isChar && !isShort && !longs && !isInt && !isUnsigned && !isSigned)
        return -2;
    if (isChar)
        return isUnsigned ? native(&Hdf5Library::nativeUCHAR) : native(&Hdf5Library::nativeSCHAR);
    if (isShort)
        return isUnsigned ? native(&Hdf5Library::nativeUSHORT) : native(&Hdf5Library::nativeSHORT);
    if (longs == 2)
        return isUnsigned ? native(&Hdf5Library::nativeULLONG) : native(&Hdf5Library::nativeLLONG);
    if (longs == 1)
        return isUnsigned ? native(&Hdf5Library::nativeULONG) : native(&Hdf5Library::nativeLONG);
    // What is left is int, spelled out or implied: "unsigned" alone gives UINT.
    return isUnsigned ? native(&Hdf5Library::nativeUINT) : native(&Hdf5Library::nativeINT);
}

// One line of a mapping table: up to three spellings of a type, unused places null.
struct Rule
{
    const char *texts[3];
    int type; // an index into the table of types below
};

// The tables hold these indexes rather than ids, since the ids exist only once the library is
// loaded; typeOf() turns one into an id.
enum TypeIndex {
    Int, UInt, Short, UShort, SChar, UChar, Long, ULong, LLong, ULLong, Float, Double, LDouble,
    CFloat, CDouble, CLDouble
};

hid_t typeOf(int index)
{
    switch (index) {
    case Int: return native(&Hdf5Library::nativeINT);
    case UInt: return native(&Hdf5Library::nativeUINT);
    case Short: return native(&Hdf5Library::nativeSHORT);
    case UShort: return native(&Hdf5Library::nativeUSHORT);
    case SChar: return native(&Hdf5Library::nativeSCHAR);
    case UChar: return native(&Hdf5Library::nativeUCHAR);
    case Long: return native(&Hdf5Library::nativeLONG);
    case ULong: return native(&Hdf5Library::nativeULONG);
    case LLong: return native(&Hdf5Library::nativeLLONG);
    case ULLong: return native(&Hdf5Library::nativeULLONG);
    case Float: return native(&Hdf5Library::nativeFLOAT);
    case Double: return native(&Hdf5Library::nativeDOUBLE);
    case LDouble: return native(&Hdf5Library::nativeLDOUBLE);
    case CFloat: return complexTypes().complexFloat;
    case CDouble: return complexTypes().complexDouble;
    case CLDouble: return complexTypes().complexLongDouble;
    }
    return MDAExportAction::notBasic;
}

// Compared with the whole name, qualifiers removed. They come before the substring rules, where
// "long double" would match DOUBLE and be taken for a plain double.
const Rule exactRules[] = {
    {{"float"}, Float},
    {{"double"}, Double},
    {{"long double"}, LDouble},
    {{"complex float"}, CFloat},
    {{"complex double"}, CDouble},
    {{"complex long double"}, CLDouble},
};

// Compared after upper-casing and removing spaces, so "integer (kind=8)" becomes INTEGER(KIND=8)
// and matches the fourth rule. The substring rules run later, as INTEGER alone would make it an
// Int.
const Rule fortranRules[] = {
    {{"INTEGER*1", "INTEGER(1)", "INTEGER(KIND=1)"}, SChar},
    {{"INTEGER*2", "INTEGER(2)", "INTEGER(KIND=2)"}, Short},
    {{"INTEGER*4", "INTEGER(4)", "INTEGER(KIND=4)"}, Int},
    {{"INTEGER*8", "INTEGER(8)", "INTEGER(KIND=8)"}, LLong},
    {{"REAL*4", "REAL(4)", "REAL(KIND=4)"}, Float},
    {{"REAL*8", "REAL(8)", "REAL(KIND=8)"}, Double},
    {{"REAL*16", "REAL(16)", "REAL(KIND=16)"}, LDouble},
    {{"COMPLEX*4", "COMPLEX(4)", "COMPLEX(KIND=4)"}, CFloat},
    {{"COMPLEX*8", "COMPLEX(8)", "COMPLEX(KIND=8)"}, CDouble},
    {{"COMPLEX*16", "COMPLEX(16)", "COMPLEX(KIND=16)"}, CLDouble},
};

// Tried in order on the upper-cased name without spaces: "double precision" becomes
// DOUBLEPRECISION and gives Double.
const Rule upperContainsRules[] = {
    {{"INTEGER"}, Int}, {{"CHARACTER"}, SChar}, {{"FLOAT"}, Float},
    {{"DOUBLE"}, Double}, {{"REAL"}, Double}, {{"COMPLEX"}, CDouble},
};

// The first match wins, so "long long" has to stand before "long", which it contains.
const Rule containsRules[] = {
    {{"int"}, Int}, {{"short"}, Short}, {{"char"}, SChar},
    {{"long long"}, LLong}, {{"long"}, Long}, {{"complex"}, CDouble},
};

bool equalsAny(const Rule &rule, const QString &text)
{
    for (const char *candidate : rule.texts) {
        if (candidate && text == QLatin1String(candidate))
            return true;
    }
    return false;
}

} // namespace

MDAExportAction::MDAExportAction(ActorBase *actor)
    : ActorAction(actor, false)
{
}

MDAExportAction::~MDAExportAction()
{
    if (!mTypeQuestion)
        return;
    // Both pointers are cleared first, so that the question's destructor does not write into this
    // object while it is being destroyed.
    MDASetTypeAction *question = mTypeQuestion;
    mTypeQuestion = nullptr;
    question->mExport = nullptr;
    // A question still out is withdrawn before it goes.
    if (question->wasSentToBackend() && !question->completed()) {
        if (VSystem2 *session = VSystem2::getVSystem2())
            session->cancel(question, false);
    }
    delete question;
}

Action *MDAExportAction::setTypeAction()
{
    // mTypeQuestion goes back to null when the question is deleted elsewhere, and the next call
    // then makes a new one.
    if (!mTypeQuestion)
        mTypeQuestion = new MDASetTypeAction(this);
    return mTypeQuestion;
}

MDASetTypeAction::MDASetTypeAction(MDAExportAction *exportAction)
    : mExport(exportAction)
{
}

MDASetTypeAction::~MDASetTypeAction()
{
    if (mExport)
        mExport->mTypeQuestion = nullptr;
}

void MDASetTypeAction::execute(Command *, Response *response)
{
    const auto *whatis = dynamic_cast<const WhatisResponse *>(response);
    if (!mExport || !whatis)
        return;
    if (!mExport->setType(whatis->getType())) {
        // Both links are cut before the delete: the export's destructor would otherwise delete
        // this question while its execute() is still running.
        MDAExportAction *refused = mExport;
        refused->mTypeQuestion = nullptr;
        mExport = nullptr;
        delete refused;
    }
}

bool MDAExportAction::setType(const QString &type)
{
    // An unknown type is stored as notBasic and still accepted here; refusing is left to
    // overrides.
    mTypeText = type;
    mHdf5Type = hdf5TypeForName(type);
    return true;
}

long long MDAExportAction::hdf5TypeForName(const QString &type)
{
    complexTypes();
    // A UPC shared qualifier with its block size and consistency, and a
    // trailing reference mark, say nothing of the element's layout.
    static const QRegularExpression shared(QStringLiteral(
        "\\bshared\\b(\\s*\\[([0-9]+|\\*)\\])?(\\s+(relaxed|strict))?\\s*"));
    static const QRegularExpression reference(QStringLiteral("\\s*&\\s*$"));
    // For example, "shared [4] relaxed double" comes out as "double".
    QString text = type;
    text.remove(shared);
    text.remove(reference);
    text = text.trimmed();

    // A star or a parenthesis alone is not enough to refuse a name: REAL*8 and REAL(8) pass, while
    // "double *" and "int (*)(int)" do not.
    if (text.contains(QLatin1Char('[')) || text.contains(QLatin1Char(','))
        || text.contains(QLatin1String("*)")) || text.contains(QLatin1Char('&'))
        || text.contains(QLatin1String("PTR"), Qt::CaseInsensitive)
        || text.endsWith(QLatin1Char('*')) || text.count(QLatin1Char('(')) > 1
        || (text.contains(QLatin1Char('(')) && text.contains(QLatin1Char('*'))))
        return notBasic;

    // Qualifiers do not change how the value is stored: "const long
    // double" is still written as a long double.
    QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    words.removeAll(QStringLiteral("const"));
    words.removeAll(QStringLiteral("volatile"));
    const hid_t integer = integerType(words);
    // Only -2 means that the words are no integer type. A -1 here is an integer whose type has no
    // id because the library is not loaded, and further rules would not help.
    if (integer != -2)
        return integer;
    const QString plain = words.join(QLatin1Char(' '));
    for (const Rule &rule : exactRules) {
        if (equalsAny(rule, plain))
            return typeOf(rule.type);
    }

    QString upper = text.toUpper();
    upper.remove(QLatin1Char(' '));
    for (const Rule &rule : fortranRules) {
        if (equalsAny(rule, upper))
            return typeOf(rule.type);
    }
    for (const Rule &rule : upperContainsRules) {
        if (upper.contains(QLatin1String(rule.texts[0])))
            return typeOf(rule.type);
    }
    for (const Rule &rule : containsRules) {
        if (text.contains(QLatin1String(rule.texts[0]), Qt::CaseInsensitive))
            return typeOf(rule.type);
    }
    return notBasic;
}

long long MDAExportAction::complexFloatType()
{
    return complexTypes().complexFloat;
}

long long MDAExportAction::complexDoubleType()
{
    return complexTypes().complexDouble;
}

long long MDAExportAction::complexLongDoubleType()
{
    return complexTypes().complexLongDouble;
}

bool MDAExportAction::isComplexType(long long hdf5Type)
{
    const ComplexTypes &types = complexTypes();
    // The three ids are -1 when they could not be made, so without the lower bound notBasic would
    // count as complex.
    return hdf5Type >= 0
           && (hdf5Type == types.complexFloat || hdf5Type == types.complexDouble
               || hdf5Type == types.complexLongDouble);
}
