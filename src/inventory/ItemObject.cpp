#include "inventory/ItemObject.h"

#include "platform/scene/TypeBuilder.h"

namespace raft {

TIDE_COMPONENT(ItemObject)

}  // namespace raft
