#pragma once
// Where the engine's background work runs. A browser page without cross-origin isolation has no
// threads, so there the same work runs inline on the main thread, behind the same interfaces.

namespace tide {

enum class Threading { Background, Inline };

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr Threading kDefaultThreading = Threading::Inline;
#else
inline constexpr Threading kDefaultThreading = Threading::Background;
#endif

}  // namespace tide
