#pragma once

#include "common/protocol/response.h"

#include <QStringList>

// Location texts in the order the back end sent them.
//
// <response name="location list" ...envelope...>
//   <parameter name="location" type="QStringList"><item index="0" type="QString">..</item>...</parameter>
// </response>
class LocationsResponse : public Response
{
public:
    LocationsResponse();

    void setContent(const QStringList &locations) { m_locations = locations; }
    const QStringList &getLocations() const { return m_locations; }
    // Appends the parameter's items in index order; false for an index that
    // is not a number or a parameter of another name.
    bool readQStringList(const QDomElement &parameter);

    QDomDocument *toDoc() const override;
    bool readData(const QDomElement &element) override;

private:
    QStringList m_locations;
};
