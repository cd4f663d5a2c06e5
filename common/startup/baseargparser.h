#pragma once

#include "common/launch/platformenum.h"

#include <QHash>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// The generic command-line parser under every parser of the program. A
// subclass declares its options in its constructor with arg(); parse() then
// walks the list once, records the values of the options it knows under
// their primary names, and hands everything from the first non-option (or
// after "--") to continueParsingInModule(). Problems are recorded in the
// error slot, never thrown: the first error wins unless a later one is
// forced, and once an error is set parse() refuses to run.
//
// Grammar of one option argument:
//   ("--" | "-") NAME [ "=" VALUE ]
// A one-letter name may be typed with two hyphens and a longer one with one;
// groups of short options ("-abc") are looked up as one name.
class BaseArgParser : public QObject
{
    Q_OBJECT

public:
    // Whether the help lists the option; hidden ones only when the suite
    // variable SHOW_INVISIBLE_ARGUMENTS is true.
    enum UserFacingArgument {
        NotUserFacing = 0,
        UserFacing = 1,
    };

    // How parse() takes an option's value.
    enum StoreType {
        StoreTrue = 1, // the name alone; records "true"
        StoreValue = 2, // "name=value" or "name value" (the next argument, whatever it is)
        StorePeekNext = 3, // "name=value", else the next argument's text without consuming it
        StoreOptionalValue = 4, // "name=value", else "true"
    };

    enum ArgType {
        TextArgument = 0,
        IntegerArgument = 1, // StoreValue only: base-10, recorded as typed
    };

    // Wrappers that tell the overloads of arg() apart.
    struct DocString
    {
        explicit DocString(const QString &text = QString())
            : text(text)
        {
        }
        QString text;
    };
    struct DocParams
    {
        explicit DocParams(const QString &text = QString())
            : text(text)
        {
        }
        QString text;
    };

    // One declared option, owned by the parser.
    struct ParseAction
    {
        UserFacingArgument userFacing = UserFacing;
        QString name; // primary name, without hyphens
        QStringList aliases; // further names, without hyphens
        QString docParams; // the parameter in the help, e.g. "NAME1[,NAME2,...]"
        QString docString; // help text; may hold line breaks
        StoreType storeType = StoreTrue;
        ArgType argType = TextArgument;
    };

    // One option argument split the way parse() splits it.
    struct RawArgument
    {
        bool hasValue = false; // an "=" was present (the value may be empty)
        QString usedName; // name part as typed, hyphens included
        QString name; // name part without its prefix
        QString value; // text after the first "="
        const ParseAction *action = nullptr; // declared option of that name, or null
    };

    static const QString shortArgPrefix; // "-"
    static const QString longArgPrefix; // "--"

    explicit BaseArgParser(Platform::Enum platform, QObject *parent = nullptr);
    ~BaseArgParser() override;

    BaseArgParser(const BaseArgParser &) = delete;
    BaseArgParser &operator=(const BaseArgParser &) = delete;

    // ---- Declaring options (a later declaration of a name replaces the earlier) ----
    void arg(UserFacingArgument userFacing, const QString &name, const DocString &doc,
             StoreType storeType, ArgType argType = TextArgument);
    void arg(UserFacingArgument userFacing, const QString &name, const DocParams &params,
             const DocString &doc, StoreType storeType, ArgType argType = TextArgument);
    void arg(UserFacingArgument userFacing, const QString &name, const QStringList &aliases,
             const DocString &doc, StoreType storeType, ArgType argType = TextArgument);
    void arg(UserFacingArgument userFacing, const QString &name, const QStringList &aliases,
             const DocParams &params, const DocString &doc, StoreType storeType,
             ArgType argType = TextArgument);

    void setHelpPrologue(const QString &text) { mHelpPrologue = text; }
    void setHelpEpilogue(const QString &text) { mHelpEpilogue = text; }

    // ---- Parsing and errors ----
    // Parses the list (without the program's own path); true when no error
    // is set at the end.
    bool parse(const QStringList &args);

