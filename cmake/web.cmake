# The browser build (configured with emcmake, see `make web`): the game's own sources, the
# libraries that scripts/install-web-deps built into STAGEBOOK_WEB_SYSROOT, and the chapter
# templates that the desktop build imported (STAGEBOOK_GENERATED_CONTENT_DIR). It makes
# stagebook.js, stagebook.wasm and stagebook.data, and copies the page beside them.
# Libraries are linked by their full paths: a bare -lSDL2 would ask emscripten for a port.

set(STAGEBOOK_WEB_SYSROOT "$ENV{HOME}/.cache/stagebook-web/sysroot" CACHE PATH
    "Where scripts/install-web-deps installed the libraries")
set(STAGEBOOK_GENERATED_CONTENT_DIR "" CACHE PATH
    "The chapter templates the desktop build imported (build/content)")
if(NOT EXISTS "${STAGEBOOK_WEB_SYSROOT}/lib/libSDL2.a")
  message(FATAL_ERROR "No libraries in ${STAGEBOOK_WEB_SYSROOT}: run scripts/install-web-deps")
endif()
if(NOT IS_DIRECTORY "${STAGEBOOK_GENERATED_CONTENT_DIR}/Chapters")
  message(FATAL_ERROR "No imported chapters in '${STAGEBOOK_GENERATED_CONTENT_DIR}': build the "
                      "desktop target story_templates first (make web does)")
endif()

set(S "${STAGEBOOK_WEB_SYSROOT}")
add_library(stagebook_web_deps INTERFACE)
target_include_directories(stagebook_web_deps SYSTEM INTERFACE
  ${S}/include ${S}/include/SDL2 ${S}/include/fribidi ${S}/include/libxml2 ${S}/include/freetype2)
target_compile_definitions(stagebook_web_deps INTERFACE UTF8PROC_STATIC)
target_link_libraries(stagebook_web_deps INTERFACE
  ${S}/lib/libSDL2_ttf.a ${S}/lib/libSDL2_image.a ${S}/lib/libSDL2_mixer.a ${S}/lib/libSDL2.a
  ${S}/lib/libfreetype.a ${S}/lib/libfribidi.a ${S}/lib/libutf8proc.a ${S}/lib/libsimdjson.a
  ${S}/lib/libxml2.a ${S}/lib/libsqlite3.a)

# Everything the game runs on, from the engine layer to the frontends; the authors' tools and
# the command line stay on the desktop.
file(GLOB_RECURSE WEB_GAME_SOURCES CONFIGURE_DEPENDS src/*.cpp)
list(FILTER WEB_GAME_SOURCES EXCLUDE REGEX "/src/(cli|tools)/")
add_executable(stagebook_web ${WEB_GAME_SOURCES})
set_target_properties(stagebook_web PROPERTIES OUTPUT_NAME stagebook SUFFIX ".js")
target_include_directories(stagebook_web PRIVATE src)
target_link_libraries(stagebook_web PRIVATE stagebook_web_deps)
# The game reports host errors by exception, so catching stays on. This toolchain's coroutines
# are the experimental ones (see platform/core/std_compat.h), which it warns of on every use.
target_compile_options(stagebook_web PRIVATE -fexceptions -Wno-deprecated-experimental-coroutine)

set(WEB_PAGE_DIR ${CMAKE_SOURCE_DIR}/src/frontend/web/page)
set(FONT_DIR /usr/share/fonts/truetype/dejavu)
set(WEB_LINK_OPTIONS
  -fexceptions
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sTOTAL_STACK=1MB
  -sFORCE_FILESYSTEM=1 -lidbfs.js -lGL
  -sENVIRONMENT=web -sMIN_WEBGL_VERSION=1 -sMAX_WEBGL_VERSION=2
  "-sEXPORTED_FUNCTIONS=['_main','_stagebook_back','_stagebook_page_hidden','_stagebook_storage_refused','_stagebook_describe','_stagebook_control','_stagebook_layout','_stagebook_stats']"
  "-sEXPORTED_RUNTIME_METHODS=['FS','UTF8ToString','stringToUTF8','lengthBytesUTF8','ccall']"
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/src/frontend/web/save.pre.js"
  # SDL's audio needs these JavaScript helpers; a file keeps their "$" away from the shell.
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/src/frontend/web/library_funcs.json
  # The data: content, the imported chapters and the fonts, where the game looks for them.
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content@/content"
  "SHELL:--preload-file ${STAGEBOOK_GENERATED_CONTENT_DIR}@/generated"
  "SHELL:--preload-file ${FONT_DIR}/DejaVuSans.ttf@${FONT_DIR}/DejaVuSans.ttf"
  "SHELL:--preload-file ${FONT_DIR}/DejaVuSans-Bold.ttf@${FONT_DIR}/DejaVuSans-Bold.ttf"
  # The story documents were imported into the chapters: the game never reads them.
  "SHELL:--exclude-file *.stamp" "SHELL:--exclude-file */content/stories/*")
target_link_options(stagebook_web PRIVATE ${WEB_LINK_OPTIONS})
file(GLOB_RECURSE WEB_DATA_FILES CONFIGURE_DEPENDS content/* ${STAGEBOOK_GENERATED_CONTENT_DIR}/*)
set_property(TARGET stagebook_web APPEND PROPERTY LINK_DEPENDS ${WEB_DATA_FILES}
  ${CMAKE_SOURCE_DIR}/src/frontend/web/save.pre.js)

file(GLOB WEB_PAGE_FILES CONFIGURE_DEPENDS ${WEB_PAGE_DIR}/*)
add_custom_target(stagebook_web_page ALL
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${WEB_PAGE_FILES} ${CMAKE_BINARY_DIR}
  DEPENDS ${WEB_PAGE_FILES}
  COMMENT "Copying the page")
