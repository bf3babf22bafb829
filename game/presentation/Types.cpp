#include "game/presentation/Types.h"

#include "game/presentation/FollowCamera.h"
#include "game/presentation/QX_SliderTextReader.h"
#include "game/presentation/QX_UIInfo.h"
#include "game/presentation/QX_UIKeyInvoker.h"
#include "game/presentation/QX_UIPoints.h"
#include "game/presentation/WaveResultToast.h"

namespace game {
void RegisterPresentationTypes() {
    QX_UIInfo::StaticType();
    QX_UIPoints::StaticType();
    QX_UIKeyInvoker::StaticType();
    QX_SliderTextReader::StaticType();
    FollowCamera::StaticType();
    WaveResultToast::StaticType();
}
}  // namespace game
