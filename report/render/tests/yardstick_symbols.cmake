# The library exports its C functions and constants unmangled.
execute_process(COMMAND nm -D --defined-only ${LIBRARY} OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
foreach(name IN ITEMS yardstick_create yardstick_free yardstick_has_error yardstick_error_message
        yardstick_set_value_double yardstick_set_value_int yardstick_set_value_string
        yardstick_set_dominant_metric yardstick_set_summary_entry_advice
        yardstick_set_dominant_metric_advice yardstick_set_section_advice yardstick_write_html
        yardstick_library_id_string)
    if(NOT symbols MATCHES " T ${name}\n")
        message(FATAL_ERROR "${name} is not exported as a C function")
    endif()
endforeach()
# The constants come with it: inside it when the report code is linked in,
# from the report model's shared library when the project's are shared.
if(NOT MODEL MATCHES "\\.a$")
    execute_process(COMMAND nm -D --defined-only ${MODEL} OUTPUT_VARIABLE model_symbols)
    string(APPEND symbols "${model_symbols}")
endif()
string(REGEX MATCHALL " [A-Z] ZORVANE_APPLICATION_DETAIL_[A-Z_]+\n" constants "${symbols}")
list(LENGTH constants count)
if(NOT count EQUAL 10)
    message(FATAL_ERROR "${count} application detail constants exported, not 10")
endif()
message(STATUS "the C interface is exported")
