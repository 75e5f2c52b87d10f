# The DIVA mesh generator and solver, our own programs, go into the installation's binary
# directory as "bin/diva/generopt" and "bin/diva/diva".
foreach(program IN ITEMS generopt diva)
    add_executable(diva_${program} "${CMAKE_SOURCE_DIR}/tools/diva/${program}.cpp")
    set_target_properties(diva_${program} PROPERTIES
        OUTPUT_NAME ${program}
        RUNTIME_OUTPUT_DIRECTORY "${QUELARA_INSTALL_DIR}/bin/diva")
    add_dependencies(reference_data diva_${program})
endforeach()
