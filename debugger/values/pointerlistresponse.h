#pragma once

#include "common/protocol/response.h"

#include <QHash>
#include <QString>
#include <QVector>

#include <memory>
#include <vector>

// The heap blocks one rank holds, as a tree of allocation sites: the answer
// "pointer list" to "get pointers".
//
// Inside the response element:
//   <rank>N</rank>
//   <site [incomplete="yes"]>
//     [<position>text</position>] <size>U64</size> <count>U64</count>
//     <site>...</site>...                                   (children first)
//     [<pointers><pointer><address>0x1f</address><size>U64</size>
//                <memkind>text</memkind></pointer>...</pointers>]
//   </site>
// Addresses read with C's prefixes (0x hexadecimal, 0 octal).
class PointerListResponse : public Response
{
public:
    struct Pointer
    {
        quint64 address = 0;
        quint64 size = 0;
        QString memkind;
    };

    class Site
    {
    public:
        Site() = default;
        Site(const Site &) = delete;
        Site &operator=(const Site &) = delete;

        // The first child of that position, else a new last child.
        Site &findOrAddChild(const QString &name);
        // Counted blocks add to the site's size and count.
        void addPointer(quint64 address, quint64 size, const QString &memkind, bool count);

        const std::vector<std::unique_ptr<Site>> &children() const { return m_children; }

        // The key under which the parent finds the site: set before it is
        // added, not changed afterwards.
        QString position;
        quint64 size = 0;
        quint64 count = 0;
        QVector<Pointer> pointers;
        bool incomplete = false;

    private:
        friend class PointerListResponse;
        friend class PointerListReader;
        Site &appendChild();

        std::vector<std::unique_ptr<Site>> m_children;
        // The first child of each position, so that a large tree is built
        // without a scan per lookup.
        QHash<QString, Site *> m_firstChildAt;
    };

    explicit PointerListResponse(int rank = 0);
    ~PointerListResponse() override;

    int getRank() const { return m_rank; }
    Site &rootSite() { return m_root; }
    const Site &rootSite() const { return m_root; }
    // Null parent: the root.
    Site &findOrAddSite(Site *parent, const QString &name);

    // Reads a well-formed answer in one streaming pass; any other text goes
    // the document route, for that route's outcome and warnings.
    bool fromString(const QString &text) override;
    void writeXml(QXmlStreamWriter &writer) const override;
    // A site tree nested deeper than the fixed limit is refused.
    bool readData(const QDomElement &element) override;

private:
    friend class PointerListReader;
    static bool readSite(const QDomElement &element, Site &site, int level, QString *error);

    Site m_root;
    int m_rank;
};
