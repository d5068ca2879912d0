# Builds the interface (Vite) and embeds its output into the executable with .incbin,
# so adding a font does not mean compiling a megabyte of array literals.
set(UI_DIR ${CMAKE_SOURCE_DIR}/ui)
set(UI_DIST ${UI_DIR}/dist)
set(UI_STAMP ${CMAKE_BINARY_DIR}/ui-build.stamp)

if(TESSARO_BUILD_UI)
  file(GLOB_RECURSE ui_sources CONFIGURE_DEPENDS
    ${UI_DIR}/src/*.ts ${UI_DIR}/src/*.tsx ${UI_DIR}/src/*.css
    ${UI_DIR}/*/*.ts ${UI_DIR}/*/*.tsx
    ${CMAKE_SOURCE_DIR}/assets/*)
  list(FILTER ui_sources EXCLUDE REGEX "/(node_modules|dist|e2e)/")
  find_program(NPM npm REQUIRED)
  add_custom_command(
    OUTPUT ${UI_STAMP}
    COMMAND ${NPM} run --silent build
    COMMAND ${CMAKE_COMMAND} -E touch ${UI_STAMP}
    WORKING_DIRECTORY ${UI_DIR}
    DEPENDS ${ui_sources} ${UI_DIR}/index.html ${UI_DIR}/package.json ${UI_DIR}/vite.config.ts
    COMMENT "Building the interface"
    VERBATIM)
else()
  add_custom_command(OUTPUT ${UI_STAMP} COMMAND ${CMAKE_COMMAND} -E touch ${UI_STAMP} VERBATIM)
endif()

set(EMBED_ASM ${CMAKE_BINARY_DIR}/embedded_ui.S)
set(EMBED_CPP ${CMAKE_BINARY_DIR}/embedded_ui.cpp)
add_custom_command(
  OUTPUT ${EMBED_ASM} ${EMBED_CPP}
  COMMAND ${CMAKE_COMMAND} -DDIST=${UI_DIST} -DOUT_ASM=${EMBED_ASM} -DOUT_CPP=${EMBED_CPP}
          -P ${CMAKE_SOURCE_DIR}/cmake/embed_files.cmake
  DEPENDS ${UI_STAMP} ${CMAKE_SOURCE_DIR}/cmake/embed_files.cmake
  COMMENT "Embedding the interface files"
  VERBATIM)
add_library(tessaro_embedded_ui STATIC ${EMBED_ASM} ${EMBED_CPP})
target_include_directories(tessaro_embedded_ui PUBLIC ${CMAKE_SOURCE_DIR}/src)
