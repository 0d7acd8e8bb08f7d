# A platform package is a shared library named after the package itself
# (`_rtl.so`, `_vcl.so`, ...), the name the module descriptor lists.
function(cot_add_package name)
  add_library(${name} SHARED ${ARGN})
  set_target_properties(${name} PROPERTIES PREFIX "" OUTPUT_NAME ${name})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
endfunction()

# A test executable from GoogleTest sources, registered with ctest.
# tests/testmain provides the deterministic main (pt_BR, offscreen, Fusion).
function(cot_add_test name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE cot_testmain GTest::gtest GTest::gmock)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endfunction()
