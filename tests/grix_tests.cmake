# SPDX-License-Identifier: GPL-2.0-or-later
# Tests of grix: fixtures, the real freedoom1.wad with outside readers, and
# the work flow with molv's replay.
add_executable(grix_tests
    grix_support.cpp
    grix_command_test.cpp
    grix_freedoom_test.cpp
    grix_workflow_test.cpp
    grix_check_test.cpp
    grix_check_freedoom_test.cpp
    grix_engine_rules_test.cpp
    grix_wad_check_test.cpp
)
find_package(nlohmann_json 3 REQUIRED)
target_link_libraries(grix_tests PRIVATE molv_test_support molv_flags nlohmann_json::nlohmann_json)
target_compile_definitions(grix_tests PRIVATE GRIX_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
add_dependencies(grix_tests grix molv-replay)
gtest_discover_tests(grix_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS whole-program)
# The checks' grids against the plain scans, called in the test's own process.
add_executable(grix_check_grid_tests grix_check_grid_test.cpp)
target_link_libraries(grix_check_grid_tests PRIVATE grix_check_reference molv_test_support molv_flags)
gtest_discover_tests(grix_check_grid_tests DISCOVERY_TIMEOUT 60)
# The page of what the checks find on Freedoom's levels is what they find.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME GrixCheckFreedoom.WarningsPageIsCurrent
         COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/scripts/freedoom-warnings --check $<TARGET_FILE:grix>)
# The movement rules and the line needs, called in the test's own process.
add_executable(grix_movement_tests grix_movement_test.cpp)
target_link_libraries(grix_movement_tests PRIVATE grixcore molv_test_support molv_flags)
gtest_discover_tests(grix_movement_tests DISCOVERY_TIMEOUT 60)
# The HTML report in a real browser: the games' markers, the problems and the
# ratios, the map's pixels, no network request, the largest level.
foreach(case dom pixels network wad largest)
    add_test(NAME GrixHtml.${case}
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/grix_html_test.py ${case} $<TARGET_FILE:grix>)
    set_tests_properties(GrixHtml.${case} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 180)
endforeach()
