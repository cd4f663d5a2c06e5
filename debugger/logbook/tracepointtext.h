#pragma once

#include <QString>

// The display text of a tracepoint by id, as the breakpoint model gives it.
// The breakpoints stand above the logbook: they install the source when
// linked in. Without one, or for an id no tracepoint has, the id in decimal.
namespace TracepointText {

using Source = QString (*)(int id);
void setSource(Source source);
QString displayText(int id);

} // namespace TracepointText
