#pragma once

#include <QString>
#include <QVector>

// How a compiler optimisation remark came out. Stored in files and profiles
// as its number: only grows at the end.
enum class RemarkKind : qint32 {
    Failed = 0,
    Success = 1,
    Information = 2,
    // A name that is none of the above; also the kind of a new remark.
    Undefined = 3,
};

// One message of the compiler's optimisation report. The settings store
// kinds by their names, so the name conversions live here.
class OptimisationRemark
{
public:
    // "Failed", "Success" or "Information"; a null string for any other value.
    static QString remarkKindToString(const RemarkKind &kind);
    // The kind whose name equals the text exactly (case-sensitive, no
    // trimming), else Undefined.
    static RemarkKind stringToRemarkKind(const QString &text);
    // Every kind that has a name, in the order menus list them.
    static QVector<RemarkKind> remarkTypes();
};
