#pragma once
// Shader programs for the window's renderers. Sources are written once for both OpenGL 3.3 core and
// OpenGL ES 3: the version line and default precision are put in front here.
#include <string>

namespace bd {

// Compiles and links; 0 with the compiler's log in `why` on failure. Needs a current context.
unsigned BuildGlProgram(const char* vertexBody, const char* fragmentBody, std::string* why);

}  // namespace bd
