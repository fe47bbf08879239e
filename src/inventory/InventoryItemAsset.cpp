/*
 * Registers both item asset types with the platform from one source file.
 */
#include "inventory/InventoryItemAsset.h"

#include "inventory/UpgradableItemAsset.h"
#include "platform/reflect/FieldBuilder.h"

namespace raft {

TIDE_ASSET(InventoryItemAsset)
TIDE_ASSET(UpgradableItemAsset)

}  // namespace raft
