/*
 * Keeps one Notify object alive across scenes and turns the game's pause, resume and quit events
 * into scheduled or cancelled reminders. Awake picks the surviving instance and marks it `kept`;
 * later copies stay unmarked, so their callbacks do nothing. OnApplicationPause does the work, and
 * both Awake and OnApplicationQuit go through it. Texts are looked up by the identifier's name
 * through WordIDName and Localise.
 */
#include "services/consent/Notify.h"

#include <chrono>
#include <map>

#include "platform/localise/Localisation.h"
#include "platform/notify/Notifications.h"
#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/Log.h"

namespace {
// Indexed by the numeric value of WordIDs, so the order must follow the enum. A row short would
// leave a null pointer at the end.
constexpr const char* kWordNames[kWordIDCount] = {
    "UPDATE", "LATER", "NewUpdateAvailableYoucanhaveinnovationsbyupdatingthegameimmediately",
    "NotifiyTittleOne", "NotifiyDescOne", "NotifiyTittleTwo", "NotifiyDescTwo", "NotifyTittleThree",
    "NotifyDescThree", "NotifiyTittleFour", "NotifiyDescFour", "NotifiyTittleFive", "NotifiyDescFive",
    "NotifiyTittleSix", "NotifiyDescSix", "Thisidentifierwillbeusedtodeliverpersonalizedadstoyou"};

constexpr rt::Color kSmallIconColour{0, 0, 1, 1};
}  // namespace

const char* WordIDName(WordIDs id) {
    // An id outside 0 to 15, such as WordIDs(16), gives an empty string instead of reading past
    // the table.
    const int i = int(id);
    return i >= 0 && i < kWordIDCount ? kWordNames[i] : "";
}

std::string Localise(rt::Engine& engine, WordIDs id) { return rt::Localisation::Text(engine, WordIDName(id)); }

RT_REFLECT(Notify) {}

rt::Ref<Notify> Notify::instance;

void Notify::Awake() {
    if (instance) {
        Destroy(&gameObject());
        return;
    }
    instance = this;
    kept = true;
    DontDestroyOnLoad(&gameObject());
    // The game has started: the player is back, and what was pending for them goes.
    OnApplicationPause(false);
}

void Notify::OnApplicationQuit() {
    if (kept) OnApplicationPause(true);
}

void Notify::OnApplicationPause(bool paused) {
    if (!kept) return;  // a copy on its way out
    std::map<WordIDs, std::string> texts;
    for (int id = int(WordIDs::NotifiyTittleOne); id <= int(WordIDs::NotifiyDescSix); ++id)
        texts[WordIDs(id)] = Localise(engine(), WordIDs(id));
    // Cancelling comes before scheduling, so a pause followed by a quit leaves one series of six,
    // not two.
    rt::Notifications::CancelAll(engine());
    if (!paused) return;
    using Clock = std::chrono::system_clock;
    for (const Reminder& r : kSchedule) {
        // The row's days less the moment between two readings of the clock.
        const auto due = Clock::now() + std::chrono::days(r.days);
        const auto delay = due - Clock::now();
        if (!rt::Notifications::ScheduleWithAppIcon(engine(), delay, texts[r.title], texts[r.text], kSmallIconColour,
                                                    rt::SmallIcon::Bell))
            rt::log::Warning("Reminders: reminder {} could not be scheduled", &r - kSchedule.data() + 1);
    }
}
