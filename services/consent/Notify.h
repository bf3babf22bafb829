// Return reminders: whenever the game goes to the background every pending
// reminder is replaced by a fixed series of six, 2 to 15 days ahead, with titles
// and texts in the current language; whenever it comes back they are cancelled.
// Quitting counts as going to the background (on a desktop, quitting is how a
// player leaves), and a start as coming back. One lives for the whole run, across
// scene loads; copies in scenes loaded later remove themselves.
#pragma once

#include <array>
#include <string>

#include "platform/runtime/core/Component.h"
#include "platform/runtime/core/Reflection.h"

// The identifiers of the game's vocabulary that code refers to by value; their
// texts are in assets/localisation/<language>.json under the same names.
enum class WordIDs {
    UPDATE = 0,
    LATER = 1,
    NewUpdateAvailableYoucanhaveinnovationsbyupdatingthegameimmediately = 2,
    NotifiyTittleOne = 3,
    NotifiyDescOne = 4,
    NotifiyTittleTwo = 5,
    NotifiyDescTwo = 6,
    NotifyTittleThree = 7,
    NotifyDescThree = 8,
    NotifiyTittleFour = 9,
    NotifiyDescFour = 10,
    NotifiyTittleFive = 11,
    NotifiyDescFive = 12,
    NotifiyTittleSix = 13,
    NotifiyDescSix = 14,
    Thisidentifierwillbeusedtodeliverpersonalizedadstoyou = 15,
};
RT_ENUM(WordIDs, "UPDATE", "LATER", "NewUpdateAvailableYoucanhaveinnovationsbyupdatingthegameimmediately",
        "NotifiyTittleOne", "NotifiyDescOne", "NotifiyTittleTwo", "NotifiyDescTwo", "NotifyTittleThree",
        "NotifyDescThree", "NotifiyTittleFour", "NotifiyDescFour", "NotifiyTittleFive", "NotifiyDescFive",
        "NotifiyTittleSix", "NotifiyDescSix", "Thisidentifierwillbeusedtodeliverpersonalizedadstoyou");
inline constexpr int kWordIDCount = 16;
// The identifier's name, as the localisation files spell it.
const char* WordIDName(WordIDs id);
// Its text in the current language.
std::string Localise(rt::Engine& engine, WordIDs id);

class Notify : public rt::Behaviour {
    RT_TYPE(Notify, rt::Behaviour)
public:
    struct Reminder {
        int days;
        WordIDs title;
        WordIDs text;
    };
    static constexpr std::array<Reminder, 6> kSchedule{{
        {2, WordIDs::NotifiyTittleOne, WordIDs::NotifiyDescOne},
        {4, WordIDs::NotifiyTittleTwo, WordIDs::NotifiyDescTwo},
        {6, WordIDs::NotifyTittleThree, WordIDs::NotifyDescThree},
        {8, WordIDs::NotifiyTittleFour, WordIDs::NotifiyDescFour},
        {10, WordIDs::NotifiyTittleFive, WordIDs::NotifiyDescFive},
        {15, WordIDs::NotifiyTittleSix, WordIDs::NotifiyDescSix},
    }};

protected:
    void Awake() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

private:
    static rt::Ref<Notify> instance;  // the one kept across scene loads
    bool kept = false;                // this is it
};
