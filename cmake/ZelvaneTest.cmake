# SPDX-FileCopyrightText: the Zelvane authors
# SPDX-License-Identifier: GPL-3.0-or-later

# zelvane_add_test(<name> SOURCES <files...> LIBS <targets...> [ENV <VAR=value...>] [LABELS <labels...>])
# Registers one QtTest executable with CTest, pinned to the offscreen platform, UTC, the C locale
# and English texts (LANGUAGE=en, whatever the developer's desktop speaks) unless ENV overrides
# them.
function(zelvane_add_test name)
    cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;ENV;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
    add_test(NAME ${name} COMMAND ${name})
    # The records of the alarm folders a test saves in go to the build tree, not the home folder.
    set(env QT_QPA_PLATFORM=offscreen TZ=UTC LANG=C LC_ALL=C LANGUAGE=en
        XDG_STATE_HOME=${CMAKE_BINARY_DIR}/test-state ${ARG_ENV})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${ARG_TIMEOUT})
    if(ARG_LABELS)
        set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
    endif()
endfunction()

# zelvane_tsan_label(<tests...>): labels tests of the current folder tsan, the ones the
# ThreadSanitizer suite runs. In a ThreadSanitizer build their TSAN_OPTIONS (whatever the run sets)
# get two more: the suppressions of tests/tsan.supp, and ignore_noninstrumented_modules, since Qt,
# libdbus, GLib and libpulse are not instrumented: the sanitizer sees the memory their code reaches
# through the C library (malloc, free, memcpy, ...) but not the locks and atomics inside them that
# order it, and would report races wherever their own threads hand data over. Their locking through
# pthreads still counts, and so does every access our code makes.
function(zelvane_tsan_label)
    foreach(test ${ARGN})
        set_property(TEST ${test} APPEND PROPERTY LABELS tsan)
        if(ZELVANE_SANITIZE MATCHES "thread")
            set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT_MODIFICATION
                "TSAN_OPTIONS=string_append::ignore_noninstrumented_modules=1:suppressions=${CMAKE_SOURCE_DIR}/tests/tsan.supp")
        endif()
    endforeach()
endfunction()
