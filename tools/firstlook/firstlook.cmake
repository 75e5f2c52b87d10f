# Writes the first-look copy of the sample collection with the view made for it:
#     cmake -DSOURCE=<sample collection folder> -DTARGET=<first-look folder> -DVIEW=<view file> -P firstlook.cmake
# The collection is copied only when the folder has none, so that what a user did in it stays;
# the view is written every time, and made the collection's last view when it is new there.
if(NOT EXISTS "${TARGET}/MapView.qel")
    # Copied aside and moved into place, so that an interrupted copy is made again next time.
    file(REMOVE_RECURSE "${TARGET}.partial" "${TARGET}")
    file(COPY "${SOURCE}/" DESTINATION "${TARGET}.partial")
    file(RENAME "${TARGET}.partial" "${TARGET}")
endif()
set(views "${TARGET}/MapView.Data/views")
set(settings "${TARGET}/MapView.Data/settings")
if(NOT EXISTS "${views}/FirstLook.xview")
    set(text "")
    if(EXISTS "${settings}")
        file(READ "${settings}" text)
    endif()
    if(text MATCHES "(^|\n)View = [^\n]*")
        string(REGEX REPLACE "(^|\n)View = [^\n]*" "\\1View = FirstLook.xview" text "${text}")
    else()
        string(APPEND text "[Recent]\nView = FirstLook.xview\n")
    endif()
    file(WRITE "${settings}" "${text}")
endif()
file(COPY_FILE "${VIEW}" "${views}/FirstLook.xview")
