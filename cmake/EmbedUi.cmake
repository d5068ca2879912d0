# Builds the interface (Vite) and embeds its output into the executable with .incbin,
# so adding a font does not mean compiling a megabyte of array literals.
set(UI_DIR ${CMAKE_SOURCE_DIR}/ui)
set(UI_DIST ${UI_DIR}/dist)
set(UI_STAMP ${CMAKE_BINARY_DIR}/ui-build.stamp)

if(TESSARO_BUILD_UI)
  # Everything the bundle is made from, without walking node_modules.
  file(GLOB ui_sources CONFIGURE_DEPENDS ${UI_DIR}/*.ts ${UI_DIR}/*.tsx ${UI_DIR}/*.js
       ${UI_DIR}/*.json ${UI_DIR}/*.html)
  file(GLOB ui_children LIST_DIRECTORIES true ${UI_DIR}/*)
  foreach(child ${ui_children})
    get_filename_component(child_name ${child} NAME)
    if(IS_DIRECTORY ${child} AND NOT child_name MATCHES "^(node_modules|dist|e2e)$")
      file(GLOB_RECURSE child_sources CONFIGURE_DEPENDS ${child}/*.ts ${child}/*.tsx ${child}/*.css)
      list(APPEND ui_sources ${child_sources})
    endif()
  endforeach()
  file(GLOB_RECURSE asset_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
  list(APPEND ui_sources ${asset_files})
  list(FILTER ui_sources EXCLUDE REGEX "\\.test\\.tsx?$")
  find_program(NPM npm REQUIRED)
  add_custom_command(
    OUTPUT ${UI_STAMP}
    COMMAND ${NPM} run --silent build
    COMMAND ${CMAKE_COMMAND} -E touch ${UI_STAMP}
    WORKING_DIRECTORY ${UI_DIR}
    DEPENDS ${ui_sources}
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
