#pragma once

#include "common/protocol/arrayblock.h"
#include "common/protocol/response.h"

#include <QList>
#include <QVector>

// The elements of an array expression that the back ends evaluated, in
// blocks of runs, with the window they answered for and, in the sparse form,
// the visible indices of each display dimension.
//
// <response name="array" ... [origin="0,0"] [extents="20,10"]
//           [evaluatedmins="1"] [evaluatedmaxs="9"] zcolumnmajor="yes|no">
//   <visible index="0">0-3,7</visible>...
//   <block from="0,0" to="3,9" rank="2">
//     <e s="0,0" e="0,9" [q="&quot;"] [d=", "] [m="c"]>1,2,3,...</e>
//     <e s="1,0" e="1,9" b="10"/>                       (run without values)
//   </block>...
// </response>
// Number lists are decimal signed 64-bit values joined by ",", so an
// unsigned all-ones subscript is written "-1" and reads back unchanged.
class ArrayResponse : public Response
{
public:
    // The most display dimensions an answer may name without an origin.
    static constexpr int maxDimensions = 30;

    ArrayResponse();

    void setOriginSubscript(const QVector<unsigned long long> &origin) { m_origin = origin; }
    QVector<unsigned long long> originSubscript() const { return m_origin; }
    void setExtents(const QVector<unsigned long long> &extents) { m_extents = extents; }
    QVector<unsigned long long> extents() const { return m_extents; }
    void setVisible(const QVector<CompactSet<int>> &visible) { m_visible = visible; }
    QVector<CompactSet<int>> visible() const { return m_visible; }
    void addBlock(const ArrayBlock &block) { m_blocks.append(block); }
    QList<ArrayBlock> blocks() const { return m_blocks; }
    void setZColumnMajor(bool columnMajor) { m_zColumnMajor = columnMajor; }
    bool isZColumnMajor() const { return m_zColumnMajor; }
    void setEvaluatedBounds(const QVector<long long> &lowers, const QVector<long long> &uppers);
    void evaluatedBounds(QVector<long long> &lowers, QVector<long long> &uppers) const;
    bool isEmpty() const { return m_blocks.isEmpty() && m_visible.isEmpty(); }
    void clear() { m_blocks.clear(); }

    QVector<unsigned long long> boundingBoxFrom() const;
    QVector<unsigned long long> boundingBoxTo() const;

    bool merge(Command *command, Response *other) override;
    bool isMergable() const override;
    // Fails on broken XML and on indexes or counts out of range: a run
    // without values holds at most as many elements as its block's box and
    // at most ArrayElements::maxElements, however large the box.
    bool readXml(QXmlStreamReader &reader, QString *errorText) override;
    bool useXmlStreamReader() const override;
    void writeXml(QXmlStreamWriter &writer) const override;

private:
    void trimVisible();
    void dropHiddenBlocks();

    QList<ArrayBlock> m_blocks;
    QVector<unsigned long long> m_origin;
    QVector<unsigned long long> m_extents;
    QVector<CompactSet<int>> m_visible;
    bool m_zColumnMajor = false;
    QVector<long long> m_evaluatedMins;
    QVector<long long> m_evaluatedMaxs;
};
