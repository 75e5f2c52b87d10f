# The import readers' code lists, converted by tools/codelists from the published tables in the
# shared data folder: the eight World Ocean Database lists ("key TAB name"), the WHP exchange
# import settings from the CCHDO parameter database and the SeaDataNet import settings from the
# P06 units and the P01 parameters. A table that is missing leaves its file minimal.
add_library(codelist_conversion STATIC
    "${CMAKE_SOURCE_DIR}/tools/codelists/CodeListConversion.cpp"
    "${CMAKE_SOURCE_DIR}/tools/codelists/CodeListConversion.h")
target_include_directories(codelist_conversion PUBLIC "${CMAKE_SOURCE_DIR}/tools/codelists")
target_link_libraries(codelist_conversion PUBLIC quelara)
add_executable(codelists "${CMAKE_SOURCE_DIR}/tools/codelists/codelists.cpp")
target_link_libraries(codelists PRIVATE codelist_conversion)

set(codelists_inputs "")
foreach(name IN ITEMS wod/country_list.txt wod/primary_investigator_list.txt wod/v_5_instrument.csv
                      wod/v_5_instrument.txt wod/v_4_institute.txt wod/s_4_institute.txt wod/s_2_project.txt
                      wod/v_6_methods.txt wod/s_3_platform.txt wod/s_54_needs_depth_fix.txt
                      whp/params.sqlite3.sql)
    if(EXISTS "${QUELARA_SHARED_DATA}/${name}")
        list(APPEND codelists_inputs "${QUELARA_SHARED_DATA}/${name}")
    endif()
endforeach()
file(GLOB codelists_sdn_inputs "${QUELARA_SHARED_DATA}/sdn/SDN.P06.*.xml" "${QUELARA_SHARED_DATA}/sdn/SDN.P01.*.xml"
    "${QUELARA_SHARED_DATA}/sdn/mapping.SDN.P01.*.SDN.P09.*.xml")
list(APPEND codelists_inputs ${codelists_sdn_inputs})

set(codelists_dir "${QUELARA_INSTALL_DIR}/include/import")
set(codelists_outputs "${codelists_dir}/whp_import_settings.xml" "${codelists_dir}/sdn_import_settings.xml")
foreach(name IN ITEMS WOD_country_list.txt WOD_primary_investigator_list.txt WOD_v5_instrument_list.txt
                      WOD_v4_institute_list.txt WOD_project_list.txt WOD_method_list.txt WOD_platform_list.txt
                      WOD_depth_fix_list.txt)
    list(APPEND codelists_outputs "${codelists_dir}/${name}")
endforeach()
add_custom_command(
    OUTPUT ${codelists_outputs}
    COMMAND codelists "${QUELARA_SHARED_DATA}" "${codelists_dir}"
    DEPENDS codelists ${codelists_inputs}
    COMMENT "Converting the WOD, WHP and SeaDataNet code lists"
    VERBATIM)
add_custom_target(import_code_lists DEPENDS ${codelists_outputs})
add_dependencies(reference_data import_code_lists)
