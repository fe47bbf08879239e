/*
 * Registers the OnBoardFish component, whose whole behaviour sits in its header.
 */
#include "fish/OnBoardFish.h"

#include "platform/scene/TypeBuilder.h"

namespace raft {

TIDE_COMPONENT(OnBoardFish)

}  // namespace raft
