#include "game/presentation/QX_UIDoubleCoins.h"

#include <fmt/format.h>

#include "game/presentation/QX_UIInfo.h"
#include "game/session/QX_API.h"
#include "game/session/QX_GamePlayManager.h"
#include "game/session/QX_PlayerManager.h"
#include "platform/runtime/core/Log.h"
#include "platform/runtime/ui/Button.h"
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
void QX_UIDoubleCoins::OnEnable() { ShowOffer(); }

// The offer's control reacts only while a rewarded ad can be shown; the label says
// which, so that the dimmed look is never taken for an offer that is broken.
void QX_UIDoubleCoins::Update() { ShowOffer(); }

void QX_UIDoubleCoins::ShowOffer() {
    if (!label) return;
    const rt::Button* button = GetComponent<rt::Button>();
    const bool ready = !button || button->interactable;
    label->text = ready ? fmt::format("Watch an ad: +{} coins", WavePoints())
                        : fmt::format("+{} coins: no ad ready yet", WavePoints());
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
