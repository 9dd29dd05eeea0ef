# The host SDK and the installed tree. `cmake --install build --prefix P` gives:
#   P/bin/hartdd                                   finds its component through ../lib/hartdd/
#   P/lib/hartdd/QZVQMV_H11ca0102.so               the component
#   P/lib/libhartdd-engine.so.1                    the engine, its links and the HART wire
#   P/include/hartdd/{host,engine,link,hart}/      the headers (engine/version.h written by the build)
#   P/lib/cmake/hartdd/                            find_package(hartdd 1.4 CONFIG): hartdd::host,
#                                                  hartdd::engine
#   P/lib/pkgconfig/hartdd.pc                      pkg-config hartdd
# Every path inside is relative to P, so the tree works from wherever it is put.
include(CMakePackageConfigHelpers)

# ---------------------------------------------------------------- the engine library
# Made from the same objects that the tests, benchmarks and fuzz targets link statically.
add_library(hartdd_engine SHARED
  $<TARGET_OBJECTS:hartengine> $<TARGET_OBJECTS:hartlink> $<TARGET_OBJECTS:hartwire>)
set_target_properties(hartdd_engine PROPERTIES
  OUTPUT_NAME hartdd-engine
  VERSION ${PROJECT_VERSION}
  SOVERSION ${KTR_ENGINE_ABI}
  EXPORT_NAME engine)
target_link_libraries(hartdd_engine
  PUBLIC host_headers nlohmann_json::nlohmann_json Threads::Threads
  PRIVATE ${CMAKE_DL_LIBS})
target_include_directories(hartdd_engine INTERFACE $<INSTALL_INTERFACE:include/hartdd>)
# Inside the build tree its users compile exactly as the static engine's do.
target_compile_definitions(hartdd_engine INTERFACE
  $<BUILD_INTERFACE:$<TARGET_PROPERTY:hartengine,INTERFACE_COMPILE_DEFINITIONS>>)
# Every symbol resolved within (the sanitizer builds resolve theirs from the program).
if(NOT KTR_FUZZ AND NOT KTR_SANITIZE)
  target_link_options(hartdd_engine PRIVATE -Wl,--no-undefined)
endif()

# The host headers: what a host implements and calls (component/host/), and the engine's.
set_target_properties(host_headers PROPERTIES EXPORT_NAME host)
target_include_directories(host_headers INTERFACE $<INSTALL_INTERFACE:include/hartdd>)

# ---------------------------------------------------------------- the manual and the completion
# Written by hartdd itself from its help texts, so they list the subcommands and options there
# are.
if(TARGET hartdd)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/hartdd.1
    COMMAND hartdd --manual-page > ${CMAKE_BINARY_DIR}/hartdd.1
    DEPENDS hartdd COMMENT "Writing the manual page hartdd.1 from the help texts")
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/hartdd.bash-completion
    COMMAND hartdd --bash-completion > ${CMAKE_BINARY_DIR}/hartdd.bash-completion
    DEPENDS hartdd COMMENT "Writing the bash completion from the help texts")
  add_custom_target(hartdd_manual ALL
    DEPENDS ${CMAKE_BINARY_DIR}/hartdd.1 ${CMAKE_BINARY_DIR}/hartdd.bash-completion)
endif()

# ---------------------------------------------------------------- what is installed
if(TARGET hartdd)
  set_target_properties(hartdd PROPERTIES INSTALL_RPATH "$ORIGIN/../lib")
  install(TARGETS hartdd RUNTIME DESTINATION bin)
  install(FILES ${CMAKE_BINARY_DIR}/hartdd.1 DESTINATION share/man/man1)
  install(FILES ${CMAKE_BINARY_DIR}/hartdd.bash-completion
    DESTINATION share/bash-completion/completions RENAME hartdd)
endif()
install(TARGETS QZVQMV_H11ca0102 LIBRARY DESTINATION lib/hartdd)
install(TARGETS hartdd_engine host_headers EXPORT hartddTargets
  LIBRARY DESTINATION lib
  INCLUDES DESTINATION include/hartdd)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/component/host DESTINATION include/hartdd
  FILES_MATCHING PATTERN "*.h")
foreach(area engine link hart)
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/${area} DESTINATION include/hartdd
    FILES_MATCHING PATTERN "*.h")
endforeach()
install(FILES ${CMAKE_BINARY_DIR}/include/engine/version.h DESTINATION include/hartdd/engine)

install(EXPORT hartddTargets NAMESPACE hartdd:: DESTINATION lib/cmake/hartdd)
set(KTR_COMPONENT_INSTALL_PATH lib/hartdd/QZVQMV_H11ca0102.so)
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/hartddConfig.cmake.in
  ${CMAKE_BINARY_DIR}/hartddConfig.cmake INSTALL_DESTINATION lib/cmake/hartdd
  PATH_VARS KTR_COMPONENT_INSTALL_PATH)
# find_package(hartdd 1.4) accepts any 1.x at or above 1.4: the major version is the engine's
# binary interface.
write_basic_package_version_file(${CMAKE_BINARY_DIR}/hartddConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/hartddConfig.cmake ${CMAKE_BINARY_DIR}/hartddConfigVersion.cmake
  DESTINATION lib/cmake/hartdd)
configure_file(${CMAKE_SOURCE_DIR}/cmake/hartdd.pc.in ${CMAKE_BINARY_DIR}/hartdd.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/hartdd.pc DESTINATION lib/pkgconfig)
