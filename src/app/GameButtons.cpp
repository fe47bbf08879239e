/*
 * Binds two named buttons to keys on the given input.
 */
#include "app/GameButtons.h"

#include "platform/input/Input.h"

namespace raft::app {

void BindGameButtons(tide::Input& input) {
    input.BindButton("Jump", "Space");
    input.BindButton("Run", "R");
}

}  // namespace raft::app
