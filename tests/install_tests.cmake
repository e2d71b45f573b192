# SPDX-License-Identifier: GPL-2.0-or-later
# Tests of what is installed: the install rules, the manual pages, the bash
# completion, the AppStream metainfo, the desktop entry and the icons; and of the demo's work flow.
add_test(NAME install_under_prefix_and_destdir
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/install_test.sh ${PROJECT_BINARY_DIR} ${CMAKE_INSTALL_PREFIX}
                 ${MOLV_INSTALL_GAMESDIR})
set_tests_properties(install_under_prefix_and_destdir PROPERTIES LABELS whole-program)
add_test(NAME install_man_pages
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/man_pages_test.sh ${PROJECT_SOURCE_DIR}/docs/man/molv.6
                 ${PROJECT_SOURCE_DIR}/docs/man/molv-replay.6 ${PROJECT_SOURCE_DIR}/docs/man/grix.6)
add_test(NAME install_bash_completion
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/completion_test.sh ${PROJECT_SOURCE_DIR}/data/completions/molv)
add_test(NAME install_metainfo_validates
         COMMAND appstreamcli validate --no-net --pedantic ${PROJECT_SOURCE_DIR}/data/org.example.molv.metainfo.xml)
# The desktop entry that gives the window its name and icon.
add_test(NAME install_desktop_entry_validates
         COMMAND desktop-file-validate ${PROJECT_SOURCE_DIR}/data/molv.desktop)
# The icons in the repository are what the drawing script draws.
add_test(NAME install_icons_match_their_script
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/icons_test.sh ${PROJECT_SOURCE_DIR}/scripts/draw-icon
                 ${PROJECT_SOURCE_DIR}/data/icons)

# The demo under Xvfb, with the programs of this build: from molv's window to
# the game's, and the quit that starts no game.
add_test(NAME demo_reaches_the_game_with_the_edited_level
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/demo_test.sh ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
set_tests_properties(demo_reaches_the_game_with_the_edited_level PROPERTIES RUN_SERIAL TRUE TIMEOUT 180)
# The demo's check of the edited level before the game, without a window.
add_test(NAME demo_checks_the_level_before_it_plays
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/demo_check_test.sh ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
