# Atmospheric trace-gas histories: one table per gas in include/atmhist/,
# converted from the published 1765-2015 compilation by tools/atmhist.
set(atmhist_input "${QUELARA_SHARED_DATA}/atmhist/CFC_atmospheric_histories_revised_2015_Table1.csv")
set(atmhist_dir "${QUELARA_INSTALL_DIR}/include/atmhist")
set(atmhist_outputs "")
foreach(name IN ITEMS atmcfc11 atmcfc12 atmcfc10 atmcfc113 atmsf6)
    list(APPEND atmhist_outputs "${atmhist_dir}/${name}.his")
endforeach()
add_custom_command(
    OUTPUT ${atmhist_outputs}
    COMMAND "${CMAKE_COMMAND}" "-DINPUT=${atmhist_input}" "-DOUTPUT_DIR=${atmhist_dir}"
            -P "${CMAKE_SOURCE_DIR}/tools/atmhist/atmhist.cmake"
    DEPENDS "${atmhist_input}" "${CMAKE_SOURCE_DIR}/tools/atmhist/atmhist.cmake"
    COMMENT "Writing atmospheric trace-gas histories"
    VERBATIM)
add_custom_target(atmhist_tables DEPENDS ${atmhist_outputs})
add_dependencies(reference_data atmhist_tables)
