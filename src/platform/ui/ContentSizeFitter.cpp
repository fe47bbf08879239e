/*
 * Registers the component type and holds its destructor.
 */
#include "platform/scene/TypeBuilder.h"
#include "platform/ui/ContentSizeFitter.h"

namespace tide {

ContentSizeFitter::~ContentSizeFitter() = default;

TIDE_COMPONENT(ContentSizeFitter)

}  // namespace tide
