# The DIVA mesh generator and solver, our own programs, go into the program directory of the
# installation as "diva/generopt" and "diva/diva".
foreach(program IN ITEMS generopt diva)
    add_executable(diva_${program} "${CMAKE_SOURCE_DIR}/tools/diva/${program}.cpp")
    set_target_properties(diva_${program} PROPERTIES
        OUTPUT_NAME ${program}
        RUNTIME_OUTPUT_DIRECTORY "${QUELARA_INSTALL_DIR}/diva")
    add_dependencies(reference_data diva_${program})
endforeach()
