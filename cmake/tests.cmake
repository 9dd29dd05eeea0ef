# The test programs (one per folder of tests/), the page's browser tests and the layering check.
enable_testing()
include(GoogleTest)
# Shared test helpers, compiled once for every test binary.
file(GLOB KTR_TEST_SUPPORT CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*.cpp)
add_library(test_support STATIC ${KTR_TEST_SUPPORT} ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
target_include_directories(test_support PUBLIC ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(test_support PUBLIC hartengine hartdevice GTest::gtest)
target_compile_definitions(test_support PUBLIC
  KTR_SOURCE_DIR="${CMAKE_SOURCE_DIR}" KTR_BINARY_DIR="${CMAKE_BINARY_DIR}")
if(TARGET hartdd)
  target_compile_definitions(test_support PUBLIC KTR_HARTDD_PATH="$<TARGET_FILE:hartdd>")
endif()
file(GLOB KTR_TEST_DIRS LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*)
foreach(dir ${KTR_TEST_DIRS})
  if(IS_DIRECTORY ${dir})
    get_filename_component(name ${dir} NAME)
    file(GLOB _srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
    if(_srcs AND NOT name STREQUAL "support")
      add_executable(test_${name} ${_srcs})
      target_include_directories(test_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
      target_link_libraries(test_${name} PRIVATE test_support hartengine ktr_util GTest::gtest GTest::gmock GTest::gtest_main)
      target_compile_definitions(test_${name} PRIVATE
        KTR_SOURCE_DIR="${CMAKE_SOURCE_DIR}" KTR_BINARY_DIR="${CMAKE_BINARY_DIR}")
      add_dependencies(test_${name} QZVQMV_H11ca0102)
      if(TARGET hartdd)
        add_dependencies(test_${name} hartdd)
        target_compile_definitions(test_${name} PRIVATE KTR_HARTDD_PATH="$<TARGET_FILE:hartdd>")
      endif()
      gtest_discover_tests(test_${name} DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "HARTDD_REGISTRY=${CMAKE_BINARY_DIR}/test-registry")
    endif()
  endif()
endforeach()

# The page driven in headless Chromium, the API fed bad requests, and the transmitters of a
# scanned line offered one by one (tests/browser/).
if(TARGET hartdd)
  add_test(NAME Web.Api
    COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tests/browser/api_test.py $<TARGET_FILE:hartdd>)
  add_test(NAME Web.Page
    COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tests/browser/page_test.py $<TARGET_FILE:hartdd>
            ${CMAKE_BINARY_DIR}/serve-page.png)
  add_test(NAME Web.Scan
    COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tests/browser/scan_test.py $<TARGET_FILE:hartdd>)
  set_tests_properties(Web.Api Web.Page Web.Scan PROPERTIES TIMEOUT 300
    ENVIRONMENT "HARTDD_REGISTRY=${CMAKE_BINARY_DIR}/test-registry;PYTHONDONTWRITEBYTECODE=1")
endif()

# Includes run downward only: cli -> engine -> link -> hart, device -> hart, the component alone.
add_test(NAME Layering.IncludesRunDownward
  COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/check-layering.sh ${CMAKE_SOURCE_DIR})

# The fuzz targets' sources also run their seed corpora as a plain test.
if(TARGET test_fuzz_corpus)
  file(GLOB KTR_FUZZ_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/*.cpp)
  target_sources(test_fuzz_corpus PRIVATE ${KTR_FUZZ_SOURCES})
endif()

# The version checks read the generated version header.
set_source_files_properties(${CMAKE_SOURCE_DIR}/tests/cli/component_search_test.cpp
  PROPERTIES INCLUDE_DIRECTORIES ${CMAKE_BINARY_DIR}/include)

# The SDK as shipped: install into a temporary prefix, then the installed hartdd and the example
# host built against it through find_package and pkg-config (not with the sanitizers: the
# example is built without them).
if(TARGET hartdd AND NOT KTR_SANITIZE AND NOT KTR_FUZZ)
  add_test(NAME Sdk.InstalledTree
    COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/check-install.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(Sdk.InstalledTree PROPERTIES TIMEOUT 900)
endif()
