/*
 * Activates the three stations in one call, which Start schedules by method name.
 */
#include "progression/ShowStationsAfter.h"

#include "platform/scene/TypeBuilder.h"

namespace raft {

void ShowStationsAfter::Show() {
    upg->SetActive(true);
    sell->SetActive(true);
    aquarium->SetActive(true);
}

TIDE_COMPONENT(ShowStationsAfter)

}  // namespace raft
