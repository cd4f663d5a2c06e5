# Build constants for the version and install-layout code: written once at
# configure time into strix_buildinfo.h in the build tree.
set(STRIX_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)

set(STRIX_RELEASE_VERSION "${PROJECT_VERSION}" CACHE STRING "Release version shown in titles")
set(STRIX_VCS_REVIEW_ID "" CACHE STRING "Code review id of this build")
set(STRIX_VCS_PATCHSET_ID "" CACHE STRING "Patch set id of this build")

find_package(Git QUIET)
set(STRIX_VCS_COMMIT_ID "0000000000000000000000000000000000000000")
set(STRIX_VCS_BRANCH "")
if(GIT_FOUND AND EXISTS ${CMAKE_SOURCE_DIR}/.git)
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse HEAD
        WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
        OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE rc)
    if(rc EQUAL 0 AND commit MATCHES "^[0-9a-f]+$")
        set(STRIX_VCS_COMMIT_ID ${commit})
    endif()
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --abbrev-ref HEAD
        WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
        OUTPUT_VARIABLE branch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE rc)
    if(rc EQUAL 0)
        set(STRIX_VCS_BRANCH ${branch})
    endif()
endif()

cmake_host_system_information(RESULT STRIX_BUILDHOST_HOSTNAME QUERY HOSTNAME)
set(STRIX_BUILDHOST_ARCH ${CMAKE_HOST_SYSTEM_PROCESSOR})
# The system's own name ("Linux") and the distribution's id capitalised
# ("Debian"): the About text reads "Debian 12 x86_64".
set(STRIX_BUILDHOST_OS ${CMAKE_HOST_SYSTEM_NAME})
set(STRIX_BUILDHOST_OS_DISTRIBUTION_NAME ${STRIX_BUILDHOST_OS})
set(STRIX_BUILDHOST_OS_DISTRIBUTION_VERSION "")
if(EXISTS /etc/os-release)
    file(STRINGS /etc/os-release os_id REGEX "^ID=")
    file(STRINGS /etc/os-release os_version REGEX "^VERSION_ID=")
    string(REGEX REPLACE "^ID=\"?([^\"]*)\"?$" "\\1" os_id "${os_id}")
    string(REGEX REPLACE "^VERSION_ID=\"?([^\"]*)\"?$" "\\1" os_version "${os_version}")
    if(os_id)
        string(SUBSTRING "${os_id}" 0 1 os_initial)
        string(SUBSTRING "${os_id}" 1 -1 os_rest)
        string(TOUPPER "${os_initial}" os_initial)
        set(STRIX_BUILDHOST_OS_DISTRIBUTION_NAME "${os_initial}${os_rest}")
    endif()
    set(STRIX_BUILDHOST_OS_DISTRIBUTION_VERSION "${os_version}")
endif()

# Protocol number of the front end, checked against the back ends and the
# remote daemon together with the release.
set(STRIX_COMPATIBILITY_PROTOCOL 1 CACHE STRING "Compatibility protocol number")

configure_file(${CMAKE_SOURCE_DIR}/cmake/strix_buildinfo.h.in
    ${STRIX_GENERATED_DIR}/strix_buildinfo.h @ONLY)
