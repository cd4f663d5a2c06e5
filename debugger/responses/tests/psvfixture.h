#pragma once

// Parallel stack trees written compactly for the tests of their nodes and
// answers.

#include "debugger/responses/kivpsvmodelitem.h"
#include "debugger/responses/psvmodelitem.h"

#include <QString>
#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace psvfixture {

// "function" or "function file:line" or either with "@hex" for an address.
inline Position position(const QString &text)
{
    Position p;
    QString where = text.trimmed();
    const int at = where.indexOf(QLatin1Char('@'));
    if (at >= 0) {
        p.address = where.mid(at + 1).toULongLong(nullptr, 16);
        where = where.left(at);
    }
    const int blank = where.indexOf(QLatin1Char(' '));
    p.function = blank < 0 ? where : where.left(blank);
    if (blank >= 0) {
        const QString fileLine = where.mid(blank + 1);
        const int colon = fileLine.lastIndexOf(QLatin1Char(':'));
        p.file = fileLine.left(colon);
        p.line = fileLine.mid(colon + 1).toInt();
    }
    return p;
}

// Frames separated by ";", outermost first: adds n threads of the rank at
// every node of the path, creating the nodes it lacks; the innermost node
// is returned.
inline KIVPSVModelItem *addPath(KIVPSVModelItem *root, const QString &frames, int rank, int n = 1)
{
    KIVPSVModelItem *node = root;
    for (const QString &frame : frames.split(QLatin1Char(';'))) {
        const Position p = position(frame);
        KIVPSVModelItem *child = node->findChildKIVModelItem(p);
        if (!child)
            child = node->createChild(p);
        child->addThreads(rank, n, false, false);
        node = child;
    }
    return node;
}

// A node as "function" with "[counts]" for a debugger node that has some and
// the marks "*" (current group), "!" (unexpected stop), "^" (stop below),
// then its children in braces: "main[0=2]{f[0=1],h[0=1]}".
inline QString dump(const PSVModelItem *node)
{
    QString text = node->position().function;
    if (const auto *kiv = dynamic_cast<const KIVPSVModelItem *>(node)) {
        const QString counts = kiv->processToThreadCountMap().toString();
        if (!counts.isEmpty())
            text += QLatin1Char('[') + counts + QLatin1Char(']');
        if (kiv->isCurrentGroup())
            text += QLatin1Char('*');
        if (kiv->isUnexpectedStop())
            text += QLatin1Char('!');
        if (kiv->isUnexpectedStopAncestor())
            text += QLatin1Char('^');
    }
    if (node->childCount() > 0) {
        QStringList children;
        for (const PSVModelItem *child : node->children())
            children.append(dump(child));
        text += QLatin1Char('{') + children.join(QLatin1Char(',')) + QLatin1Char('}');
    }
    return text;
}

// The tree written into an element "response", without line breaks.
inline QString write(const PSVModelItem &root)
{
    QString text;
    QXmlStreamWriter writer(&text);
    writer.writeStartElement(QStringLiteral("response"));
    root.writeXml(writer);
    writer.writeEndElement();
    return text;
}

// Reads a tree from text whose first element is the root's.
inline bool read(PSVModelItem &root, const QString &text, QString *error = nullptr)
{
    QXmlStreamReader reader(text);
    reader.readNextStartElement();
    return root.readXml(reader, error);
}

} // namespace psvfixture
