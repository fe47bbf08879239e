#pragma once
// The GL entry points: desktop GL 3.3 core through epoxy, OpenGL ES 3.0 (WebGL 2) in the browser.

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#define TIDE_GLSL_VERSION "#version 300 es\n"
#else
#include <epoxy/gl.h>
#define TIDE_GLSL_VERSION "#version 330 core\n"
#endif
