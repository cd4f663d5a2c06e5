#pragma once

// Qt method tags with a meaning for the portal, written before a slot or
// signal declaration and read through QMetaMethod::tag():
//   ASYNC   the caller of the slot does not wait for it to finish
//   CACHED  the proxy keeps the slot's first answer
//   NO_RPC  the signal stays in the process; it is not relayed to a proxy
#ifndef Q_MOC_RUN
#define ASYNC
#define CACHED
#define NO_RPC
#endif
