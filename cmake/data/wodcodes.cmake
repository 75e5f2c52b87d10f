# World Ocean Database code tables (NCEI, public domain): copied into include/import/ when the
# shared data folder holds them in wod/. The readers work without them: a code shows as its number.
set(wodcodes_outputs "")
foreach(name IN ITEMS WOD_country_list.txt WOD_primary_investigator_list.txt WOD_v5_instrument_list.txt
                      WOD_v4_institute_list.txt WOD_project_list.txt WOD_method_list.txt WOD_platform_list.txt
                      WOD_depth_fix_list.txt)
    set(wodcodes_input "${QUELARA_SHARED_DATA}/wod/${name}")
    if(EXISTS "${wodcodes_input}")
        set(wodcodes_output "${QUELARA_INSTALL_DIR}/include/import/${name}")
        add_custom_command(
            OUTPUT "${wodcodes_output}"
            COMMAND "${CMAKE_COMMAND}" -E copy_if_different "${wodcodes_input}" "${wodcodes_output}"
            DEPENDS "${wodcodes_input}"
            COMMENT "Copying ${name}"
            VERBATIM)
        list(APPEND wodcodes_outputs "${wodcodes_output}")
    endif()
endforeach()
if(wodcodes_outputs)
    add_custom_target(wod_code_lists DEPENDS ${wodcodes_outputs})
    add_dependencies(reference_data wod_code_lists)
endif()
