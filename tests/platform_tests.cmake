# SPDX-License-Identifier: GPL-2.0-or-later
# Tests of the platform layer: drawing, text, keys, the replay tool and the real window on X11 and Wayland.

# In-process: the shared screen with the headless back end, and the window's
# key table (which needs SDL's headers but no display).
add_executable(platform_unit_tests
    platform_line_test.cpp
    platform_text_test.cpp
    platform_keys_test.cpp
    platform_headless_test.cpp
)
target_link_libraries(platform_unit_tests PRIVATE molv_platform_headless molv_screen molv_sdl_keys
                      molv_test_support molv_flags)
gtest_discover_tests(platform_unit_tests DISCOVERY_TIMEOUT 60)

add_executable(platform_replay_tests platform_replay_test.cpp)
target_link_libraries(platform_replay_tests PRIVATE molv_test_support PkgConfig::PNG molv_flags)
add_dependencies(platform_replay_tests molv molv-replay)
gtest_discover_tests(platform_replay_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS whole-program)

# The screen's texts read back by OCR from the replay's shots.
add_executable(platform_ocr_tests platform_ocr_test.cpp)
target_link_libraries(platform_ocr_tests PRIVATE molvcore molv_test_support molv_flags)
add_dependencies(platform_ocr_tests molv-replay)
gtest_discover_tests(platform_ocr_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS whole-program)

# The real window under Xvfb, driven by xdotool. X11 itself sends the window
# manager's close request.
find_package(X11 REQUIRED)
add_executable(platform_window_tests platform_window_test.cpp platform_window_close.cpp)
target_link_libraries(platform_window_tests PRIVATE molv_test_support X11::X11 molv_flags)
add_dependencies(platform_window_tests molv molv-replay)
gtest_discover_tests(platform_window_tests DISCOVERY_TIMEOUT 60 PROPERTIES RUN_SERIAL TRUE TIMEOUT 180)

# Only the platform layer may include SDL; and the check itself, on trees
# made for it, looks at every file but those of platform/ and the build folders.
add_test(NAME platform_sdl_stays_in_platform
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/platform_sdl_check.sh ${PROJECT_SOURCE_DIR})
add_test(NAME platform_sdl_check_sees_every_file
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/platform_sdl_check_test.sh
                 ${CMAKE_CURRENT_SOURCE_DIR}/platform_sdl_check.sh)

# The real window under a headless Wayland compositor (sway, run as nobody),
# typed into by the project's Wayland keyboard and photographed with grim.
find_package(nlohmann_json 3 REQUIRED)
add_executable(platform_wayland_tests platform_wayland_test.cpp)
target_link_libraries(platform_wayland_tests PRIVATE molv_test_support PkgConfig::PNG nlohmann_json::nlohmann_json
                      molv_flags)
add_dependencies(platform_wayland_tests molv molv-replay molv-wayland-keyboard)
gtest_discover_tests(platform_wayland_tests DISCOVERY_TIMEOUT 60 PROPERTIES RUN_SERIAL TRUE TIMEOUT 180)
