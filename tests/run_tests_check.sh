#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# scripts/run-tests on small CTest folders made here: a skipped test (by
# GoogleTest's mark, as gtest_discover_tests sets it up, or by a skip return
# code) fails the run under CI and only there; a failed test always does.
#   run_tests_check.sh RUN_TESTS_SCRIPT
set -eu
runner=${1:?usage: run_tests_check.sh RUN_TESTS_SCRIPT}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
# Each case: the tests of the folder, the value of CI ("-" for unset), and
# whether the run must pass.
while read -r tests ci verdict; do
    dir="$work/$tests-$ci"
    mkdir -p "$dir"
    {
        echo 'add_test(passes sh -c "exit 0")'
        case $tests in
            gtest-skip)
                echo 'add_test(skips sh -c "echo \"[  SKIPPED ] freedoom1.wad is not installed\"")'
                echo 'set_tests_properties(skips PROPERTIES SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")'
                ;;
            code-skip)
                echo 'add_test(skips sh -c "exit 77")'
                echo 'set_tests_properties(skips PROPERTIES SKIP_RETURN_CODE 77)'
                ;;
            fails) echo 'add_test(fails sh -c "exit 1")' ;;
        esac
    } >"$dir/CTestTestfile.cmake"
    if [ "$ci" = - ]; then
        run() { env -u CI sh "$runner" "$dir"; }
    else
        run() { env CI="$ci" sh "$runner" "$dir"; }
    fi
    if run >"$work/out" 2>&1; then
        result=passes
    else
        result=fails
    fi
    if [ "$result" != "$verdict" ]; then
        echo "tests $tests, CI=$ci: the run $result (expected: it $verdict); it said:"
        cat "$work/out"
        status=1
    fi
done <<'CASES'
pass 1 passes
gtest-skip - passes
gtest-skip 0 passes
gtest-skip false passes
gtest-skip 1 fails
gtest-skip true fails
code-skip 1 fails
fails - fails
fails 1 fails
CASES
exit $status
