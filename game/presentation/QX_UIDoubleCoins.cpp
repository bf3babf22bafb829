#include "game/presentation/QX_UIDoubleCoins.h"

#include <fmt/format.h>

#include "game/presentation/QX_UIInfo.h"
#include "game/session/QX_API.h"
#include "game/session/QX_GamePlayManager.h"
#include "game/session/QX_PlayerManager.h"
#include "platform/runtime/core/Log.h"
#include "platform/runtime/ui/Text.h"

RT_REFLECT(QX_UIDoubleCoins) {
    t.Field("label", &QX_UIDoubleCoins::label);
    t.Method("PayPointsAgain", &QX_UIDoubleCoins::PayPointsAgain);
}

int QX_UIDoubleCoins::WavePoints() const {
    QX_GamePlayManager* game = QX_GamePlayManager::Instance(engine());
    QX_PlayerManager* player = game ? game->playerVehicle.Get() : nullptr;
    return player ? int(player->currentScore) : 0;
}

// The panel shows once the wave is over, so the score is final by then.
void QX_UIDoubleCoins::OnEnable() {
    if (label) label->text = fmt::format("Watch an ad: +{} coins", WavePoints());
}

void QX_UIDoubleCoins::PayPointsAgain() {
    const int points = WavePoints();
    if (!QX_API::AddCurrency(points)) {
        rt::log::Error("Double coins: the {} coins could not be stored; the balance is as before", points);
        QX_UIInfo::ShowNotSaved(engine(), "PayoutNotSaved");
        return;
    }
    rt::log::Info("Double coins: {} coins paid once more", points);
}
