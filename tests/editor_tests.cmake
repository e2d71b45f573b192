# SPDX-License-Identifier: GPL-2.0-or-later
# The editor driven through molv-replay: key files, traces and screen dumps.
add_executable(editor_tests editor_test.cpp)
target_link_libraries(editor_tests PRIVATE molv_test_support molv_flags)
add_dependencies(editor_tests molv-replay)
gtest_discover_tests(editor_tests DISCOVERY_TIMEOUT 60)
