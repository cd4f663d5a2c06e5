#include "profiler/samples/optimisationremark.h"

QString OptimisationRemark::remarkKindToString(const RemarkKind &kind)
{
    switch (kind) {
    case RemarkKind::Failed:
        return QStringLiteral("Failed");
    case RemarkKind::Success:
        return QStringLiteral("Success");
    case RemarkKind::Information:
        return QStringLiteral("Information");
    case RemarkKind::Undefined:
        break;
    }
    return QString();
}

RemarkKind OptimisationRemark::stringToRemarkKind(const QString &text)
{
    for (RemarkKind kind : remarkTypes()) {
        if (text == remarkKindToString(kind))
            return kind;
    }
    return RemarkKind::Undefined;
}

QVector<RemarkKind> OptimisationRemark::remarkTypes()
{
    return {RemarkKind::Failed, RemarkKind::Success, RemarkKind::Information};
}
