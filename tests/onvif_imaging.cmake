# SPDX-License-Identifier: Apache-2.0
# The ONVIF Imaging service's tests: its operations on controllers of each device variant.
add_executable(test_onvif_imaging
  test_onvif_imaging_map.cpp
  test_onvif_imaging_options.cpp
  test_onvif_imaging_settings.cpp
  test_onvif_imaging_focus.cpp
  test_onvif_imaging_hostile.cpp)
target_include_directories(test_onvif_imaging PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(test_onvif_imaging PRIVATE luxtune_onvif_core luxtune_test_support
  GTest::gtest_main luxtune_warnings)
gtest_discover_tests(test_onvif_imaging DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
