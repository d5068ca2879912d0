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
  add_custom_target(tessaro_ui_bundle DEPENDS ${UI_STAMP})
endif()

# Runs on every build (cheap: a listing and digests of a few megabytes); the generated files
# are only replaced when a file in the output folder was added, removed or changed.
set(EMBED_ASM ${CMAKE_BINARY_DIR}/embedded_ui.S)
set(EMBED_CPP ${CMAKE_BINARY_DIR}/embedded_ui.cpp)
add_custom_target(tessaro_embed_ui_files
  COMMAND ${CMAKE_COMMAND} -DDIST=${UI_DIST} -DOUT_ASM=${EMBED_ASM} -DOUT_CPP=${EMBED_CPP}
          -P ${CMAKE_SOURCE_DIR}/cmake/embed_files.cmake
  BYPRODUCTS ${EMBED_ASM} ${EMBED_CPP}
  COMMENT "Embedding the interface files"
  VERBATIM)
if(TESSARO_BUILD_UI)
  add_dependencies(tessaro_embed_ui_files tessaro_ui_bundle)
endif()
add_library(tessaro_embedded_ui STATIC ${EMBED_ASM} ${EMBED_CPP})
add_dependencies(tessaro_embedded_ui tessaro_embed_ui_files)
target_include_directories(tessaro_embedded_ui PUBLIC ${CMAKE_SOURCE_DIR}/src)
