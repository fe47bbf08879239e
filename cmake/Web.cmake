# The browser build (emcmake; scripts/web sets it up). The C libraries come from scripts/web's prefix
# through CMAKE_FIND_ROOT_PATH; the header-only ones from a folder that holds only their headers,
# since the host's whole include folder would mix in the host's C library.
set(RAFT_WEB_HEADERS "" CACHE PATH "A folder holding only the header-only libraries' include folders")
if(NOT IS_DIRECTORY "${RAFT_WEB_HEADERS}")
  message(FATAL_ERROR "RAFT_WEB_HEADERS is not a folder; configure the browser build with scripts/web")
endif()

function(raft_web_headers target)
  add_library(${target} INTERFACE IMPORTED)
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${RAFT_WEB_HEADERS}")
  if(ARGN)
    set_target_properties(${target} PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${ARGN}")
  endif()
endfunction()
raft_web_headers(fmt::fmt FMT_HEADER_ONLY)
raft_web_headers(spdlog::spdlog SPDLOG_HEADER_ONLY SPDLOG_FMT_EXTERNAL)
target_link_libraries(spdlog::spdlog INTERFACE fmt::fmt)
raft_web_headers(glm::glm)
raft_web_headers(nlohmann_json::nlohmann_json)

# Exceptions are part of the engine's error handling; the symmetric transfer between nested routines
# needs real tail calls.
add_compile_options(-fexceptions -mtail-call)
# This toolchain's library has the coroutine types only in std::experimental, which its compiler flags.
add_compile_options(-Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions -mtail-call)

# CMake knows no whole-archive link for this platform; wasm-ld takes the usual flags.
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)

# The headless runner under node: the host's own files (scripts, scenes, the data folder), memory
# that grows with the scene, and the exit code of main as the process's.
function(raft_web_runner target)
  target_link_options(${target} PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1)
endfunction()

# The game's page: build/web/site holds index.html with its script, wasm and preloaded data. `files`
# are SOURCE@PLACE pairs for --preload-file; `depends` are the files a change of which relinks it.
function(raft_web_page target)
  cmake_parse_arguments(PAGE "" "SHELL;PRE_JS" "FILES" ${ARGN})
  set(preload "")
  set(depends ${PAGE_SHELL} ${PAGE_PRE_JS})
  foreach(pair IN LISTS PAGE_FILES)
    list(APPEND preload "SHELL:--preload-file ${pair}")
    string(REGEX REPLACE "@.*$" "" source "${pair}")
    list(APPEND depends "${source}")
  endforeach()
  set_target_properties(${target} PROPERTIES OUTPUT_NAME index SUFFIX .html
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/site LINK_DEPENDS "${depends}")
  # WebGL2 only (the renderer is GLES3); the page's store through IndexedDB; no threads, so any static
  # host serves it. The HTML minifier of this toolchain crashes, so the page stays as written.
  target_link_options(${target} PRIVATE -sENVIRONMENT=web -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    -sALLOW_MEMORY_GROWTH=1 -sMINIFY_HTML=0 -lidbfs.js -sEXPORTED_RUNTIME_METHODS=ccall
    # SDL's audio calls these from its inline JavaScript, which the linker cannot see (a file, since
    # their names start with a dollar sign).
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_CURRENT_FUNCTION_LIST_DIR}/web-sdl-library.json"
    "SHELL:--shell-file ${PAGE_SHELL}" "SHELL:--pre-js ${PAGE_PRE_JS}" ${preload})
endfunction()
