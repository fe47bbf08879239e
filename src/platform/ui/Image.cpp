/*
 * Registers the image component and holds its destructor.
 */
#include "platform/scene/TypeBuilder.h"
#include "platform/ui/Image.h"

namespace tide {

Image::~Image() = default;

TIDE_COMPONENT(Image)

}  // namespace tide
