/*
 * Registers the component type; its one field is declared in the header.
 */
#include "inventory/ItemNumber.h"

#include "platform/scene/TypeBuilder.h"

namespace raft {

TIDE_COMPONENT(ItemNumber)

}  // namespace raft
