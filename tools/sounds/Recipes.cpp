/*
 * Builds the full list of clips by appending effects first, then music.
 */
#include "tools/sounds/Recipes.h"

namespace sounds {

void AppendEffects(std::vector<Clip>& out);
void AppendMusic(std::vector<Clip>& out);

std::vector<Clip> GenerateAll() {
    std::vector<Clip> out;
    AppendEffects(out);
    AppendMusic(out);
    return out;
}

}  // namespace sounds
