# SPDX-License-Identifier: GPL-2.0-or-later
# Fails when the course, components, platform or requirement sources reach for the host: I/O
# headers, the real clock, threads, the terminal or SDL.
set(forbidden
    "#include <SDL" "#include \"SDL" "#include <termios" "#include <unistd" "#include <fcntl"
    "#include <sys/" "#include <fstream>" "#include <iostream>" "#include <cstdio>"
    "#include <stdio.h>" "#include <chrono>" "#include <ctime>" "#include <time.h>"
    "#include <thread>" "#include <filesystem>" "#include <signal" "#include <csignal>"
    "#include \"hosts/" "#include \"render/" "getenv(" "fopen(" "printf(" "std::cout"
    "std::cerr" "system_clock" "steady_clock")
file(GLOB_RECURSE sources ${SOURCE_DIR}/src/course/* ${SOURCE_DIR}/src/components/*
     ${SOURCE_DIR}/src/platform/*)
set(failures "")
foreach(file ${sources})
    if(NOT file MATCHES "\\.(h|cpp)$")
        continue()
    endif()
    file(READ ${file} text)
    foreach(word ${forbidden})
        string(FIND "${text}" "${word}" at)
        if(NOT at EQUAL -1)
            string(APPEND failures "${file}: uses ${word}\n")
        endif()
    endforeach()
    # Upward includes: platform sees only platform, components only components and platform.
    if(file MATCHES "/src/platform/" AND text MATCHES "#include \"(components|course)/")
        string(APPEND failures "${file}: platform includes a higher layer\n")
    endif()
    if(file MATCHES "/src/components/" AND text MATCHES "#include \"course/")
        string(APPEND failures "${file}: a component includes the course\n")
    endif()
endforeach()
if(failures)
    message(FATAL_ERROR "Layering broken:\n${failures}")
endif()
message(STATUS "layering ok: ${CMAKE_MATCH_COUNT}")
