/*
 * Registers the row component and holds its destructor.
 */
#include "platform/scene/TypeBuilder.h"
#include "platform/ui/HorizontalLayoutGroup.h"

namespace tide {

HorizontalLayoutGroup::~HorizontalLayoutGroup() = default;

TIDE_COMPONENT(HorizontalLayoutGroup)

}  // namespace tide
