# SPDX-License-Identifier: GPL-3.0-or-later
# The web edition's build (Emscripten; scripts/web.sh configures it into build-web/). The runtime
# tree (pict, cards, music, data, locale) and the design pictures are made by the asset tools of a native
# build, which need Qt; this build takes them from there.
set(DRUVEN_NATIVE_BUILD "" CACHE PATH "The native build folder whose runtime tree and design pictures the web edition takes")
set(DRUVEN_DESIGN_CPP ${DRUVEN_NATIVE_BUILD}/tools/assetc/design_pictures.cpp)
if(NOT IS_DIRECTORY "${DRUVEN_NATIVE_BUILD}/pict" OR NOT EXISTS "${DRUVEN_DESIGN_CPP}")
  message(FATAL_ERROR "DRUVEN_NATIVE_BUILD must name a native build folder whose runtime tree is built "
                      "(cmake --preset default && cmake --build --preset default --target runtime_tree)")
endif()

# ---- The runtime tree, copied beside the programs of this build ----
add_custom_target(web_runtime_tree ALL
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${DRUVEN_NATIVE_BUILD}/pict ${CMAKE_BINARY_DIR}/pict
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${DRUVEN_NATIVE_BUILD}/cards ${CMAKE_BINARY_DIR}/cards
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${DRUVEN_NATIVE_BUILD}/music ${CMAKE_BINARY_DIR}/music
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${DRUVEN_NATIVE_BUILD}/data ${CMAKE_BINARY_DIR}/data
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${DRUVEN_NATIVE_BUILD}/locale ${CMAKE_BINARY_DIR}/locale
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${DRUVEN_NATIVE_BUILD}/en ${CMAKE_BINARY_DIR}/en
  COMMENT "Copying the runtime tree of ${DRUVEN_NATIVE_BUILD}"
  VERBATIM)

# ---- The pictures of the window design, compiled in as the native build made them ----
add_library(druven_design STATIC ${DRUVEN_DESIGN_CPP})
target_include_directories(druven_design PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(druven_design PUBLIC druven_engine)

# ---- druven-replay.js: the scenario runner under node ----
# It reads and writes the host's files directly (NODERAWFS): the runtime tree beside it, the
# scenario and the save folder named on its command line, its scratch folder in /tmp. It takes the
# same arguments as the native runner and ends with the same status.
add_subdirectory(tools/replay)
target_link_options(druven-replay PRIVATE
  -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1)
add_dependencies(druven-replay web_runtime_tree)

# ---- The page ----
# druven-web.js, .wasm and .data in the site folder: the engine over the web backend, the runtime
# tree preloaded as its game folder (see src/ui/web).
set(DRUVEN_SITE_DIR ${CMAKE_BINARY_DIR}/site CACHE PATH "Where the site is built")
add_subdirectory(src/ui/web)
