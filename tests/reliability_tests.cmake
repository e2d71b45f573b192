# SPDX-License-Identifier: GPL-2.0-or-later
# Reliability: the inputs that fuzzing or other WAD tools' failures showed,
# kept in tests/regression, whole runs against failing files and folders, the
# bounds of time and memory on any WAD, and what an attacker in a shared
# folder or a crash would try.
add_executable(reliability_tests reliability_regression_test.cpp reliability_io_test.cpp reliability_bounds_test.cpp
    reliability_trust_test.cpp)
target_link_libraries(reliability_tests PRIVATE molv_test_support molv_flags)
target_compile_definitions(reliability_tests PRIVATE
    MOLV_REGRESSION_DIR="${CMAKE_CURRENT_SOURCE_DIR}/regression")
add_dependencies(reliability_tests molv molv-replay grix)
gtest_discover_tests(reliability_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS whole-program)
