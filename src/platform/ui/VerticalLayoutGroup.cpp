/*
 * Defines the destructor and registers the type; LayoutGroup does the layout.
 */
#include "platform/scene/TypeBuilder.h"
#include "platform/ui/VerticalLayoutGroup.h"

namespace tide {

VerticalLayoutGroup::~VerticalLayoutGroup() = default;

TIDE_COMPONENT(VerticalLayoutGroup)

}  // namespace tide
