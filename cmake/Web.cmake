# The browser build's dependencies (Emscripten). tools/web.sh builds the
# compiled ones from Debian's source packages and passes their prefixes; the
# header-only ones come as a copied include folder. Each becomes the target
# the desktop gets from pkg-config or find_package, so the folders' own
# CMakeLists stay as they are.
foreach(var RW_WEB_SDL2 RW_WEB_BULLET RW_WEB_RECAST RW_WEB_UTF8PROC RW_WEB_HEADERS)
  if(NOT ${var})
    message(FATAL_ERROR "${var} is not set: build the browser version with tools/web.sh")
  endif()
endforeach()

# The save writer and the navigation builder are threads here too.
add_compile_options(-pthread)
# C++20 headers this libc++ lacks (coroutines live in its experimental folder).
include_directories(SYSTEM ${CMAKE_CURRENT_LIST_DIR}/web-include)
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-deprecated-experimental-coroutine>)
add_link_options(-pthread)

function(rw_web_target name)
  cmake_parse_arguments(ARG "" "" "INCLUDE;LIBS;DEFS" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  if(ARG_INCLUDE)
    set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${ARG_INCLUDE}")
    # Third-party headers are system headers: their warnings are not ours.
    set_target_properties(${name} PROPERTIES INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${ARG_INCLUDE}")
  endif()
  if(ARG_LIBS)
    set_target_properties(${name} PROPERTIES INTERFACE_LINK_LIBRARIES "${ARG_LIBS}")
  endif()
  if(ARG_DEFS)
    set_target_properties(${name} PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${ARG_DEFS}")
  endif()
endfunction()

set(h ${RW_WEB_HEADERS})
rw_web_target(nlohmann_json::nlohmann_json INCLUDE ${h})
rw_web_target(fmt::fmt INCLUDE ${h} DEFS FMT_HEADER_ONLY=1)
rw_web_target(glm::glm INCLUDE ${h})
rw_web_target(CLI11::CLI11 INCLUDE ${h})
add_library(rw_web_stb STATIC ${CMAKE_CURRENT_LIST_DIR}/web-stb.c)
target_include_directories(rw_web_stb SYSTEM PRIVATE ${h}/stb)
rw_web_target(PkgConfig::STB INCLUDE ${h}/stb LIBS rw_web_stb)
rw_web_target(PkgConfig::SDL2 INCLUDE ${RW_WEB_SDL2}/include/SDL2 LIBS ${RW_WEB_SDL2}/lib/libSDL2.a)
# GL comes from Emscripten's WebGL 2 (GL ES 3.0) headers; the renderer's loader switch picks them.
rw_web_target(PkgConfig::EPOXY)
# Emscripten's built-in OpenAL.
rw_web_target(PkgConfig::OPENAL LIBS openal)
# The developer overlay stays out of the browser build.
rw_web_target(PkgConfig::IMGUI)
set(b ${RW_WEB_BULLET}/lib)
rw_web_target(PkgConfig::Bullet INCLUDE ${RW_WEB_BULLET}/include/bullet
              LIBS "${b}/libBulletDynamics.a;${b}/libBulletCollision.a;${b}/libLinearMath.a")
rw_web_target(PkgConfig::UTF8PROC INCLUDE ${RW_WEB_UTF8PROC}/include LIBS ${RW_WEB_UTF8PROC}/lib/libutf8proc.a
              DEFS UTF8PROC_STATIC)
set(RECAST_INCLUDE_DIR ${RW_WEB_RECAST}/include/recastnavigation CACHE PATH "" FORCE)
set(RECAST_LIBRARY ${RW_WEB_RECAST}/lib/libRecast.a CACHE FILEPATH "" FORCE)
set(DETOUR_LIBRARY ${RW_WEB_RECAST}/lib/libDetour.a CACHE FILEPATH "" FORCE)
set(DETOUR_CROWD_LIBRARY ${RW_WEB_RECAST}/lib/libDetourCrowd.a CACHE FILEPATH "" FORCE)
