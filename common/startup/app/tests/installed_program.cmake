# Installs the build into a prefix of its own and runs the installed program
# as a user of that installation would: every file it reads at run time must
# have come along.
#   cmake -DBUILD=<build tree> -DPREFIX=<empty folder> -P installed_program.cmake

file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
    RESULT_VARIABLE installed OUTPUT_QUIET ERROR_VARIABLE install_errors)
if(NOT installed EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${install_errors}")
endif()

foreach(file IN ITEMS bin/strix libexec/crashdialog libexec/passprompt libexec/ctags
        styles/default.xml styles/vim-inkpot.xml
        yardsticks/templates/report-default.xml
        icons/kiv-icons.rcc
        lum/frontend/screenshots/threadaffinityexample1.lum
        examples/hello.c)
    if(NOT EXISTS ${PREFIX}/${file})
        message(FATAL_ERROR "The installed tree has no ${file}")
    endif()
endforeach()

# A home of its own and no display, as a run without a user has.
set(run ${CMAKE_COMMAND} -E env HOME=${PREFIX}/home STRIX_CONFIG_DIR=${PREFIX}/home/config
    QT_QPA_PLATFORM=offscreen --unset=DISPLAY ${PREFIX}/bin/strix)
file(MAKE_DIRECTORY ${PREFIX}/home)

execute_process(COMMAND ${run} --version RESULT_VARIABLE status
    OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
if(NOT status EQUAL 0 OR NOT out MATCHES "[0-9]+\\.[0-9]+")
    message(FATAL_ERROR "The installed strix --version ended with ${status}:\n${out}\n${err}")
endif()
if(err MATCHES "Unable to find directory")
    message(FATAL_ERROR "The installed strix misses a directory of its layout:\n${err}")
endif()

set(json ${PREFIX}/home/profile.json)
execute_process(COMMAND ${run} --tool profiler --export=${json}
        ${PREFIX}/lum/frontend/screenshots/threadaffinityexample1.lum
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "The installed strix's export ended with ${status}:\n${out}\n${err}")
endif()
file(READ ${json} document LIMIT 64)
if(NOT document MATCHES "^[ \t\r\n]*[{[]")
    message(FATAL_ERROR "The installed strix's export wrote no JSON document: ${document}")
endif()
file(REMOVE_RECURSE ${PREFIX})
