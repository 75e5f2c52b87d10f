# The journeys of the first look, the first start's window, the texts of docks and boxes, the data
# windows and the section once more on the X11 platform, under a virtual screen of a user's size,
# where faults of a real window system show.
find_program(XVFB_RUN_PROGRAM xvfb-run)
if(TARGET tests_journeys AND XVFB_RUN_PROGRAM)
    add_test(NAME journeys_on_xcb
             COMMAND "${XVFB_RUN_PROGRAM}" -a -s "-screen 0 1680x1050x24" $<TARGET_FILE:tests_journeys>
                     "--gtest_filter=FirstLook.TheMapShowsItsStationsAndAClickedStationFillsTheDocks:FirstLook.TheFirstStart*:Texts.*:DataWindows.*:*Section.*")
    # Under LeakSanitizer (the asan preset) the platform's libraries' own leaks are set aside; their
    # stacks pass through plugins unloaded before the report, which only the slow unwinder follows.
    set_tests_properties(journeys_on_xcb PROPERTIES
                         ENVIRONMENT "QT_QPA_PLATFORM=xcb;ASAN_OPTIONS=fast_unwind_on_malloc=0;LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/xcb-leaks.supp"
                         TIMEOUT 600)
elseif(TARGET tests_journeys)
    message(WARNING "xvfb-run not found: the journeys run only on the offscreen platform")
endif()
