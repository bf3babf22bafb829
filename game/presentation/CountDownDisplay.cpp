/*
 * Runs the whole display as one routine, started each time the object is enabled and ending by
 * deactivating that object, so enabling it again counts afresh. The text and the audio source are
 * both optional, and the timing is the same without them.
 */
#include "game/presentation/CountDownDisplay.h"

#include "game/session/QX_GamePlayManager.h"
#include "platform/runtime/audio/AudioSource.h"
#include "platform/runtime/core/Engine.h"
#include "platform/runtime/ui/Text.h"

RT_REFLECT(CountDownDisplay) {
    t.Field("goText", &CountDownDisplay::goText);
    t.Field("goSeconds", &CountDownDisplay::goSeconds);
    t.Field("tickSound", &CountDownDisplay::tickSound);
    t.Field("goSound", &CountDownDisplay::goSound);
}

void CountDownDisplay::OnEnable() { StartRoutine(Count()); }

// Game time, like the session's own wait, so a pause holds both.
rt::Routine CountDownDisplay::Count() {
    rt::Text* text = GetComponentInChildren<rt::Text>(true);
    const QX_GamePlayManager* session = QX_GamePlayManager::Instance(engine());
    rt::AudioSource* source = GetComponent<rt::AudioSource>();
    const int seconds = session ? session->countDown : 0;
    // With a countdown of 3 it shows 3, 2, 1 at seconds 0, 1 and 2, and the last word at 3.
    // Without a session the loop is skipped.
    for (int left = seconds; left > 0; --left) {
        if (text) text->text = std::to_string(left);
        if (source && tickSound) source->PlayOneShot(tickSound);
        co_await rt::WaitForSeconds(1);
    }
    if (text) text->text = goText;
    if (source && goSound) source->PlayOneShot(goSound);
    co_await rt::WaitForSeconds(goSeconds);
    gameObject().SetActive(false);
}
