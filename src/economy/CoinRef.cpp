/*
 * Registers CoinRef as a component type and does nothing more.
 */
#include "economy/CoinRef.h"

#include "platform/scene/TypeBuilder.h"

namespace raft {

TIDE_COMPONENT(CoinRef)

}  // namespace raft
