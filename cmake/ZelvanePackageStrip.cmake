# SPDX-FileCopyrightText: the Zelvane authors
# SPDX-License-Identifier: GPL-3.0-or-later

# Run by cpack on the files it is about to package: drops the compiler's notes (.comment) from
# the program, as Debian's own packaging does, on top of CPack's stripping of symbols.
file(GLOB_RECURSE _programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/bin/*")
foreach(_program ${_programs})
    execute_process(COMMAND objcopy --remove-section=.comment ${_program}
        COMMAND_ERROR_IS_FATAL ANY)
endforeach()