    // Hook for what follows the options: the arguments from the first
    // non-option on (or after "--"). Returns 1 on failure with the reason in
    // message; other values are agreed between the subclasses, parse()
    // takes them all as success.
    virtual int continueParsingInModule(const QStringList &rest, QString &message) = 0;

    bool hasError() const { return mHasError; }
    QString errorMessage() const { return mErrorMessage; }
    // Sets the error unless one is set already; force overwrites it.
    void setError(const QString &message, bool force = false);
    // "--name is missing a required value".
    void setEmptyValueError(const QString &name);

    // Unrecognised options are skipped and a module failure is not copied
    // into the error slot (the Brisk Launch parser's mode).
    bool isIgnoreUnrecognised() const { return mIgnoreUnrecognised != 0; }
    void setIgnoreUnrecognised(bool ignore) { mIgnoreUnrecognised = ignore ? 1 : 0; }

    Platform::Enum platform() const { return mPlatform; }

    RawArgument getArgValueAndIteratorFromRawArgument(const QString &argument) const;

    // ---- Names ----
    // "-x" for a one-letter name, "--name" otherwise ("--" for the empty name).
    static QString hyphenate(const QString &name);
    static QString shortHyphenate(const QString &name);
    // Without a leading "--", else "-"; empty when neither.
    static QString deHyphenate(const QString &text);
    static bool isArgument(const QString &text);
    static bool isLongArgFormatted(const QString &text);
    static bool isShortArgFormatted(const QString &text);

    // "--" followed by a declared primary name.
    bool isLongArgument(const QString &text) const;
    // Whether the text reads as a group of declared one-letter options, a
    // value-taking one ending the group.
    bool isCompactedShortArgs(const QString &text) const;

    // ---- Results (by primary name) ----
    bool hasArg(const QString &name) const { return mParsedValues.contains(name); }
    bool boolArg(const QString &name) const { return !mParsedValues.value(name).isEmpty(); }
    QString stringArg(const QString &name) const;
    // The first value as a base-10 integer; 0 and *ok false when absent or not a number.
    int intArg(const QString &name, bool *ok = nullptr) const;
    QStringList listArg(const QString &name) const { return mParsedValues.value(name); }
    QStringList getParsedArgument(const QString &name) const { return listArg(name); }
    // All values joined with "," and stripped of white space: "a, b" "c" -> "a,b,c".
    QString getCommaCombinedParsedArgument(const QString &name) const;
    // The option as the user typed it, for messages; hyphenate(name) when not typed.
    QString getUsedName(const QString &name) const;
    // For optional-value options: "" when absent, defaultValue for "true",
    // the value when allowed; otherwise reports an error and gives "".
    QString flagOptArg(const QString &name, const QString &defaultValue,
                       const QStringList &allowedValues);

    // Records the values of an option as parse() would (an alias records
    // under the primary name); for subclasses that rewrite values while
    // checking them, and for callers that set a run's options in code.
    void setParsedValues(const QString &name, const QStringList &values);
    // One value; a flag (no value) records "true".
    void setOption(const QString &name, const QString &value = QString());

    // The declared option of a primary name or alias; null when none.
    const ParseAction *findAction(const QString &anyName) const
    {
        return mActionsByAnyName.value(anyName);
    }

    // ---- Help ----
    // Prologue, the option table in 80 columns, epilogue.
    QString getHelpText() const;
    // Primary-name order, each "no-X" right after its "X".
    static QList<const ParseAction *> sortParseActions(const QList<const ParseAction *> &actions);

private:
    // Hands the rest to the module hook and copies its failure.
    bool continueInModule(const QStringList &rest);
    void recordValue(const QString &name, const QString &value);

    int mIgnoreUnrecognised = 0;
    // Every action ever declared; a redeclared name stays owned here.
    std::vector<std::unique_ptr<ParseAction>> mOwnedActions;
    QMap<QString, ParseAction *> mActionsByName;
    QHash<QString, ParseAction *> mActionsByAnyName;
    QHash<QString, QStringList> mParsedValues;
    QStringList mUsedNames;
    QString mHelpPrologue;
    QString mHelpEpilogue;
    bool mHasError = false;
    QString mErrorMessage;
    Platform::Enum mPlatform;
};
