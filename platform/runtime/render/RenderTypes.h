// Registers the rendering library's components so that scene and template files
// can name them (call before loading content).
#pragma once

namespace rt {
void RegisterRenderTypes();
}
