# SPDX-License-Identifier: GPL-2.0-or-later
# The editor driven through molv-replay: key files, traces and screen dumps.
add_executable(editor_tests editor_test.cpp)
target_link_libraries(editor_tests PRIVATE molv_test_support molv_flags)
add_dependencies(editor_tests molv-replay)
gtest_discover_tests(editor_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS whole-program)

# The map view's frames against the plain rasterisation of the benchmarks'
# reference, in-process on the headless screen.
add_executable(map_view_frame_tests map_view_frames_test.cpp)
target_link_libraries(map_view_frame_tests PRIVATE molv_frame_reference molv_platform_headless molv_screen
                      molv_test_support molv_flags)
gtest_discover_tests(map_view_frame_tests DISCOVERY_TIMEOUT 60)
