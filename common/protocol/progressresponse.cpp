#include "progressresponse.h"

#include "common/protocol/protocolconstants.h"

#include <QDomDocument>

namespace {
const QString progressType = QStringLiteral("float");
}

ProgressResponse::ProgressResponse()
{
    setMore(true);
}

QDomDocument *ProgressResponse::toDoc() const
{
    QDomDocument *doc = newResponseDocument(PROGRESS);
    QDomElement root = doc->documentElement();
    // The envelope writes "more" only when set, and a progress answer is
    // read as more to come unless its text says otherwise.
    if (!hasMore())
        root.setAttribute(QStringLiteral("more"), QStringLiteral("no"));
    appendParam(root, QStringLiteral("text"), QSTRING, m_description);
    // As printf's %g with precision 6.
    appendParam(root, PROGRESS, progressType, QString::number(m_progress, 'g', 6));
    return doc;
}

bool ProgressResponse::readData(const QDomElement &element)
{
    bool haveText = false;
    bool haveProgress = false;
    const bool read = readParams(
        element, PROGRESS, [&](const QString &name, const QString &type, const QDomElement &p) {
            if (name == QLatin1String("text") && type == QSTRING) {
                m_description = p.text();
                haveText = true;
            } else if (name == PROGRESS && type == progressType) {
                bool ok = false;
                const float value = p.text().toFloat(&ok);
                if (!ok)
                    return false;
                m_progress = value;
                haveProgress = true;
            }
            return true;
        });
    return read && haveText && haveProgress;
}

bool ProgressResponse::merge(Command *, Response *other)
{
    auto *p = dynamic_cast<ProgressResponse *>(other);
    if (!p || p == this)
        return false;
    mergeImpl(p);
    m_progress += p->m_progress;
    return true;
}
