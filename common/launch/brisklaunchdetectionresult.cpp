/*
 * Streams a detection result as a 32-bit code followed by its message; reading must keep the order
 * used for writing.
 */
#include "brisklaunchdetectionresult.h"

#include <QDataStream>

QDataStream &operator<<(QDataStream &out, const BriskLaunchDetectionResult &result)
{
    out << qint32(result.code) << result.message;
    return out;
}

QDataStream &operator>>(QDataStream &in, BriskLaunchDetectionResult &result)
{
    qint32 code = 0;
    QString message;
    in >> code >> message;
    // A short or damaged stream leaves the caller's result unchanged.
    if (in.status() == QDataStream::Ok) {
        result.code = BriskLaunchDetectionResult::ReturnCode(code);
        result.message = message;
    }
    return in;
}
