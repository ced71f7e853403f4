# SPDX-License-Identifier: Apache-2.0
# The platform libluxtune and the sensor plug-ins are built against.
#   sim       the stand-ins under sim/, built here: a development machine, the tests, the
#             simulated camera (the default)
#   external  a firmware SDK's own device framework, ISP control and vendor ISP libraries. Give
#             either imported targets (LUXTUNE_FRAMEWORK_TARGET, LUXTUNE_ISP_TARGET,
#             LUXTUNE_VENDOR_ISP_TARGET) or the SDK's header folders and library files
#             (LUXTUNE_PLATFORM_INCLUDE_DIRS, LUXTUNE_FRAMEWORK_LIBRARY, LUXTUNE_ISP_LIBRARY,
#             LUXTUNE_VENDOR_ISP_LIBRARY). The SDK's headers stand in for platform/*.h and must
#             declare what those declare. The stand-ins, tools, tests and benchmarks, which need
#             the stand-ins' controls, are not built.
# Either way the library links luxtune_platform and the plug-ins luxtune_vendor_platform.
set(LUXTUNE_PLATFORM "sim" CACHE STRING "Platform to build against: sim or external")
set_property(CACHE LUXTUNE_PLATFORM PROPERTY STRINGS sim external)

add_library(luxtune_platform INTERFACE)
add_library(luxtune_vendor_platform INTERFACE)

if(LUXTUNE_PLATFORM STREQUAL "sim")
  target_link_libraries(luxtune_platform INTERFACE zqframework ia_ctrl)
  target_link_libraries(luxtune_vendor_platform INTERFACE vendor_isp)
elseif(LUXTUNE_PLATFORM STREQUAL "external")
  # One platform library: an imported target, or a library file with the SDK's headers.
  function(luxtune_external_library p_target p_what p_targetVar p_fileVar)
    if(${p_targetVar})
      target_link_libraries(${p_target} INTERFACE ${${p_targetVar}})
    elseif(${p_fileVar})
      target_link_libraries(${p_target} INTERFACE ${${p_fileVar}})
      target_include_directories(${p_target} INTERFACE ${LUXTUNE_PLATFORM_INCLUDE_DIRS})
    else()
      message(FATAL_ERROR "LUXTUNE_PLATFORM=external: give ${p_targetVar} or ${p_fileVar} "
        "(the ${p_what})")
    endif()
  endfunction()
  luxtune_external_library(luxtune_platform "device framework" LUXTUNE_FRAMEWORK_TARGET
    LUXTUNE_FRAMEWORK_LIBRARY)
  luxtune_external_library(luxtune_platform "ISP control library" LUXTUNE_ISP_TARGET
    LUXTUNE_ISP_LIBRARY)
  luxtune_external_library(luxtune_vendor_platform "vendor ISP library" LUXTUNE_VENDOR_ISP_TARGET
    LUXTUNE_VENDOR_ISP_LIBRARY)
  target_link_libraries(luxtune_platform INTERFACE Threads::Threads)
else()
  message(FATAL_ERROR "LUXTUNE_PLATFORM is sim or external, not '${LUXTUNE_PLATFORM}'")
endif()

install(TARGETS luxtune_platform luxtune_vendor_platform EXPORT luxtuneTargets)
