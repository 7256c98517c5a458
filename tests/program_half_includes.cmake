# The wall between the program and the machine it runs on: the program half (driver, avi,
# video, sound) includes its own headers, the platform's interface and a few freestanding C
# and C++ headers, which the MS-DOS build provides too. Anything else (the virtual PC, the
# host, SDL, POSIX, the standard containers) fails this check with the file and the line.
# src/automation, the key notation and the report's lines that TRELTEST.EXE compiles too,
# keeps to the same system headers and includes only its own.
# Run as: cmake -DSOURCE_DIR=<src> -P program_half_includes.cmake
set(allowed_quoted "^(driver|avi|video|sound)/[a-z0-9_]+\\.h$|^platform/(platform|time_of_day)\\.h$")
set(allowed_automation "^automation/[a-z0-9_]+\\.h$")
set(allowed_system "^(cstdint|cstring|cstdio|cstdlib|cstdarg|cstddef|climits|algorithm)$")

set(faults "")
foreach(part IN ITEMS driver avi video sound automation)
  set(quoted "${allowed_quoted}")
  if(part STREQUAL "automation")
    set(quoted "${allowed_automation}")
  endif()
  file(GLOB sources "${SOURCE_DIR}/${part}/*")
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS lines)
      if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
        if(NOT CMAKE_MATCH_1 MATCHES "${quoted}")
          string(APPEND faults "${source}: ${line}\n")
        endif()
      elseif(line MATCHES "#[ \t]*include[ \t]*<([^>]+)>")
        if(NOT CMAKE_MATCH_1 MATCHES "${allowed_system}")
          string(APPEND faults "${source}: ${line}\n")
        endif()
      else()
        string(APPEND faults "${source}: ${line} (an include of neither form)\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "freestanding code includes what it must not:\n${faults}")
endif()
