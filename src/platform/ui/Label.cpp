/*
 * Registers the label component and holds its destructor.
 */
#include "platform/scene/TypeBuilder.h"
#include "platform/ui/Label.h"

namespace tide {

Label::~Label() = default;

TIDE_COMPONENT(Label)

}  // namespace tide
