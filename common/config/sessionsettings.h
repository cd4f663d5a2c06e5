#pragma once

#include "common/config/configmap.h"

class QDomElement;
class QXmlStreamWriter;

// The settings store's element of a session document, the session level's
// blocks and keys:
//   <configuration>
//     <version><version>66</version><type>session</type></version>
//     <block-name>                      each block but "version", in order
//       <key-name>value</key-name>      each key, in order
//     </block-name>
//     <template-variables>              free-text keys
//       <variable><name>N</name><value>V</value></variable>
//     </template-variables>
//   </configuration>
// Element names are the block and key names with each space written as "-"
// and read back as a space.
class SessionSettings
{
public:
    // The content of the element (the caller writes the element itself).
    static void writeConfiguration(QXmlStreamWriter &writer, const ConfigMap &couples);
    // The blocks and couples of the element, keys lower-cased as in a
    // configuration file; empty values are absent ones.
    static ConfigMap readConfiguration(const QDomElement &element);
};
