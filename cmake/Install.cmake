# SPDX-License-Identifier: Apache-2.0
# The installed package: `find_package(luxtune)` with imported targets, and a pkg-config file.
include(CMakePackageConfigHelpers)

set(LUXTUNE_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/luxtune)
install(EXPORT luxtuneTargets NAMESPACE luxtune:: DESTINATION ${LUXTUNE_CMAKE_DIR} COMPONENT library)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/luxtuneConfig.cmake.in
  ${CMAKE_BINARY_DIR}/luxtuneConfig.cmake INSTALL_DESTINATION ${LUXTUNE_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/luxtuneConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/luxtuneConfig.cmake ${CMAKE_BINARY_DIR}/luxtuneConfigVersion.cmake
  DESTINATION ${LUXTUNE_CMAKE_DIR} COMPONENT library)

# pkg-config: the platform's libraries and headers with the library's, and the prefix's library
# folder as the run path, so that a host built with it starts without LD_LIBRARY_PATH.
if(LUXTUNE_PLATFORM STREQUAL "sim")
  set(LUXTUNE_PC_PLATFORM_LIBS "-lzqframework -lia_ctrl")
  set(LUXTUNE_PC_PLATFORM_CFLAGS "-I\${includedir}/luxtune/sim")
else()
  set(LUXTUNE_PC_PLATFORM_LIBS "${LUXTUNE_FRAMEWORK_LIBRARY} ${LUXTUNE_ISP_LIBRARY}")
  list(TRANSFORM LUXTUNE_PLATFORM_INCLUDE_DIRS PREPEND "-I" OUTPUT_VARIABLE LUXTUNE_PC_PLATFORM_CFLAGS)
  string(JOIN " " LUXTUNE_PC_PLATFORM_CFLAGS ${LUXTUNE_PC_PLATFORM_CFLAGS})
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/luxtune.pc.in ${CMAKE_BINARY_DIR}/luxtune.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/luxtune.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
  COMPONENT library)

# The licence and its notice go with every component, in share/doc/luxtune.
foreach(component library onvif plugins sim simulator docs)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/NOTICE
    DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT ${component})
endforeach()

# The API reference, when it was built (cmake --build <build> --target docs): the component
# "docs", in share/doc/luxtune/html. Without the HTML the component installs nothing.
if(TARGET docs)
  install(DIRECTORY ${CMAKE_BINARY_DIR}/docs/html/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/html
    COMPONENT docs OPTIONAL)
endif()

# The simulated camera's manual page and bash completion, when the build wrote them.
if(TARGET luxtune_sim_docs)
  install(FILES ${CMAKE_BINARY_DIR}/tools/luxtune-sim.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
    COMPONENT simulator)
  install(FILES ${CMAKE_BINARY_DIR}/tools/luxtune-sim.bash
    DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME luxtune-sim
    COMPONENT simulator)
endif()
