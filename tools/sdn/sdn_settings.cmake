# Writes sdn_import_settings.xml. P01 and P06: tab-separated copies of the SeaDataNet parameter
# and unit vocabularies with a header row naming the columns "id" (the notation, with or without
# its "SDN:P01::" prefix), "preflabel" and "altlabel". P01 preferred labels become variable
# names, P06 short (alternative) labels units. A missing copy leaves its part of the table out;
# the three labels the readers rely on are always written.

cmake_policy(SET CMP0007 NEW)

include("${CMAKE_CURRENT_LIST_DIR}/../xml_escape.cmake")

# Appends one entry per row of the vocabulary at path to the variable named out.
function(vocabulary_entries path list column out)
    set(entries "${${out}}")
    # CMake lists split at ";", which labels may hold: it stands in for the file's own until the
    # fields are taken apart.
    file(READ "${path}" content)
    string(REPLACE ";" "@SEMICOLON@" content "${content}")
    string(REPLACE "\r" "" content "${content}")
    string(REPLACE "\n" ";" lines "${content}")
    list(POP_FRONT lines head)
    string(TOLOWER "${head}" head)
    string(REPLACE "\t" ";" columns "${head}")
    list(FIND columns "id" id_at)
    list(FIND columns "${column}" label_at)
    if(id_at LESS 0 OR label_at LESS 0)
        set(${out} "${entries}" PARENT_SCOPE)
        return()
    endif()
    foreach(line IN LISTS lines)
        string(REPLACE "\t" ";" fields "${line}")
        list(LENGTH fields n)
        if(id_at GREATER_EQUAL n OR label_at GREATER_EQUAL n)
            continue()
        endif()
        list(GET fields ${id_at} id)
        list(GET fields ${label_at} label)
        string(REPLACE "@SEMICOLON@" ";" label "${label}")
        string(STRIP "${id}" id)
        string(STRIP "${label}" label)
        string(REGEX REPLACE "^.*::" "" id "${id}")
        if(id STREQUAL "" OR label STREQUAL "")
            continue()
        endif()
        xml_escape("${id}" id)
        xml_escape("${label}" label)
        string(APPEND entries "    <Entry code=\"SDN:${list}::${id}\" value=\"${label}\"/>\n")
    endforeach()
    set(${out} "${entries}" PARENT_SCOPE)
endfunction()

set(labels "")
if(EXISTS "${P01}")
    vocabulary_entries("${P01}" P01 preflabel labels)
endif()
if(EXISTS "${P06}")
    vocabulary_entries("${P06}" P06 altlabel labels)
endif()
string(APPEND labels "    <Entry code=\"SDN:P01::DTUT8601\" value=\"time_ISO8601\"/>\n")
string(APPEND labels "    <Entry code=\"SDN:P01::CJDY1101\" value=\"Chronological Julian Date\"/>\n")
string(APPEND labels "    <Entry code=\"SDN:P06::TISO\" value=\"years since 0000-01-01\"/>\n")

set(text "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SdnImportSettings>\n")
string(APPEND text "  <AutoQualifiers>\n  </AutoQualifiers>\n")
string(APPEND text "  <Labels>\n${labels}  </Labels>\n")
string(APPEND text "  <PrimaryVarAttributes>\n  </PrimaryVarAttributes>\n")
string(APPEND text "</SdnImportSettings>\n")
file(WRITE "${OUTPUT}.tmp" "${text}")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
