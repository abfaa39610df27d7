# The browser build (Emscripten). tools/setup-web.sh builds SDL2, Bullet and SQLite
# from Debian's source packages into BAYLINE_WEB_DEPS and links the header-only
# libraries in beside them; this file makes the same targets the desktop build
# finds on the system, so the rest of the build does not care which it is.
set(BAYLINE_WEB_DEPS "${CMAKE_SOURCE_DIR}/build/web-deps/prefix" CACHE PATH "Libraries built by tools/setup-web.sh")
if(NOT EXISTS "${BAYLINE_WEB_DEPS}/lib/libSDL2.a" OR NOT EXISTS "${BAYLINE_WEB_DEPS}/lib/libsqlite3.a")
  message(FATAL_ERROR "The web libraries are missing from ${BAYLINE_WEB_DEPS}: run tools/setup-web.sh first")
endif()
set(WEB_INC "${BAYLINE_WEB_DEPS}/include")
set(WEB_LIB "${BAYLINE_WEB_DEPS}/lib")

function(web_target name)
  cmake_parse_arguments(W "" "" "INCLUDE;LIBS;OPTIONS;LINK" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  if(W_INCLUDE)
    set_property(TARGET ${name} PROPERTY INTERFACE_INCLUDE_DIRECTORIES ${W_INCLUDE})
  endif()
  if(W_LIBS)
    set_property(TARGET ${name} PROPERTY INTERFACE_LINK_LIBRARIES ${W_LIBS})
  endif()
  if(W_OPTIONS)
    set_property(TARGET ${name} PROPERTY INTERFACE_COMPILE_OPTIONS ${W_OPTIONS})
  endif()
  if(W_LINK)
    set_property(TARGET ${name} PROPERTY INTERFACE_LINK_OPTIONS ${W_LINK})
  endif()
endfunction()

web_target(SDL2::SDL2 INCLUDE "${WEB_INC}/SDL2" LIBS "${WEB_LIB}/libSDL2.a")
web_target(SQLite::SQLite3 INCLUDE "${WEB_INC}" LIBS "${WEB_LIB}/libsqlite3.a")
web_target(PkgConfig::BT INCLUDE "${WEB_INC}/bullet"
  LIBS "${WEB_LIB}/libBulletDynamics.a;${WEB_LIB}/libBulletCollision.a;${WEB_LIB}/libLinearMath.a")
web_target(PkgConfig::STB INCLUDE "${WEB_INC};${WEB_INC}/stb")
web_target(glm::glm INCLUDE "${WEB_INC}")
web_target(nlohmann_json::nlohmann_json INCLUDE "${WEB_INC}")
# WebGL 2 in place of libepoxy: its header stands in for <epoxy/gl.h>.
web_target(PkgConfig::EPOXY INCLUDE "${CMAKE_SOURCE_DIR}/src/platform/web/gl"
  LINK "-sMIN_WEBGL_VERSION=2;-sMAX_WEBGL_VERSION=2")
# No libcurl: the browser's fetch makes the requests (-sFETCH below).
web_target(CURL::libcurl)
# One thread: whatever the desktop build does on a worker runs as browser calls.
web_target(Threads::Threads)

# Scene loading reports malformed files by exception; libc++ of the old standard
# library keeps its coroutine types under std::experimental (see Coroutine.h); a
# routine that waits for another hands over to it by a tail call.
add_compile_options(-fexceptions -mtail-call -Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions -mtail-call)

# Emscripten's JavaScript optimiser needs Debian's node modules (acorn), which a
# node from elsewhere does not look for.
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)

# The site: the game's .js, .wasm and packed data (the data folder and the font)
# beside the page, its manifest, icon and service worker.
function(bayline_web_site target)
  set(site "${CMAKE_BINARY_DIR}/site")
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${site}" SUFFIX ".js")
  target_link_options(${target} PRIVATE
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
    -sENVIRONMENT=web -sFORCE_FILESYSTEM=1 -lidbfs.js -sFETCH=1
    # SDL starts its Web Audio on the first touch or key with a helper of
    # Emscripten's library, named in a file (a '$' would not survive the link line).
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/cmake/web-library-funcs.json"
    -sEXPORTED_FUNCTIONS=_main,_bayline_web_state,_bayline_web_controls
    -sEXPORTED_RUNTIME_METHODS=ccall,cwrap,UTF8ToString,FS,addRunDependency,removeRunDependency
    "--preload-file=${CMAKE_SOURCE_DIR}/data@/assets"
    "--preload-file=${BAYLINE_WEB_FONT}@/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
    "--preload-file=${BAYLINE_WEB_TITLE_FONT}@/usr/share/fonts/opentype/cherrybomb/CherryBomb-Regular.otf"
    "--exclude-file=*.md"
    "$<$<BOOL:${BAYLINE_WEB_DEBUG}>:-sASSERTIONS=1;--profiling-funcs>")
  foreach(f index.html manifest.webmanifest sw.js icon.svg)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E copy_if_different "${CMAKE_SOURCE_DIR}/web/${f}" "${site}/${f}")
  endforeach()
  # The service worker caches the site by this build's stamp, so a new build
  # replaces the old cache instead of serving stale files.
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DSITE=${site} -P "${CMAKE_SOURCE_DIR}/cmake/WebStamp.cmake")
endfunction()
option(BAYLINE_WEB_DEBUG "Checks and function names in the browser build" OFF)
set(BAYLINE_WEB_FONT "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf" CACHE FILEPATH "The game's font")
set(BAYLINE_WEB_TITLE_FONT "/usr/share/fonts/opentype/cherrybomb/CherryBomb-Regular.otf" CACHE FILEPATH
    "The display face of the game's titles")
