/*
 * Publishes the click recorder's methods by name, so scene files can bind them.
 */
#include "tests/platform/runtime/ui/UiFixture.h"

namespace rt::test {

RT_REFLECT(ClickRecorder) {
    t.Method("Clicked", &ClickRecorder::Clicked);
    t.Method("ValueChanged", &ClickRecorder::ValueChanged);
}

}  // namespace rt::test
