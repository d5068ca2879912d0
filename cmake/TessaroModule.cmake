# A core module is every .cpp of its folder as one static library.
# Sources under linux/ belong to the platform module only.
function(tessaro_module name)
  cmake_parse_arguments(M "" "" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(srcs)
    add_library(${name} STATIC ${srcs})
    set(scope PUBLIC)
  else()
    add_library(${name} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(${name} ${scope} ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} ${scope} ${M_LIBS})
endfunction()

# One GoogleTest executable, registered with CTest test by test.
function(tessaro_gtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    TESSARO_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures")
  # The fast lane (scripts/tessaro check) builds the unit layer alone.
  if("unit" IN_LIST T_LABELS)
    if(NOT TARGET tessaro_unit_tests)
      add_custom_target(tessaro_unit_tests)
    endif()
    add_dependencies(tessaro_unit_tests ${name})
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS "${T_LABELS}" ENVIRONMENT "${T_ENV}")
endfunction()
